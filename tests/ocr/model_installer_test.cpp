// The model installer on real folders: finished downloads, the runtime download, import,
// deletion and the staging clean-up, through its own calls and the flat ones it answers.
#include "ocr/model_installer.h"

#include "ppocr.h"
#include "tests/engines/ocr/models_folder.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <stdexcept>

namespace velqa::model_installer {
namespace {

using namespace velqa::test;

const std::string kLooseDet = "PP-OCRv6_det_small.onnx";
const std::string kLooseRec = "PP-OCRv6_rec_small.onnx";
const std::string kRuntimeFileName = "libonnxruntime.so.1";

QJsonObject json_of(const EngineText& text)
{
    return QJsonDocument::fromJson(QByteArray(text.get())).object();
}

std::string third_party(const QString& relative)
{
    return QDir(velqa::test::third_party_dir()).filePath(relative).toStdString();
}

// The embedded catalogue carries a runtime for the machine this build runs on.
TEST(Catalog, EmbeddedCatalogueHasThisMachinesRuntime)
{
    char* text = ppocr_catalog_json();
    const QJsonObject catalog = QJsonDocument::fromJson(QByteArray(text)).object();
    engine_string_free(text);
    const auto runtime = runtime_for_this_machine(catalog);
    ASSERT_TRUE(runtime);
    EXPECT_EQ(runtime->value("file").toObject().value("name").toString().toStdString(), kRuntimeFileName);
}

// An installer test catalogue whose files are small and known, in the catalogue's JSON form.
struct StagedFiles {
    QJsonObject catalog;
    std::string det = "det-bytes", rec = "rec-bytes", runtime = "runtime-bytes";

    explicit StagedFiles(const fs::path& scratch)
    {
        const auto remote = [&](const std::string& name, const std::string& content) {
            write_file(scratch / name, content);
            return QJsonObject{{"name", QString::fromStdString(name)},
                               {"size", static_cast<qint64>(content.size())},
                               {"sha256", QString::fromStdString(*file_sha256(scratch / name))},
                               {"urls", QJsonArray{QString::fromStdString("https://x.invalid/" + name)}}};
        };
        const auto model = [&](const char* id, const char* name, int priority, bool is_default, const std::string& d,
                               const std::string& r) {
            return QJsonObject{{"id", id},
                               {"name", name},
                               {"languages", QJsonArray{"en"}},
                               {"priority", priority},
                               {"default", is_default},
                               {"det", QString::fromStdString(d)},
                               {"rec", QString::fromStdString(r)},
                               {"files", QJsonArray{remote(d, det), remote(r, rec)}}};
        };
        const auto runtime_of = [&](const char* arch) {
            return QJsonObject{{"arch", arch}, {"version", "1.24.3"}, {"file", remote(kRuntimeFileName, runtime)}};
        };
        catalog = QJsonObject{{"schema", 1},
                              {"models", QJsonArray{model("plain", "Plain", 5, false, "p_det.onnx", "p_rec.onnx"),
                                                    model("loose", "Loose", 1, true, kLooseDet, kLooseRec)}},
                              {"runtimes", QJsonArray{runtime_of("x64"), runtime_of("arm64")}}};
    }

