// How the OCR service chooses, creates, falls back from and releases its two engines, with the
// stand-in system OCR component beside the installed PP-OCR model; the runtime version check and
// the placement of the carried runtime.
#include "ocr/embedded_runtime.h"
#include "ocr/model_locations.h"
#include "ocr/onnx_runtime_version.h"
#include "platform/shared_library.h"
#include "tests/ocr/ocr_test_support.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velqa;

namespace ocr_engine_choice_test {

const QByteArray KEY_ENGINE_CHOICE = "0123456789abcdef0123456789ABCDEF";

class EngineChoice : public ::testing::Test {
  protected:
    velqa::test::Sandbox sandbox;
    QTemporaryDir temp;
    std::unique_ptr<platform::SharedLibraryLoader> loader = platform::make_shared_library_loader();
    int oneocr_created = 0;
    bool oneocr_fails = false;

    void SetUp() override { set_models_dir_override(velqa::test::installed_models_dir()); }
    void TearDown() override { set_models_dir_override({}); }

    OneOcrLocation package()
    {
        const QString folder = temp.filePath("pkg/SnippingTool");
        QDir().mkpath(folder);
        QFile::copy(FAKE_ONEOCR_FULL, folder + "/oneocr.dll");
        for (const char* name : {"/oneocr.onemodel", "/onnxruntime.dll"}) {
            QFile f(folder + name);
            f.open(QIODevice::WriteOnly);
            f.write("x");
        }
        return {"Pkg_1.0.0.0_x64__id", folder};
    }

    velqa::test::ServiceSetup with_oneocr(const QString& engine)
    {
        velqa::test::ServiceSetup setup;
        setup.engine_setting = engine;
        setup.oneocr = package();
        setup.make_oneocr = [this](const OneOcrLocation& location) {
            ++oneocr_created;
            if (oneocr_fails)
                throw std::runtime_error("DLL initialization failed");
            return std::make_unique<OneOcrEngine>(location, *loader, temp.filePath("cache"), KEY_ENGINE_CHOICE);
        };
        return setup;
    }
};

QImage blank()
{
    QImage image(120, 60, QImage::Format_RGB888);
    image.fill(Qt::white);
    return image;
}

TEST_F(EngineChoice, AutoPrefersTheSystemComponentAndSwitchingReleasesTheOther)
{
    velqa::test::ServiceSetup setup = with_oneocr("auto");
    setup.model_setting = "ppocr-v4-chinese";
    velqa::test::TestService service(setup);
    EXPECT_EQ(service->available_engines(), (QStringList{OCR_ENGINE_ONEOCR, OCR_ENGINE_PPOCR}));
    const OcrResult first = service->run_recognition(blank(), nullptr);
    ASSERT_EQ(first.code, OcrResult::CODE_OK);
    EXPECT_EQ(first.lines.value(0).text, "hello world");
    EXPECT_EQ(service->active_engine(), OCR_ENGINE_ONEOCR);

    ASSERT_TRUE(service->switch_engine("ppocr_rust"));
    EXPECT_EQ(service->active_engine(), OCR_ENGINE_PPOCR);
    ASSERT_TRUE(service->warm_up({}));
    EXPECT_TRUE(service->has_engine());
    // Back to the component: no recognition runs, so PP-OCR goes at once.
    ASSERT_TRUE(service->switch_engine("oneocr"));
    EXPECT_EQ(service->active_engine(), OCR_ENGINE_ONEOCR);
    EXPECT_FALSE(service->has_engine());
    EXPECT_EQ(oneocr_created, 1);
}

TEST_F(EngineChoice, AComponentThatCannotBeCreatedFallsBackToPpocrOnce)
{
    oneocr_fails = true;
    velqa::test::TestService service(with_oneocr("oneocr"));
    const OcrResult result = service->run_recognition(blank(), nullptr);
    // The component stays "usable" (its files are there), so the failure is the answer.
    EXPECT_EQ(result.code, OcrResult::CODE_FAILED);
    EXPECT_EQ(result.message, "截图工具 OCR 初始化失败: DLL initialization failed");
    EXPECT_EQ(result.error_code, "failed");
    EXPECT_EQ(oneocr_created, 1); // the forced lookup found the same location: no retry
    EXPECT_FALSE(service->has_engine());
}

TEST_F(EngineChoice, BrokenModelIsRememberedUntilItsFilesChange)
{
    QTemporaryDir models;
    const QString folder = models.filePath("bad");
    QDir().mkpath(folder);
    for (const char* name : {"det.onnx", "rec.onnx"}) {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a model");
    }
    QFile manifest(folder + "/model.json");
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.write(R"({"name": "Bad", "det": "det.onnx", "rec": "rec.onnx"})");
    manifest.close();
    QFile::copy(velqa::test::installed_models_dir() + "/libonnxruntime.so.1", models.filePath("libonnxruntime.so.1"));
    set_models_dir_override(models.path());

    velqa::test::ServiceSetup setup;
    setup.engine_setting = "ppocr_rust";
    setup.model_setting = "bad";
    velqa::test::TestService service(setup);
    const auto model = find_installed_model("bad");
    ASSERT_TRUE(model.has_value());
    EXPECT_EQ(ppocr_model_fingerprint(*model).count('\n'), 1); // no dictionary: two lines

    const OcrResult result = service->run_recognition(blank(), nullptr);
    EXPECT_EQ(result.code, OcrResult::CODE_FAILED);
    EXPECT_TRUE(result.message.startsWith("ppocr_rust 初始化失败: ")) << result.message.toStdString();
    EXPECT_TRUE(service->is_model_broken(*model));

    QFile rec(folder + "/rec.onnx");
    ASSERT_TRUE(rec.open(QIODevice::Append));
    rec.write(" and more");
    rec.close();
    EXPECT_FALSE(service->is_model_broken(*find_installed_model("bad")));
}

TEST(RuntimeVersion, ReadFromTheLibrarysVersionDefinitions)
{
    const QString runtime = velqa::test::installed_models_dir() + "/libonnxruntime.so.1";
    const auto version = read_runtime_version_definition(runtime);
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->major, 1);
    EXPECT_GE(version->minor, 24);
    EXPECT_TRUE(is_supported_onnx_runtime(runtime));

