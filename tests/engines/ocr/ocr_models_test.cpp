// Manifests, the file-name rule, folder discovery, the catalogue and the installer, on real folders.
#include "engines/ocr/include/ppocr.h"
#include "model_catalog.h"
#include "model_installer.h"
#include "model_manifest.h"
#include "ocr_error.h"
#include "tests/support/test_env.h"
#include "utf8.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace velqa::ocr {
namespace {

void write_file(const fs::path& path, std::string_view content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string take(char* text)
{
    std::string out = text ? text : "<null>";
    engine_string_free(text);
    return out;
}

void add_model_folder(const fs::path& models, const std::string& name, const std::string& manifest_json)
{
    write_file(models / name / "det.onnx", "d");
    write_file(models / name / "rec.onnx", "r");
    write_file(models / name / "model.json", manifest_json);
}

std::string manifest_json(const std::string& name, const std::string& extra = "")
{
    return R"({"name":")" + name + R"(","det":"det.onnx","rec":"rec.onnx")" + extra + "}";
}

std::string third_party(const QString& relative)
{
    return QDir(velqa::test::third_party_dir()).filePath(relative).toStdString();
}

class ModelsFolder : public ::testing::Test {
  protected:
    QTemporaryDir temp;
    fs::path models = fs::path(temp.path().toStdString()) / "models";
    void SetUp() override { fs::create_directories(models); }
};

TEST(Manifest, ReadsStrictlyAndWritesItsOwnForm)
{
    struct Case {
        std::string text;
        bool parses;
    } cases[] = {
        {R"({"name":"n","det":"d","rec":"r","dict":null})", true},
        {R"({"extra":[1,{"x":2}],"rec":"r","det":"d","name":""} )"
         "\r\n\t",
         true},
        {"\xEF\xBB\xBF"
         R"({"name":"n","det":"d","rec":"r"})",
         false},
        {R"({"name":"n","det":"d","rec":"r"}{})", false},
        {R"({"name":"n","det":"d","rec":"r"} x)", false},
        {R"({"name":"n","name":"m","det":"d","rec":"r"})", false},
        {R"({"name":"n","det":"d"})", false},
        {R"({"name":1,"det":"d","rec":"r"})", false},
        {R"({"name":"n","det":"d","rec":"r","catalog_id":5})", false},
        {R"({"name":"\ud800","det":"d","rec":"r"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_manifest(c.text).has_value(), c.parses);
    }
    const auto m = parse_manifest(R"({"name":"n","det":"d","rec":"r","dict":null})");
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->dict);
    EXPECT_FALSE(m->catalog_id);
    EXPECT_EQ(manifest_text(*m), "{\n  \"name\": \"n\",\n  \"det\": \"d\",\n  \"rec\": \"r\"\n}\n");
    EXPECT_EQ(manifest_text({"a\"b\n", "d", "r", "k.txt", "ppocr-v5-mobile"}),
              "{\n  \"name\": \"a\\\"b\\n\",\n  \"det\": \"d\",\n  \"rec\": \"r\",\n  \"dict\": \"k.txt\",\n"
              "  \"catalog_id\": \"ppocr-v5-mobile\"\n}\n");
}

TEST(FileNames, FollowTheWindowsNameRule)
{
    const std::string sixty_four(64, 'a');
    struct Case {
        std::string name;
        bool valid;
    } cases[] = {
        {"CON.txt", false},
        {"lpt5", false},
        {"aux", false},
        {"x.", false},
        {"x ", false},
        {".", false},
        {"..", false},
        {"", false},
        {sixty_four + "a", false},
        {"a\xC2\x85"
         "b",
         false},
        {"a:b", false},
        {"a\tb", false},
        {"COM0", true},
        {"CONSOLE", true},
        {".cfg", true},
        {"模型名", true},
        {sixty_four, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ppocr_is_valid_file_name(c.name), c.valid);
    }
}

TEST_F(ModelsFolder, AllocatesFreeFolderNames)
{
    fs::create_directories(models / "x");
    fs::create_directories(models / "x-2");
    struct Case {
        std::string requested, name;
    } cases[] = {
        {"  My Model.  ", "My Model"},
        {"a/b:c", "a_b_c"},
        {"...", "model"},
        {"nul", "model_nul"},
        {std::string(100, 'q'), std::string(56, 'q')},
        {"x", "x-3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        const auto [name, path] = ppocr_allocate_model_folder_name(models, c.requested);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(path, models / c.name);
    }
}

TEST_F(ModelsFolder, ListsTheLooseDefaultFirstThenFoldersByLowerCaseName)
{
    for (const char* name : {"Zeta", "beta", "Alpha", "alpha"})
        add_model_folder(models, name, manifest_json(name));
    add_model_folder(models, ".download-ppocr-v5-mobile", manifest_json("staged"));
    add_model_folder(models, "broken", "{\"name\":\"broken\"");
    add_model_folder(models, "no-det", R"({"name":"x","det":"missing.onnx","rec":"rec.onnx"})");
    add_model_folder(models, "det-is-dir", R"({"name":"x","det":"sub","rec":"rec.onnx"})");
    fs::create_directories(models / "det-is-dir" / "sub");
    fs::create_directory_symlink(models / "Zeta", models / "link");

    const auto names = [&] {
        std::vector<std::string> out;
        for (const auto& m : ppocr_list_installed_models(models))
            out.push_back(m.id);
        return out;
    };
    // Listing order of "Alpha" and "alpha" is the file system's; compare against a stable sort of it.
    std::vector<std::string> listed = ppocr_model_folder_names(models);
    ppocr_sort_folder_names(listed);
    std::vector<std::string> expected;
    for (const auto& n : listed)
        if (n != "broken" && n != "no-det" && n != "det-is-dir")
            expected.push_back(n);
    EXPECT_EQ(names(), expected);
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(unicode_lower(expected[0]), "alpha");
    EXPECT_EQ(unicode_lower(expected[1]), "alpha");
    EXPECT_EQ(expected[2], "beta");
    EXPECT_EQ(expected[3], "Zeta");

    // One loose file, or a folder in the place of the other, is no loose model.
    write_file(models / kLooseDet, "d");
    fs::create_directories(models / kLooseRec);
    EXPECT_EQ(names().front(), expected.front());
    fs::remove(models / kLooseRec);
    write_file(models / kLooseRec, "r");
    const auto all = ppocr_list_installed_models(models);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0].id, "");
    EXPECT_EQ(all[0].name, "PP-OCRv6 small");
    EXPECT_EQ(all[0].catalog_id, "ppocr-v6-small");
    EXPECT_FALSE(all[0].dict);
}

TEST(ManifestOrder, StableForEqualLowerCaseForms)
{
    std::vector<std::string> names{"beta", "Model", "Alpha", "model", "alpha"};
    ppocr_sort_folder_names(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "alpha", "beta", "Model", "model"}));
}