    void stage(const fs::path& models, const std::string& id, const std::string& d, const std::string& r) const
    {
        write_file(models / (".download-" + id) / d, det);
        write_file(models / (".download-" + id) / r, rec);
    }
};

std::string failure_of(const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<no failure>";
}

TEST_F(ModelsFolder, FinishedDownloadsAreCheckedAndMovedIntoPlace)
{
    const StagedFiles files(temp.path().toStdString());
    const fs::path staging = models / ".download-plain";

    EXPECT_EQ(failure_of([&] { finish_model_download(files.catalog, models, "nope"); }), "清单里没有模型 nope");
    write_file(staging / "p_det.onnx", files.det);
    EXPECT_EQ(failure_of([&] { finish_model_download(files.catalog, models, "plain"); }),
              "下载的文件不完整: p_rec.onnx");
    write_file(staging / "p_rec.onnx", files.rec.substr(1));
    EXPECT_EQ(failure_of([&] { finish_model_download(files.catalog, models, "plain"); }),
              "下载的文件不完整: p_rec.onnx");
    // Right size, other bytes: the digest stops it before anything moves.
    write_file(staging / "p_rec.onnx", std::string(files.rec.size(), 'x'));
    EXPECT_EQ(failure_of([&] { finish_model_download(files.catalog, models, "plain"); }),
              "下载的文件校验失败: p_rec.onnx");
    EXPECT_TRUE(fs::exists(staging / "p_det.onnx"));
    EXPECT_FALSE(fs::exists(models / "plain"));

    // An older copy is replaced; one that is a link is refused and the staging folder stays.
    files.stage(models, "plain", "p_det.onnx", "p_rec.onnx");
    const fs::path elsewhere = fs::path(temp.path().toStdString()) / "elsewhere";
    write_file(elsewhere / "keep.txt", "keep");
    fs::create_directory_symlink(elsewhere, models / "plain");
    EXPECT_TRUE(
        failure_of([&] { finish_model_download(files.catalog, models, "plain"); }).starts_with("替换旧模型失败: "));
    EXPECT_EQ(read_file(elsewhere / "keep.txt"), "keep");
    EXPECT_TRUE(fs::exists(staging));
    fs::remove(models / "plain");
    write_file(models / "plain" / "old.txt", "old");

    const QJsonObject placed = json_of(finish_model_download(files.catalog, models, "plain"));
    EXPECT_EQ(placed.value("id"), "plain");
    EXPECT_EQ(placed.value("catalog_id"), "plain");
    EXPECT_FALSE(fs::exists(models / "plain" / "old.txt"));
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_EQ(read_file(models / "plain" / "model.json"),
              "{\n  \"name\": \"Plain\",\n  \"det\": \"p_det.onnx\",\n  \"rec\": \"p_rec.onnx\",\n"
              "  \"catalog_id\": \"plain\"\n}\n");
}

TEST_F(ModelsFolder, DefaultModelFilesLieLooseAndNeverPairNewWithOld)
{
    const StagedFiles files(temp.path().toStdString());
    write_file(models / kLooseDet, "old det");
    fs::create_directories(models / kLooseRec / "busy"); // the second move cannot replace a folder
    files.stage(models, "loose", kLooseDet, kLooseRec);
    EXPECT_TRUE(
        failure_of([&] { finish_model_download(files.catalog, models, "loose"); }).starts_with("模型文件就位失败: "));
    EXPECT_EQ(read_file(models / kLooseDet), "old det");
    EXPECT_EQ(read_file(models / ".download-loose" / kLooseDet), files.det);

    fs::remove_all(models / kLooseRec);
    const QJsonObject placed = json_of(finish_model_download(files.catalog, models, "loose"));
    EXPECT_EQ(placed.value("id"), "");
    EXPECT_EQ(read_file(models / kLooseDet), files.det);
    EXPECT_FALSE(fs::exists(models / ".download-loose"));

    write_file(models / "other.txt", "x");
    char err[1024] = {};
    ASSERT_TRUE(ppocr_delete_model(models.c_str(), "", err, sizeof err)) << err;
    EXPECT_FALSE(fs::exists(models / kLooseDet));
    EXPECT_FALSE(fs::exists(models / kLooseRec));
    EXPECT_TRUE(fs::exists(models / "other.txt"));
}

TEST_F(ModelsFolder, RuntimeDownloadIsCheckedBeforeItReplacesTheLibrary)
{
    const StagedFiles files(temp.path().toStdString());
    const fs::path staged = models / ".download-runtime" / kRuntimeFileName;
    EXPECT_TRUE(failure_of([&] { finish_runtime_download(files.catalog, models); }).starts_with("运行库就位失败: "));

    write_file(models / kRuntimeFileName, "installed");
    write_file(staged, std::string(files.runtime.size(), '?'));
    EXPECT_EQ(failure_of([&] { finish_runtime_download(files.catalog, models); }),
              "下载的文件校验失败: " + kRuntimeFileName);
    EXPECT_EQ(read_file(models / kRuntimeFileName), "installed");

    write_file(staged, files.runtime);
    finish_runtime_download(files.catalog, models);
    EXPECT_EQ(read_file(models / kRuntimeFileName), files.runtime);
    EXPECT_FALSE(fs::exists(models / ".download-runtime"));
}

TEST_F(ModelsFolder, DeletionChecksTheIdAndNeverFollowsLinks)
{
    const fs::path elsewhere = fs::path(temp.path().toStdString()) / "elsewhere";
    add_model_folder(elsewhere.parent_path(), "elsewhere", manifest_json("x"));
    fs::create_directory_symlink(elsewhere, models / "linked");
    fs::create_directories(models / "plain-folder");
    add_model_folder(models, "real", manifest_json("real"));
    fs::create_directory_symlink(elsewhere, models / "real" / "outside");

    struct Case {
        std::string id, message;
    } cases[] = {
        {"..", "模型 id 无效: .."},
        {"a\\b", "模型 id 无效: a\\b"},
        {".download-x", "模型 id 无效: .download-x"},
        {"plain-folder", "不是模型目录: " + (models / "plain-folder").string()},
        {"linked", "不是模型目录: " + (models / "linked").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        char err[1024] = {};
        EXPECT_FALSE(ppocr_delete_model(models.c_str(), c.id.c_str(), err, sizeof err));
        EXPECT_EQ(std::string(err), c.message);
    }
    char err[1024] = {};
    ASSERT_TRUE(ppocr_delete_model(models.c_str(), "real", err, sizeof err)) << err;
    EXPECT_FALSE(fs::exists(models / "real"));
    EXPECT_TRUE(fs::exists(elsewhere / "model.json"));
    EXPECT_TRUE(fs::exists(models / "plain-folder"));

    // Messages are cut on whole characters; a one-byte buffer gets only the NUL.
    char small[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_FALSE(ppocr_delete_model(models.c_str(), "..", small, sizeof small));
    EXPECT_STREQ(small, "模");
    char one[1] = {'x'};
    EXPECT_FALSE(ppocr_delete_model(models.c_str(), "..", one, 1));
    EXPECT_EQ(one[0], '\0');
    EXPECT_FALSE(ppocr_delete_model(nullptr, "x", err, sizeof err));
    EXPECT_STREQ(err, "invalid argument");
}

TEST_F(ModelsFolder, CleaningRemovesStagingFoldersOnly)
{
    const fs::path elsewhere = fs::path(temp.path().toStdString()) / "kept";
    write_file(elsewhere / "file", "x");
    write_file(models / ".download-a" / "f", "x");
    write_file(models / ".import-b" / "f", "x");
    fs::create_directory_symlink(elsewhere, models / ".download-link");
    add_model_folder(models, "model", manifest_json("m"));
    ppocr_clean_staging(models.c_str());
    EXPECT_FALSE(fs::exists(models / ".download-a"));
    EXPECT_FALSE(fs::exists(models / ".import-b"));
    EXPECT_TRUE(fs::is_symlink(models / ".download-link"));
    EXPECT_TRUE(fs::exists(elsewhere / "file"));
    EXPECT_TRUE(fs::exists(models / "model" / "model.json"));
    ppocr_clean_staging((models / "missing").c_str());
}

// Imports run the load check, so they need the real runtime and models.
class Import : public ModelsFolder {
  protected:
    static void SetUpTestSuite()
    {
        char err[512] = {};
        ASSERT_TRUE(ppocr_init_runtime(
            third_party("onnxruntime-node/bin/napi-v6/linux/x64/libonnxruntime.so.1").c_str(), err, sizeof err))
            << err;
    }
    fs::path sources = fs::path(temp.path().toStdString()) / "picked";
    std::string det = third_party("ocr-models/assets/ch_PP-OCRv4_det_infer.onnx");
    std::string rec = third_party("ocr-models/assets/ch_PP-OCRv4_rec_infer.onnx");
    std::string dict = third_party("ocr-models/assets/ppocr_keys_v1.txt");

    std::string import(const std::string& name, const std::string& d, const std::string& r, const char* k)
    {
        char err[1024] = {};
        char* json = ppocr_import_model(models.c_str(), name.c_str(), d.c_str(), r.c_str(), k, err, sizeof err);
        return json ? take(json) : std::string("error: ") + err;
    }
    std::vector<std::string> entries() const
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(models))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(Import, NamesFoldersAndStoredFilesWithoutClashes)
{
    const std::string first = import("  My model  ", det, rec, dict.c_str());
    EXPECT_NE(first.find(R"({"id":"My model","name":"My model",)"), std::string::npos) << first;
    EXPECT_NE(first.find(R"("catalog_id":null})"), std::string::npos);
    const std::string second = import("My model", det, rec, dict.c_str());
    EXPECT_NE(second.find(R"({"id":"My model-2","name":"My model",)"), std::string::npos) << second;

    // Same names in different folders: model.onnx, rec_model.onnx and dict_MODEL.onnx.
    fs::create_directories(sources / "a");
    fs::create_directories(sources / "b");
    fs::copy_file(det, sources / "a" / "model.onnx");
    fs::copy_file(rec, sources / "b" / "model.onnx");
    fs::copy_file(dict, sources / "MODEL.onnx");
    const std::string third = import("same", (sources / "a" / "model.onnx").string(),
                                     (sources / "b" / "model.onnx").string(), (sources / "MODEL.onnx").c_str());
    EXPECT_NE(third.find("/same/rec_model.onnx"), std::string::npos) << third;
    EXPECT_NE(third.find("/same/dict_MODEL.onnx"), std::string::npos) << third;
    EXPECT_EQ(entries(), (std::vector<std::string>{"My model", "My model-2", "same"}));
}

TEST_F(Import, FailuresLeaveNothingBehind)
{
    fs::create_directories(sources / "a");
    fs::create_directories(sources / "b");
    const std::string long_name = std::string(59, 'n') + ".onnx"; // 64 characters
    fs::copy_file(det, sources / "a" / long_name);
    fs::copy_file(rec, sources / "b" / long_name);
    fs::copy_file(det, sources / "model.onnx");
    fs::copy_file(rec, sources / "dict_model.onnx");
    fs::copy_file(dict, sources / "a" / "model.onnx");
    write_file(sources / "short.txt", "a\nb\n");
    write_file(sources / "CON.onnx", "x");

    struct Case {
        std::string name, det, rec;
        std::optional<std::string> dict;
        std::string message;
    } cases[] = {
        {"  ", det, rec, dict, "模型名称不能为空"},
        {"x", det, rec, (sources / "short.txt").string(), "字典有 2 个字符，识别模型输出 6625 类，二者对不上"},
        {"x", (sources / "CON.onnx").string(), rec, dict, "文件名无效: " + (sources / "CON.onnx").string()},
        {"x", (sources / "a" / long_name).string(), (sources / "b" / long_name).string(), dict,
         "文件名无效: rec_" + long_name},
        {"x", (sources / "model.onnx").string(), (sources / "dict_model.onnx").string(),
         (sources / "a" / "model.onnx").string(), "导入的文件名重复: dict_model.onnx"},
        {"x", det, "/nonexistent/rec.onnx", dict, "复制 /nonexistent/rec.onnx 失败: "},
        {"x", (sources / "a").string(), rec, dict, "复制 " + (sources / "a").string() + " 失败: Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string got = import(c.name, c.det, c.rec, c.dict ? c.dict->c_str() : nullptr);
        EXPECT_TRUE(got.starts_with("error: " + c.message)) << got;
        EXPECT_TRUE(entries().empty()) << entries().front();
    }
    EXPECT_EQ(import("x", det, rec, "\xff"), "error: invalid dictionary path");
}

} // namespace
} // namespace velqa::model_installer
