// The system OCR adapter against a stand-in component library: package choice, private staging
// with verified copies, loading through the real loader, results with words and character
// positions, release, and the band plan for tall images.
#include "ocr/ocr_bands.h"
#include "ocr/oneocr_engine.h"
#include "ocr/oneocr_package.h"
#include "platform/fake/fake_app_packages.h"
#include "platform/fake/fake_shared_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velqa;

namespace oneocr_engine_test {

const QByteArray KEY_ONEOCR_ENGINE = "0123456789abcdef0123456789ABCDEF";

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class OneOcrFixture : public ::testing::Test {
  protected:
    QTemporaryDir temp;
    QString cache = temp.filePath("cache");

    // An installed package whose component is the given stand-in library.
    platform::AppPackage install(const QString& full_name, const QString& library = FAKE_ONEOCR_FULL,
                                 bool with_runtime = true)
    {
        const QString folder = temp.filePath("packages/" + full_name + "/SnippingTool");
        QDir().mkpath(folder);
        EXPECT_TRUE(QFile::copy(library, folder + "/oneocr.dll"));
        write(folder + "/oneocr.onemodel", "model of " + full_name.toUtf8());
        if (with_runtime)
            write(folder + "/onnxruntime.dll", "runtime");
        return {full_name, temp.filePath("packages/" + full_name)};
    }

    OneOcrLocation location_of(const platform::AppPackage& p)
    {
        return {p.full_name, p.install_path + "/SnippingTool"};
    }
};

using LiveHandles = int (*)();

int live_handles(platform::SharedLibraryLoader& loader, const QString& staged)
{
    const auto library = loader.load(staged + "/oneocr.dll", nullptr);
    const auto count = library ? reinterpret_cast<LiveHandles>(library->resolve("fake_oneocr_live_handles")) : nullptr;
    return count ? count() : -1;
}

TEST_F(OneOcrFixture, NewestQualifyingPackageIsChosen)
{
    const auto newer = install("Microsoft.ScreenSketch_11.2404.37.0_x64__8wekyb3d8bbwe");
    const auto older = install("Microsoft.ScreenSketch_11.2311.33.0_x64__8wekyb3d8bbwe");
    const auto odd = install("Microsoft.ScreenSketch_11.beta.1.0_x64__8wekyb3d8bbwe");
    const auto incomplete = install("Microsoft.ScreenSketch_12.0.0.0_x64__8wekyb3d8bbwe", FAKE_ONEOCR_FULL, false);

    EXPECT_EQ(choose_oneocr_package({older, odd, newer, incomplete}), location_of(newer));
    EXPECT_EQ(choose_oneocr_package({odd, older}), location_of(older));
    EXPECT_EQ(choose_oneocr_package({incomplete}), std::nullopt);

    platform::FakeAppPackages none;
    EXPECT_EQ(find_snipping_tool_package(none), std::nullopt);
    // This system has no app packages at all.
    EXPECT_EQ(find_snipping_tool_package(), std::nullopt);

    struct Case {
        QString name;
        QList<quint32> version;
    };
    for (const Case& c :
         {Case{"a_1.2.3", {1, 2, 3}}, Case{"a", {}}, Case{"a_1.x", {}}, Case{"a_4294967296", {}}, Case{"a__b", {}}}) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(package_version(c.name), c.version);
    }
}