TEST_F(ModelsFolder, FlatListingAndLookupsWriteInstalledModelJson)
{
    EXPECT_EQ(take(ppocr_list_models((models / "missing").c_str())), "[]");
    EXPECT_EQ(take(ppocr_preferred_model(models.c_str())), "<null>");
    EXPECT_EQ(take(ppocr_list_models("\xff")), "<null>");

    add_model_folder(models, "mine", manifest_json("Mine"));
    EXPECT_EQ(take(ppocr_preferred_model(models.c_str())), take(ppocr_installed_model(models.c_str(), "mine")))
        << "an unclaimed model is chosen when nothing else is installed";
    add_model_folder(models, "v5", manifest_json("v5", R"(,"catalog_id":"ppocr-v5-mobile","dict":"rec.onnx")"));
    add_model_folder(models, "v5-copy", manifest_json("v5 copy", R"(,"catalog_id":"ppocr-v5-mobile")"));
    add_model_folder(models, "tiny", manifest_json("tiny", R"(,"catalog_id":"ppocr-v6-tiny")"));

    const std::string dir = models.string();
    EXPECT_EQ(take(ppocr_installed_model(dir.c_str(), "v5")),
              R"({"id":"v5","name":"v5","det":")" + dir + R"(/v5/det.onnx","rec":")" + dir +
                  R"(/v5/rec.onnx","dict":")" + dir + R"(/v5/rec.onnx","catalog_id":"ppocr-v5-mobile"})");
    EXPECT_EQ(take(ppocr_preferred_model(dir.c_str())), take(ppocr_installed_model(dir.c_str(), "v5")));
    const std::string list = take(ppocr_list_models(dir.c_str()));
    EXPECT_TRUE(list.starts_with(R"([{"id":"mine","name":"Mine","det":")")) << list;
    EXPECT_NE(list.find(R"("dict":null,"catalog_id":null})"), std::string::npos);
    for (const char* id : {"a\\b", ".download-x", "..", "missing"})
        EXPECT_EQ(take(ppocr_installed_model(dir.c_str(), id)), "<null>") << id;
}