    struct Case {
        const char* text;
        bool supported;
    };
    for (const Case c :
         {Case{"1.23.2", false}, Case{"1.24", true}, Case{"1.30.0", true}, Case{"2.0.0", false}, Case{"0.99", false}}) {
        SCOPED_TRACE(c.text);
        const auto parsed = parse_runtime_version(c.text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(is_supported_runtime_version(*parsed), c.supported);
    }

    QTemporaryDir dir;
    QFile junk(dir.filePath("libonnxruntime.so.1"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("\x7f"
               "ELF not really");
    junk.close();
    EXPECT_FALSE(is_supported_onnx_runtime(junk.fileName()));
    EXPECT_FALSE(is_supported_onnx_runtime(dir.filePath("missing")));
}

TEST(RuntimePlacement, LandsInTheFirstWritablePlaceOrReportsBothFailures)
{
    velqa::test::Sandbox sandbox;
    QFile source(velqa::test::installed_models_dir() + "/libonnxruntime.so.1");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    QTemporaryDir dir;
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a folder cannot be made below a file
    blocker.close();
    const QString blocked = dir.filePath("file/models/libonnxruntime.so.1");
    const QString user = dir.filePath("user/runtime/x64/libonnxruntime.so.1");

    QString placed, error;
    EXPECT_EQ(place_onnx_runtime_bytes(bytes, blocked, user, &placed, &error), RUNTIME_PLACED);
    EXPECT_EQ(placed, user);
    EXPECT_TRUE(is_supported_onnx_runtime(user));
    // A usable copy in place: nothing to do.
    EXPECT_EQ(place_onnx_runtime_bytes(bytes, blocked, user, &placed, &error), RUNTIME_NOTHING_TO_DO);

    const QString also_blocked = dir.filePath("file/user/libonnxruntime.so.1");
    EXPECT_EQ(place_onnx_runtime_bytes(bytes, blocked, also_blocked, &placed, &error), RUNTIME_PLACE_FAILED);
    EXPECT_EQ(error, "Cannot create " + QDir::toNativeSeparators(dir.filePath("file/models")) + "; Cannot create " +
                         QDir::toNativeSeparators(dir.filePath("file/user")));
    EXPECT_EQ(place_onnx_runtime_bytes({}, blocked, also_blocked, &placed, &error), RUNTIME_NOTHING_TO_DO);

    // The program carries the runtime the set-up installed.
    EXPECT_GT(embedded_onnx_runtime_size(), 0u);
}

// Placing reads every page of the carried file; a mapping left behind would hold them resident for
// the rest of the run. Into an empty models folder, so that the placement writes a copy.
TEST(RuntimePlacement, LeavesNoMappingOfTheCarriedFileBehind)
{
    velqa::test::Sandbox sandbox;
    QTemporaryDir models;
    set_models_dir_override(models.path());
    QString placed, error;
    EXPECT_EQ(place_embedded_onnx_runtime(&placed, &error), RUNTIME_PLACED) << error.toStdString();
    set_models_dir_override({});
    EXPECT_TRUE(QFile::exists(placed));

    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A loaded library maps privately ("p"); only the carried file's own view was shared.
        if (fields.size() >= 6 && fields[5].contains("libonnxruntime")) {
            EXPECT_FALSE(fields[1].endsWith('s')) << line.toStdString();
        }
    }
}

} // namespace ocr_engine_choice_test