TEST_F(OneOcrFixture, StagingIsPrivateVerifiedAndSparesLiveStagings)
{
    const auto package = install("Pkg_1.0.0.0_x64__id");
    QDir().mkpath(cache + "/Pkg_0.9.0.0_x64__id"); // an older copy: goes
    QDir().mkpath(cache + "/Other.tmp999999999");  // a staging of a process that is gone: goes
    QDir().mkpath(cache + "/Other.tmp1");          // a staging of a live process: stays
    const QString staged = stage_oneocr_files(location_of(package), cache);

    EXPECT_EQ(staged, cache + "/Pkg_1.0.0.0_x64__id");
    EXPECT_TRUE(has_oneocr_files(staged));
    EXPECT_EQ(QFileInfo(cache).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    EXPECT_EQ(QDir(cache).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{"Other.tmp1", "Pkg_1.0.0.0_x64__id"}));

    // A staged file that no longer matches its source is never used as it is.
    write(staged + "/oneocr.onemodel", "tampered");
    stage_oneocr_files(location_of(package), cache);
    EXPECT_EQ(read(staged + "/oneocr.onemodel"), read(package.install_path + "/SnippingTool/oneocr.onemodel"));

    EXPECT_THROW(stage_oneocr_files({"Gone_1.0", temp.filePath("nowhere")}, cache), std::runtime_error);
}

TEST_F(OneOcrFixture, RecognisesWithWordsAndCharacterPositions)
{
    auto loader = platform::make_shared_library_loader();
    const auto package = install("Full_1.0.0.0_x64__id");
    OneOcrEngine engine(location_of(package), *loader, cache, KEY_ONEOCR_ENGINE);
    EXPECT_EQ(loader->search_folder(), QString()); // set only while the component loads

    QImage small(30, 20, QImage::Format_RGB32);
    small.fill(QColor(0x12, 0x34, 0x56));
    const QList<OcrLine> lines = engine.recognize(small);
    ASSERT_EQ(lines.size(), 2);
    const OcrLine& hello = lines[0];
    EXPECT_EQ(hello.text, "hello world");
    EXPECT_EQ(hello.polygon.size(), 4);
    EXPECT_NEAR(hello.score, 0.7, 1e-6);
    EXPECT_FALSE(hello.vertical);
    ASSERT_EQ(hello.words.size(), 2);
    ASSERT_EQ(hello.chars.size(), 11);
    EXPECT_FLOAT_EQ(hello.chars[0].start, 0);
    EXPECT_FLOAT_EQ(hello.chars[4].end, 0.4f);
    // Too small an image is padded to 50 × 50 with its top-left colour.
    EXPECT_EQ(lines[1].text, "50x50 #123456");
    EXPECT_DOUBLE_EQ(lines[1].score, 1.0);

    EXPECT_THROW(engine.recognize(QImage(12000, 60, QImage::Format_RGB32)), std::runtime_error);

    const QString staged = cache + "/Full_1.0.0.0_x64__id";
    EXPECT_EQ(live_handles(*loader, staged), 3);
    engine.release();
    EXPECT_EQ(live_handles(*loader, staged), 0);
    try {
        engine.recognize(small);
        ADD_FAILURE() << "a closed engine recognised";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "engine closed");
    }
}

TEST_F(OneOcrFixture, ComponentWithoutWordTextsStillGivesLineBoxes)
{
    auto loader = platform::make_shared_library_loader();
    OneOcrEngine engine(location_of(install("NoWords_1.0.0.0_x64__id", FAKE_ONEOCR_NO_WORDS)), *loader, cache,
                        KEY_ONEOCR_ENGINE);
    const QList<OcrLine> lines = engine.recognize(QImage(80, 60, QImage::Format_RGB32));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0].polygon.size(), 4);
    EXPECT_NEAR(lines[0].score, 0.7, 1e-6);
    EXPECT_TRUE(lines[0].words.isEmpty());
    EXPECT_TRUE(lines[0].chars.isEmpty());
    EXPECT_FALSE(lines[0].vertical);
}