TEST(Catalog, EmbeddedCatalogueListsItsModelsInDocumentOrder)
{
    const ModelCatalog& catalog = ppocr_model_catalog();
    ASSERT_EQ(catalog.models.size(), 10u);
    EXPECT_EQ(catalog.schema, 1u);
    EXPECT_EQ(catalog.models.front().id, "ppocr-v6-tiny");
    ASSERT_TRUE(catalog.default_model());
    EXPECT_EQ(catalog.default_model()->id, "ppocr-v6-small");
    EXPECT_EQ(catalog.priority_of(std::string("ppocr-v5-server")), 30u);
    EXPECT_EQ(catalog.priority_of(std::string("PPOCR-V5-SERVER")), kUnclaimedPriority);
    EXPECT_EQ(catalog.priority_of(std::nullopt), kUnclaimedPriority);
    for (const auto& m : catalog.models) {
        SCOPED_TRACE(m.id);
        ASSERT_EQ(m.files.size(), 2u);
        EXPECT_EQ(m.files[0].name, m.det);
        EXPECT_EQ(m.files[1].name, m.rec);
        EXPECT_EQ(m.files[0].urls.size(), 1u);
        EXPECT_EQ(m.files[0].sha256.size(), 64u);
    }
    ASSERT_TRUE(runtime_for_this_machine(catalog));
    EXPECT_EQ(runtime_for_this_machine(catalog)->file.name, kRuntimeFileName);

    const std::string json = take(ppocr_catalog_json());
    EXPECT_TRUE(json.starts_with(
        R"({"schema":1,"models":[{"id":"ppocr-v6-tiny","name":"PP-OCRv6 tiny",)"
        R"("languages":["zh","en"],"priority":50,"default":false,"det":"PP-OCRv6_det_tiny.onnx",)"
        R"("rec":"PP-OCRv6_rec_tiny.onnx","files":[{"name":"PP-OCRv6_det_tiny.onnx",)"
        R"("size":1829618,"sha256":"f42c0fbd294d95eac1a550e131b277dac97462c8025fa4b6c3cec1b7894bd3d5",)"
        R"("urls":[")"))
        << json.substr(0, 400);
    EXPECT_NE(json.find(R"(/models/RapidAI/RapidOCR/resolve/v3.10.0/onnx/PP-OCRv6/det/PP-OCRv6_det_tiny.onnx"]})"),
              std::string::npos);
    EXPECT_EQ(json.find("\"dict\""), std::string::npos);
    const auto again = parse_model_catalog(json);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->to_json(), json);
}

std::string catalog_text(const std::string& model_fields, const std::string& top = "")
{
    return R"({"schema":1,"models":[{"id":"m","name":"M","languages":[],"det":"d","rec":"r","files":[])" +
           model_fields + "}],\"runtimes\":[]" + top + "}";
}

TEST(Catalog, ReadsRangesAndOptionalsStrictly)
{
    struct Case {
        std::string fields;
        bool valid;
    } cases[] = {
        {R"(,"priority":4294967295)", true},
        {R"(,"priority":0,"dict":null,"x":1)", true},
        {R"(,"priority":-1)", false},
        {R"(,"priority":1.5)", false},
        {R"(,"priority":4294967296)", false},
        {R"(,"priority":1e2)", false},
        {R"(,"priority":1,"default":null)", false},
        {R"(,"priority":1,"priority":2)", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        EXPECT_EQ(parse_model_catalog(catalog_text(c.fields)).has_value(), c.valid);
    }
    const auto catalog = parse_model_catalog(catalog_text(R"(,"priority":3)", R"(,"later":true)"));
    ASSERT_TRUE(catalog);
    EXPECT_FALSE(catalog->models[0].is_default);
    EXPECT_NE(catalog->to_json().find(R"("default":false)"), std::string::npos);
    EXPECT_EQ(catalog->to_json().find("\"dict\""), std::string::npos);
    const auto two = parse_model_catalog(
        R"({"schema":1,"runtimes":[],"models":[)"
        R"({"id":"a","name":"A","languages":[],"priority":1,"det":"d","rec":"r","files":[]},)"
        R"({"id":"a","name":"B","languages":[],"priority":2,"default":true,"det":"d","rec":"r","files":[]},)"
        R"({"id":"c","name":"C","languages":[],"priority":3,"default":true,"det":"d","rec":"r","files":[]}]})");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->find_model("a")->name, "A");
    EXPECT_EQ(two->default_model()->name, "B");
}

