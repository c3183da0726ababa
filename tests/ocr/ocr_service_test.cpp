// The OCR service over the real engine library, ONNX Runtime and PP-OCR models: recognition
// beside tesseract, reading order on a turned page and on two columns, the failure without
// models, engine choice and fallback, idle release with the memory it gives back, and parallel callers.
#include "ocr/model_locations.h"
#include "ocr/ocr_manager.h"
#include "platform/base/process_memory.h"
#include "tests/ocr/ocr_test_support.h"
#include "tests/ocr/two_column_page.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <thread>
#include <tuple>

using namespace velqa;
using velqa::test::row_texts;

namespace ocr_service_test {

// Page text for the tests that need several lines. Comparisons with it strip the spaces from both
// sides, so a word gap the recogniser misses or adds does not fail a test about line order.
const QStringList DOCUMENT = {
    "Quarterly report for the sales team",
    "Revenue grew by twelve percent",
    "Please send the final draft on Friday",
    "The meeting moves to room 301",
};

// Points the process-wide models override at the installed models before a test body runs and
// clears it afterwards. A test builds its own service inside the body, so the override is already
// in place by then.
class OcrService : public ::testing::Test {
  protected:
    // As a member it is built before SetUp and destroyed after TearDown, so it spans the whole
    // time the override is set.
    velqa::test::Sandbox sandbox;
    void SetUp() override { set_models_dir_override(velqa::test::installed_models_dir()); }
    // Runs even when an ASSERT ends the body early, so a test that pointed the override at its own
    // temporary folder does not leave that path to the next test.
    void TearDown() override { set_models_dir_override({}); }
};

// Reads the image with the tesseract program as a second, independent opinion. Page segmentation
// mode 7 takes the whole image as one text line, so pass only pages with a single line.
QString tesseract_text(const QImage& image)
{
    // Declared before the process, so it is destroyed after it: the page file exists for as long
    // as tesseract may read it.
    QTemporaryDir dir;
    const QString path = dir.filePath("page.png");
    image.save(path);
    QProcess tesseract;
    // Its OpenMP threads spin while they wait for each other: on a machine whose processors are
    // all taken by the other tests that turns one line into minutes. One thread reads one line.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    // Replaces the child's whole environment, which is why it was built from a copy of the
    // system's: PATH and the rest stay. It has to be set before start.
    tesseract.setProcessEnvironment(environment);
    tesseract.start("tesseract", {path, "stdout", "-l", "eng", "--psm", "7"});
    // Also false when the program could not be started. The marker text then fails the caller's
    // comparison with a readable reason instead of an empty string.
    if (!tesseract.waitForFinished(300000))
        return "<tesseract did not finish>";
    return QString::fromUtf8(tesseract.readAllStandardOutput()).trimmed();
}

TEST_F(OcrService, HelloWorldReadsAsTesseractReadsIt)
{
    const QImage image = velqa::test::render_page({"Hello world"}, 420, 110, 40);
    velqa::test::TestService service;
    const OcrResult result = service->run_recognition(image, nullptr);
    ASSERT_EQ(result.code, OcrResult::CODE_OK) << result.message.toStdString();
    EXPECT_EQ(result.message, "成功");
    EXPECT_GT(result.elapsed_seconds, 0);
    EXPECT_EQ(row_texts(result), QStringList{"Hello world"});
    EXPECT_EQ(tesseract_text(image), "Hello world");
    // No engine was chosen in this test, so this is what the service settles on by itself.
    EXPECT_EQ(service->active_engine(), OCR_ENGINE_PPOCR);
}

TEST_F(OcrService, DocumentLinesComeInReadingOrderAlsoWhenTurned)
{
    const QImage page = velqa::test::render_page(DOCUMENT, 900, 420, 30);
    velqa::test::TestService service;
    const QStringList expected = velqa::test::without_spaces(DOCUMENT);
    EXPECT_EQ(velqa::test::without_spaces(row_texts(service->run_recognition(page, nullptr))), expected);

    // Turned by 5 degrees, the lines' boxes overlap in y; the rows are deskewed apart again.
    const OcrResult turned = service->run_recognition(velqa::test::rotate_page(page, 5), nullptr);
    EXPECT_EQ(velqa::test::without_spaces(row_texts(turned)), expected);
    const auto rows = ocr_text_lines(turned);
    // Allows less than one pixel of overlap: below a row ending at 100, a top of 99.5 passes and
    // 99 fails. With no rows the loop checks nothing, but the text comparison above has failed by
    // then.
    for (qsizetype i = 1; i < rows.size(); ++i)
        EXPECT_GT(rows[i].top, rows[i - 1].bottom - 1) << "row " << i << " overlaps the one above";
}

// The truth lists the lines in reading order, so a row joined across the gutter or columns read in
// the wrong order both break the equality.
TEST_F(OcrService, TwoColumnPageIsReadColumnByColumn)
{
    const velqa::test::ColumnPage page = velqa::test::render_two_column_page();
    velqa::test::TestService service;
    EXPECT_EQ(velqa::test::without_spaces(row_texts(service->run_recognition(page.image, nullptr))),
              velqa::test::without_spaces(page.truth));
}

TEST_F(OcrService, WithoutModelsTheFailureNamesTheMissingModel)
{
    QTemporaryDir empty;
    set_models_dir_override(empty.path());
    velqa::test::TestService service;
    EXPECT_FALSE(service->is_engine_available());
    EXPECT_EQ(service->ppocr_status(), "missing_models");
    // The pixels are left unset because the expected failure depends on the missing engine, not on
    // the picture.
    const OcrResult result = service->run_recognition(QImage(40, 40, QImage::Format_RGB888), nullptr);
    EXPECT_EQ(result.code, OcrResult::CODE_FAILED);
    EXPECT_EQ(result.error_code, "no_model");
    EXPECT_EQ(result.message, "没有可用的 OCR 引擎");
    EXPECT_TRUE(result.lines.isEmpty());
    EXPECT_FALSE(service->has_engine());

    // Models but no usable runtime: the code word says so.
    QTemporaryDir models;
    // Links do not create folders, so this one must exist before the loop.
    QDir().mkpath(models.filePath("m"));
    for (const char* name :
         {"ch_PP-OCRv4_det_infer.onnx", "ch_PP-OCRv4_rec_infer.onnx", "ppocr_keys_v1.txt", "model.json"})
        ASSERT_TRUE(QFile::link(velqa::test::installed_models_dir() + "/ppocr-v4-chinese/" + name,
                                models.filePath(QString("m/") + name)));
    set_models_dir_override(models.path());
    velqa::test::TestService no_runtime;
    // Skips only the runtime half: the checks above have already run, and a failure among them
    // still counts.
    if (installed_models(models.path()).isEmpty())
        GTEST_SKIP() << "the engine library does not list linked model files";
    const OcrResult r2 = no_runtime->run_recognition(QImage(40, 40, QImage::Format_RGB888), nullptr);
    EXPECT_EQ(r2.error_code, "no_runtime");
}

TEST_F(OcrService, InvalidEngineIdsChangeNothing)
{
    velqa::test::TestService service;
    // Starts from a known preference, so a rejected id that altered it would show.
    ASSERT_TRUE(service->switch_engine("ppocr_rust"));
    for (const char* id : {"Auto", "PPOCR_RUST", "", "tesseract"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(service->switch_engine(id));
        EXPECT_EQ(service->engine_preference(), "ppocr_rust");
        EXPECT_EQ(service->active_engine(), OCR_ENGINE_PPOCR);
    }
    // Without the system component its preference falls to PP-OCR.
    EXPECT_TRUE(service->switch_engine("oneocr"));
    // The true result above means the id was accepted, not that its engine is in use.
    EXPECT_EQ(service->active_engine(), OCR_ENGINE_PPOCR);
    EXPECT_EQ(service->available_engines(), QStringList{OCR_ENGINE_PPOCR});
}

TEST_F(OcrService, ExplicitFailureMessagesAlwaysCarryFailed)
{
    velqa::test::TestService service;
    service->set_last_error("inner");
    service->set_last_error_code("no_runtime");
    // An explicit text brings its own code and leaves the stored error untouched, which the next
    // call, with no text, then reports.
    const OcrResult own = service->failure_result("own text");
    EXPECT_EQ(own.message, "own text");
    EXPECT_EQ(own.error_code, "failed");
    const OcrResult kept = service->failure_result({});
    EXPECT_EQ(kept.message, "inner");
    EXPECT_EQ(kept.error_code, "no_runtime");
    service->set_last_error({});
    service->set_last_error_code({});
    EXPECT_EQ(service->failure_result({}).message, "OCR 不可用");
}

TEST_F(OcrService, CancelledRecognitionHasNoText)
{
    velqa::test::TestService service;
    // Set before the call, on a page full of text, so the empty result can only come from the
    // flag. Cancelling counts as OK with no lines, not as a failure.
    std::atomic<bool> cancel{true};
    const OcrResult result = service->run_recognition(velqa::test::render_page(DOCUMENT, 900, 420, 30), &cancel);
    EXPECT_EQ(result.code, OcrResult::CODE_OK);
    EXPECT_EQ(result.message, "未识别到文字");
    EXPECT_TRUE(result.lines.isEmpty());
}

TEST_F(OcrService, ProgressOfARecognitionReachesItsCallerStageByStage)
{
    // The document's lines are read after its text is found: both stages end at their totals, the
    // last total being the lines read, and a cancel set from a report stops what follows.
    velqa::test::TestService service;
    const QImage page = velqa::test::render_page(DOCUMENT, 900, 420, 30);
    QList<std::tuple<OcrStage, qint64, qint64>> told;
    const OcrResult result = service->run_recognition(page, nullptr, [&](OcrStage stage, qint64 done, qint64 total) {
        told.append({stage, done, total});
    });
    ASSERT_EQ(result.code, OcrResult::CODE_OK);
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(std::get<0>(told.front()), OcrStage::finding_text);
    const auto last = told.back();
    // Comparing the report with its own total checks that done equals total: four lines read must
    // end as reading_lines, 4, 4.
    EXPECT_EQ(last, std::make_tuple(OcrStage::reading_lines, std::get<2>(last), std::get<2>(last)));
    EXPECT_EQ(std::get<2>(last), result.lines.size());

    std::atomic<bool> cancel{false};
    QList<OcrStage> stages;
    const OcrResult stopped = service->run_recognition(page, &cancel, [&](OcrStage stage, qint64, qint64) {
        stages.append(stage);
        // Set within the first report, so a second report of either stage would lengthen the list
        // and fail the check below.
        cancel = true;
    });
    EXPECT_TRUE(stopped.lines.isEmpty());
    EXPECT_EQ(stages, QList<OcrStage>{OcrStage::finding_text});
}

TEST_F(OcrService, IdleEngineIsReleasedWithItsMemoryAndRecreatedOnDemand)
{
    velqa::test::TestService service;
    const QImage image = velqa::test::render_page({"Hello world"}, 420, 110, 40);
    // The runtime library, once loaded, stays: the baseline is taken with it loaded.
    ASSERT_TRUE(service->warm_up({}));
    service->reset();
    // Hands freed heap pages back to the system first; otherwise memory the allocator merely keeps
    // would count as in use. The reading after the release is prepared the same way.
    platform::release_free_heap();
    const std::uint64_t before = platform::resident_set_bytes();
    ASSERT_TRUE(service->warm_up({}));
    // A recognition is included so that the loaded figure also covers what the engine allocates
    // while working.
    ASSERT_EQ(service->run_recognition(image, nullptr).code, OcrResult::CODE_OK);
    const std::uint64_t loaded = platform::resident_set_bytes();

    // Set only after the loaded figure is taken, so the engine cannot be released before it is
    // measured.
    service->set_release_when_idle(std::chrono::milliseconds(300));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service->has_engine(); }, 20000));
    platform::release_free_heap();
    const std::uint64_t released = platform::resident_set_bytes();
    const double engine_mb = double(loaded - before) / 1e6;
    const double returned_mb = double(loaded - released) / 1e6;
    RecordProperty("engine_mb", std::to_string(engine_mb));
    RecordProperty("returned_mb", std::to_string(returned_mb));
    EXPECT_GT(loaded, before);
    // At least half must come back: with 200 MB before, 500 loaded and 300 after the release, the
    // engine took 300 and returned 200, more than the 150 needed.
    EXPECT_GT(returned_mb, engine_mb / 2) << "engine " << engine_mb << " MB, given back " << returned_mb << " MB";

    // No warm-up comes first: the recognition itself has to bring the engine back.
    EXPECT_EQ(row_texts(service->run_recognition(image, nullptr)), QStringList{"Hello world"});
    EXPECT_TRUE(service->has_engine());
    service->set_release_when_idle(std::chrono::milliseconds(0));
}

TEST_F(OcrService, TwoThreadsRecogniseAtOnceAndBothGetTheirResults)
{
    velqa::test::TestService service;
    const QImage first = velqa::test::render_page({"Hello world"}, 420, 110, 40);
    const QImage second = velqa::test::render_page(DOCUMENT, 900, 420, 30);
    OcrResult a, b;
    // Each thread writes its own result, which is read only after the joins. The pages differ, so
    // swapped results would be noticed.
    std::thread one([&] { a = service->run_recognition(first, nullptr); });
    std::thread two([&] { b = service->run_recognition(second, nullptr); });
    one.join();
    two.join();
    EXPECT_EQ(row_texts(a), QStringList{"Hello world"});
    EXPECT_EQ(velqa::test::without_spaces(row_texts(b)), velqa::test::without_spaces(DOCUMENT));
}

} // namespace ocr_service_test