TEST_F(OneOcrFixture, FailedCreationReleasesWhatItMadeAndNamesTheCause)
{
    auto loader = platform::make_shared_library_loader();
    struct Case {
        QString name;
        QString library;
        QByteArray key;
        std::string message;
    };
    const Case cases[] = {
        {"Missing_1.0", FAKE_ONEOCR_NO_RUN, KEY_ONEOCR_ENGINE,
         "DLL initialization failed: Missing DLL function: RunOcrPipeline"},
        {"NoKey_1.0", FAKE_ONEOCR_FULL, "", "Pipeline creation failed: no model key is configured"},
        {"ShortKey_1.0", FAKE_ONEOCR_FULL, KEY_ONEOCR_ENGINE.left(31),
         "Pipeline creation failed: no model key is configured"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        try {
            OneOcrEngine engine(location_of(install(c.name, c.library)), *loader, cache, c.key);
            ADD_FAILURE() << "created";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        EXPECT_EQ(live_handles(*loader, cache + "/" + c.name), 0);
        EXPECT_EQ(loader->search_folder(), QString());
    }

    platform::FakeSharedLibraryLoader nothing_loads;
    EXPECT_THROW(OneOcrEngine(location_of(install("Unloadable_1.0")), nothing_loads, cache, KEY_ONEOCR_ENGINE),
                 std::runtime_error);
    ASSERT_EQ(nothing_loads.loaded.size(), 1);
    EXPECT_EQ(nothing_loads.loaded[0], cache + "/Unloadable_1.0/oneocr.dll");
    EXPECT_EQ(nothing_loads.search_folders, (QStringList{QDir::toNativeSeparators(cache + "/Unloadable_1.0"), ""}));
}

TEST(OcrBands, PlanOverlapsBandsAroundTheirCores)
{
    struct Case {
        int height, band, overlap;
        QList<OcrBand> bands;
    };
    const Case cases[] = {
        {2500, 2500, 100, {{0, 2500, 0, 2500}}},
        {2600, 2500, 100, {{0, 1400, 0, 1300}, {1200, 2600, 1300, 2600}}},
        {100, 0, 100, {{0, 100, 0, 100}}},
        {100, 40, 100, {{0, 30, 0, 20}, {10, 50, 20, 40}, {30, 70, 40, 60}, {50, 90, 60, 80}, {70, 100, 80, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(plan_bands(c.height, c.band, c.overlap), c.bands);
    }
}

TEST(OcrBands, EachLineComesFromTheBandWhoseCoreHoldsIt)
{
    QImage tall(10, 2600, QImage::Format_RGB32);
    int calls = 0;
    // Every band reports lines centred on its own rows 100, 1200 and 1300.
    auto recognise = [&calls](const QImage&) {
        ++calls;
        QList<OcrLine> lines;
        for (double y : {100.0, 1200.0, 1300.0}) {
            OcrLine l;
            l.text = QString::number(y);
            l.polygon = {QPointF(0, y - 5), QPointF(5, y - 5), QPointF(5, y + 5), QPointF(0, y + 5)};
            l.words = {{"w", QPolygonF(l.polygon)}};
            lines.append(l);
        }
        lines.append(OcrLine{}); // no polygon: dropped
        return lines;
    };
    const QList<OcrLine> kept = recognize_in_bands(tall, 2500, 100, recognise, nullptr);
    EXPECT_EQ(calls, 2);
    QList<double> centres;
    for (const OcrLine& l : kept) {
        centres.append((l.polygon[0].y() + l.polygon[2].y()) / 2);
        EXPECT_EQ(l.words[0].second[0], l.polygon[0]); // word boxes move with their line
    }
    // First band (core 0..1299): 100 and 1200, not 1300; second band (from row 1200, core
    // 1300..2599): 1300, 2400 and 2500. The line at 1300 is read once.
    EXPECT_EQ(centres, (QList<double>{100, 1200, 1300, 2400, 2500}));

    std::atomic<bool> cancel{false};
    auto cancel_after_first = [&](const QImage& band) {
        cancel = true;
        return recognise(band);
    };
    EXPECT_TRUE(recognize_in_bands(tall, 2500, 100, cancel_after_first, &cancel).isEmpty());
}

} // namespace oneocr_engine_test