// An installer test catalogue whose files are small and known.
struct StagedFiles {
    ModelCatalog catalog;
    std::string det = "det-bytes", rec = "rec-bytes", runtime = "runtime-bytes";

    explicit StagedFiles(const fs::path& scratch)
    {
        const auto remote = [&](const std::string& name, const std::string& content) {
            write_file(scratch / name, content);
            return RemoteFile{name, content.size(), *file_sha256(scratch / name), {"https://x.invalid/" + name}, {}};
        };
        catalog.schema = 1;
        CatalogModel plain{"plain", "Plain", {"en"}, 5, false, "p_det.onnx", "p_rec.onnx", std::nullopt, {}};
        plain.files = {remote("p_det.onnx", det), remote("p_rec.onnx", rec)};
        CatalogModel loose{"loose",      "Loose", {"en"}, 1, true, std::string(kLooseDet), std::string(kLooseRec),
                           std::nullopt, {}};
        loose.files = {remote(std::string(kLooseDet), det), remote(std::string(kLooseRec), rec)};
        catalog.models = {plain, loose};
        catalog.runtimes = {{"x64", "1.24.3", remote(std::string(kRuntimeFileName), runtime)},
                            {"arm64", "1.24.3", remote(std::string(kRuntimeFileName), runtime)}};
    }

    void stage(const fs::path& models, const CatalogModel& model) const
    {
        write_file(models / (".download-" + model.id) / model.det, det);
        write_file(models / (".download-" + model.id) / model.rec, rec);
    }
};

std::string failure_of(const std::function<void()>& work)
{
    try {
        work();
    } catch (const OcrError& e) {
        return e.what();
    }
    return "<no failure>";
}

TEST_F(ModelsFolder, FinishedDownloadsAreCheckedAndMovedIntoPlace)
{
    const StagedFiles files(temp.path().toStdString());
    const CatalogModel& plain = files.catalog.models[0];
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
    files.stage(models, plain);
    const fs::path elsewhere = fs::path(temp.path().toStdString()) / "elsewhere";
    write_file(elsewhere / "keep.txt", "keep");
    fs::create_directory_symlink(elsewhere, models / "plain");
    EXPECT_TRUE(
        failure_of([&] { finish_model_download(files.catalog, models, "plain"); }).starts_with("替换旧模型失败: "));
    EXPECT_EQ(read_file(elsewhere / "keep.txt"), "keep");
    EXPECT_TRUE(fs::exists(staging));
    fs::remove(models / "plain");
    write_file(models / "plain" / "old.txt", "old");

    const InstalledModel placed = finish_model_download(files.catalog, models, "plain");
    EXPECT_EQ(placed.id, "plain");
    EXPECT_EQ(placed.catalog_id, "plain");
    EXPECT_FALSE(fs::exists(models / "plain" / "old.txt"));
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_EQ(read_file(models / "plain" / "model.json"),
              "{\n  \"name\": \"Plain\",\n  \"det\": \"p_det.onnx\",\n  \"rec\": \"p_rec.onnx\",\n"
              "  \"catalog_id\": \"plain\"\n}\n");
}

