// Leaving the program while a recognition still runs, built with AddressSanitizer: the exit wait
// gives up on the running thread, the process ends, and nothing touches a freed engine, lock or
// state on the way out.
#include "ocr/model_locations.h"
#include "ocr/ocr_manager.h"
#include "recognition/recognize_thread.h"
#include "tests/engines/ocr/text_image.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace velqa;

namespace {

const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");

std::atomic<bool> caller_done{false};

// Registered before the service exists, so it runs after the service's exit clean-up: the
// caller that outlived the exit wait finishes its recognition while the process is ending.
void let_the_caller_finish()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!caller_done.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}

// A set-up that went wrong ends the child at once, leaving its sandbox behind no more than an exit does.
[[noreturn]] void abandon_ocr_exit_child(int code)
{
    QDir(velqa::test::process_sandbox().path()).removeRecursively();
    std::_Exit(code);
}

// Starts a long recognition on the process service from a recognition thread and from a caller
// without a cancel flag (as a pin window's OCR), waits until one holds the engine, then runs the
// exit wait with the given time-out and ends the process as the application does.
[[noreturn]] void exit_while_recognising(int wait_ms)
{
    // The process's sandbox, taken first: the exit, which skips this frame's destructors, removes
    // its folder last, once the caller below has finished.
    velqa::test::process_sandbox();
    std::atexit(let_the_caller_finish);
    set_models_dir_override(QDir(velqa::test::binary_dir()).filePath("models"));
    set_ppocr_model("ppocr-v4-chinese");
    if (!set_ocr_engine("ppocr_rust") || !warm_up_ocr({}))
        abandon_ocr_exit_child(3);
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines.append(QString("Line %1 of a long page that keeps the engine busy for a while").arg(i));
    const QImage page = velqa::test::render_text_lines(lines, 1800, 2400, 28);
    QObject context;
    bool delivered = false;
    RecognizeThread::launch(page, &context,
                            [&](QList<OcrTextLine>, QString, text_table::Table, OcrResult) { delivered = true; });
    std::thread([page] {
        OCRManager::recognize(page, nullptr);
        caller_done = true;
    }).detach();
    if (!QTest::qWaitFor([] { return OCRManager::instance().is_busy(); }, 20000))
        abandon_ocr_exit_child(4);
    wait_for_recognition_threads(wait_ms);
    std::exit(delivered ? 5 : 0); // cancelled: nothing may be delivered
}

} // namespace

TEST(OcrExit, LeavesCleanlyWhenTheWaitGivesUp)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exit_while_recognising(0), ::testing::ExitedWithCode(0), "");
}

TEST(OcrExit, LeavesCleanlyAfterWaitingForTheThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exit_while_recognising(3000), ::testing::ExitedWithCode(0), "");
}