TEST_F(ModelsFolder, DefaultModelFilesLieLooseAndNeverPairNewWithOld)
{
    const StagedFiles files(temp.path().toStdString());
    const CatalogModel& loose = files.catalog.models[1];
    write_file(models / kLooseDet, "old det");
    fs::create_directories(models / kLooseRec / "busy"); // the second move cannot replace a folder
    files.stage(models, loose);
    EXPECT_TRUE(
        failure_of([&] { finish_model_download(files.catalog, models, "loose"); }).starts_with("模型文件就位失败: "));
    EXPECT_EQ(read_file(models / kLooseDet), "old det");
    EXPECT_EQ(read_file(models / ".download-loose" / kLooseDet), files.det);

    fs::remove_all(models / kLooseRec);
    const InstalledModel placed = finish_model_download(files.catalog, models, "loose");
    EXPECT_EQ(placed.id, "");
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
              "下载的文件校验失败: " + std::string(kRuntimeFileName));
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string got = import(c.name, c.det, c.rec, c.dict ? c.dict->c_str() : nullptr);
        EXPECT_TRUE(got.starts_with("error: " + c.message)) << got;
        EXPECT_TRUE(entries().empty()) << entries().front();
    }
    EXPECT_EQ(import("x", det, rec, "\xff"), "error: invalid dictionary path");
}

// The calls an installer builds on: the name rule, free folder names, the manifest it writes and
// the folder read back, each through the flat interface.
TEST_F(ModelsFolder, FlatFolderRecordsRoundTrip)
{
    EXPECT_TRUE(ppocr_file_name_allowed("model.onnx"));
    for (const char* bad : {"CON.onnx", "a/b", "", "\xff"})
        EXPECT_FALSE(ppocr_file_name_allowed(bad)) << bad;
    EXPECT_FALSE(ppocr_file_name_allowed(nullptr));

    EXPECT_EQ(take(ppocr_allocate_model_folder(models.c_str(), "My:model")), "My_model");
    add_model_folder(models, "My_model", manifest_json("x"));
    EXPECT_EQ(take(ppocr_allocate_model_folder(models.c_str(), "My:model")), "My_model-2");
    EXPECT_EQ(take(ppocr_allocate_model_folder(nullptr, "x")), "<null>");

    const fs::path folder = models / "written";
    write_file(folder / "d.onnx", "d");
    write_file(folder / "r.onnx", "r");
    char err[1024] = {};
    ASSERT_TRUE(
        ppocr_write_model_manifest(folder.c_str(), "Written", "d.onnx", "r.onnx", nullptr, "cat", err, sizeof err))
        << err;
    EXPECT_EQ(read_file(folder / "model.json"),
              "{\n  \"name\": \"Written\",\n  \"det\": \"d.onnx\",\n  \"rec\": \"r.onnx\",\n"
              "  \"catalog_id\": \"cat\"\n}\n");
    const std::string dir = models.string();
    EXPECT_EQ(take(ppocr_model_in_folder(dir.c_str(), "written")),
              R"({"id":"written","name":"Written","det":")" + dir + R"(/written/d.onnx","rec":")" + dir +
                  R"(/written/r.onnx","dict":null,"catalog_id":"cat"})");
    EXPECT_EQ(take(ppocr_model_in_folder(dir.c_str(), "missing")), "<null>");

    EXPECT_FALSE(
        ppocr_write_model_manifest((models / "absent").c_str(), "n", "d", "r", nullptr, nullptr, err, sizeof err));
    EXPECT_TRUE(std::string(err).starts_with("写入 ")) << err;
    EXPECT_FALSE(ppocr_write_model_manifest(folder.c_str(), "\xff", "d", "r", nullptr, nullptr, err, sizeof err));
    EXPECT_STREQ(err, "invalid argument");
}

// The load check makes no engine of files that are no models, and names a path that is not UTF-8.
TEST_F(ModelsFolder, LoadCheckRefusesFilesThatAreNoModels)
{
    write_file(models / "det.onnx", "not a model");
    char err[512] = {};
    const std::string det = (models / "det.onnx").string();
    EXPECT_FALSE(ppocr_check_model_files(det.c_str(), det.c_str(), "\xff", err, sizeof err));
    EXPECT_TRUE(std::string(err).starts_with("路径无效: ")) << err;
    EXPECT_FALSE(ppocr_check_model_files(nullptr, det.c_str(), nullptr, err, sizeof err));
    EXPECT_STREQ(err, "invalid argument");
}

} // namespace
} // namespace velqa::ocr
