// The recognition thread with a scripted service: the status words, delivery to a living
// context only, cancellation, and the exit wait.
#include "recognition/recognize_thread.h"
#include "tests/recognition/ocr_grid.h"

#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <tuple>

using namespace velqa;

namespace recognize_thread_test {

// Drives RecognizeThread with scripted services instead of a real engine and checks what reaches
// the context object. A service is installed as a static setting, a thread is launched with a
// context and a callback, and the test spins its event loop until a QPointer shows that the thread
// has been deleted. Deletion is the end mark throughout, because a delivery would have come before
// it. Tests that need exact timing park the service on a condition variable or on the cancel flag,
// then cancel, delete the context or release the service in a fixed order.
struct Delivery {
    int calls = 0;
    QList<OcrTextLine> lines;
    QString status;
    text_table::Table table;
    OcrResult result;
};

// The polygon is a box 50 wide and 10 high, its corners running from the top left through the top
// right. Only the vertical place varies, so `top` alone decides the reading order: 30 gives a line
// from y 30 to 40, below one at 0.
OcrLine line(const QString& text, double top)
{
    OcrLine l;
    l.text = text;
    l.polygon = {QPointF(0, top), QPointF(50, top), QPointF(50, top + 10), QPointF(0, top + 10)};
    return l;
}

using test::cell_line;
using test::grid_of;

class RecognizeThreadTest : public ::testing::Test {
  protected:
    // The service is static and outlives a test, while several tests install lambdas that refer to
    // their own locals. Clearing it here keeps a later launch from calling into a finished test.
    void TearDown() override { RecognizeThread::set_service({}); }

    // Runs one thread to its deletion and returns what reached the context.
    Delivery run(const RecognizeThread::Service& service, const QImage& image = QImage(8, 8, QImage::Format_RGB888))
    {
        // The service must be in place before the launch.
        RecognizeThread::set_service(service);
        Delivery d;
        QObject context;
        // The thread deletes itself, so it is held by a QPointer, which turns null at that moment
        // instead of dangling.
        QPointer<RecognizeThread> thread = RecognizeThread::launch(
            image, &context, [&d](QList<OcrTextLine> lines, QString status, text_table::Table table, OcrResult result) {
                ++d.calls;
                d.lines = lines;
                d.status = status;
                d.result = result;
                d.table = table;
            });
        // qWaitFor handles events while it waits. A plain blocking wait would leave the queued
        // delivery and the deletion undone, and `d` would come back empty.
        EXPECT_TRUE(QTest::qWaitFor([&] { return thread.isNull(); }, 10000));
        return d;
    }
};

// The recognizer stays null because no engine is available; the status word has to come from the
// third function alone.
RecognizeThread::Service unavailable(const QString& ppocr)
{
    return {[] { return false; }, nullptr, [ppocr] { return ppocr; }};
}

// The result is captured by value, so the service owns a copy that stays valid on the worker
// thread after the caller's temporary is gone.
RecognizeThread::Service answering(OcrResult result)
{
    return {[] { return true; }, [result](const QImage&, const std::atomic<bool>*) { return result; }, nullptr};
}

TEST_F(RecognizeThreadTest, UnavailableEnginesAreNamedByThePpocrStatus)
{
    struct Case {
        QString ppocr;
        QString status;
    };
    // The words are matched exactly, case included: "Missing_Models" is treated like an unknown
    // word and gives "unavailable", not "no_model". Even "available" gives "unavailable" here,
    // since the engine check said no.
    for (const Case& c : {Case{"missing_models", "no_model"}, Case{"missing_engine", "no_runtime"},
                          Case{"available", "unavailable"}, Case{"Missing_Models", "unavailable"}}) {
        SCOPED_TRACE(c.ppocr.toStdString());
        const Delivery d = run(unavailable(c.ppocr));
        EXPECT_EQ(d.calls, 1);
        EXPECT_EQ(d.status, c.status);
        EXPECT_TRUE(d.lines.isEmpty());
        // The result code stays OK although nothing was recognized, so the trouble can be told
        // from the status word only.
        EXPECT_EQ(d.result.code, OcrResult::CODE_OK);
        EXPECT_TRUE(d.result.message.isEmpty());
    }
}

TEST_F(RecognizeThreadTest, ResultsBecomeRowsAndStatusWords)
{
    // The lines go in bottom first, so finding "first" at index 0 shows that the rows are sorted
    // by position and not kept in the order given.
    const Delivery text = run(answering(OcrResult::success({line("second", 30), line("first", 0)}, 0.5)));
    EXPECT_EQ(text.status, QString());
    ASSERT_EQ(text.lines.size(), 2);
    EXPECT_EQ(text.lines[0].text, "first");
    EXPECT_EQ(text.result.lines.size(), 2);
    EXPECT_DOUBLE_EQ(text.result.elapsed_seconds, 0.5);

    // A successful result whose only line is empty counts as no text.
    const Delivery empty = run(answering(OcrResult::success({line("", 0)}, 0.5)));
    EXPECT_EQ(empty.status, "no_text");

    OcrResult failed;
    failed.code = OcrResult::CODE_FAILED;
    failed.message = "broken";
    failed.error_code = "model_broken";
    // A line is put into the failed result on purpose, to show that a failure drops its lines.
    failed.lines = {line("ignored", 0)};
    const Delivery broken = run(answering(failed));
    EXPECT_EQ(broken.status, "model_broken");
    EXPECT_TRUE(broken.lines.isEmpty());
    EXPECT_EQ(broken.result.code, OcrResult::CODE_OK); // the prepared result, not the failure

    // Without an error code the status falls back to the plain word "failed"; the message "broken"
    // is not used for it.
    failed.error_code.clear();
    EXPECT_EQ(run(answering(failed)).status, "failed");
}

TEST_F(RecognizeThreadTest, ATableComesBesideTheLinesOnlyWhenItReadsAsOne)
{
    QImage page(640, 240, QImage::Format_RGB32);
    page.fill(Qt::white);
    struct Case {
        const char* name;
        QList<QStringList> rows;
        int table_rows;
        int table_cols;
    };
    // A table needs at least two rows and two columns in these cases: three by three is delivered
    // as such, while a single column or a single row leaves the table at 0 by 0. The lines arrive
    // either way.
    for (const Case& c :
         {Case{"grid", {{"Name", "Count", "Price"}, {"apple", "12", "3.50"}, {"pear", "7", "2.10"}}, 3, 3},
          Case{"one column", {{"first"}, {"second"}, {"third"}}, 0, 0}, Case{"one row", {{"a", "b", "c"}}, 0, 0}}) {
        SCOPED_TRACE(c.name);
        const Delivery d = run(answering(OcrResult::success(grid_of(c.rows), 0.5)), page);
        EXPECT_EQ(d.calls, 1);
        EXPECT_EQ(d.status, QString());
        EXPECT_EQ(d.table.rows, c.table_rows);
        EXPECT_EQ(d.table.cols, c.table_cols);
        EXPECT_FALSE(d.lines.isEmpty());
        EXPECT_EQ(d.result.lines.size(), grid_of(c.rows).size());
    }
    // Two cells side by side but without text must yield neither a table nor lines.
    const Delivery blank =
        run(answering(OcrResult::success({cell_line("", 40, 40), cell_line("", 240, 40)}, 0.5)), page);
    EXPECT_EQ(blank.status, "no_text");
    EXPECT_EQ(blank.table.rows, 0);
}

TEST_F(RecognizeThreadTest, AnExceptionStillDeliversTheFailure)
{
    // The exception is thrown on the worker thread, where leaving run() would end the process. It
    // has to be turned into one ordinary delivery with the status "failed".
    const Delivery d =
        run({[] { return true; },
             [](const QImage&, const std::atomic<bool>*) -> OcrResult { throw std::runtime_error("engine exploded"); },
             nullptr});
    EXPECT_EQ(d.calls, 1);
    EXPECT_EQ(d.status, "failed");
}

TEST_F(RecognizeThreadTest, CancelledOrOrphanedThreadsDeliverNothingButEnd)
{
    std::mutex mutex;
    std::condition_variable cv;
    bool started = false, go = false;
    RecognizeThread::set_service({[] { return true; },
                                  [&](const QImage&, const std::atomic<bool>*) {
                                      std::unique_lock lock(mutex);
                                      // Set under the mutex, which the wait below gives up while
                                      // it sleeps, so the test can read the flag and later set
                                      // `go`.
                                      started = true;
                                      cv.notify_all();
                                      cv.wait(lock, [&] { return go; });
                                      // The service ignores the cancel flag and succeeds, so only
                                      // the cancel or the dead context can keep this result from
                                      // being delivered.
                                      return OcrResult::success({line("late", 0)}, 0.1);
                                  },
                                  nullptr});
    int calls = 0;
    QObject context;
    auto count = [&calls](QList<OcrTextLine>, QString, text_table::Table, OcrResult) { ++calls; };
    QPointer<RecognizeThread> cancelled = RecognizeThread::launch(QImage(), &context, count);
    // Allocated by hand because the test has to destroy it at a chosen moment, while its thread is
    // still alive.
    auto* orphan_context = new QObject;
    QPointer<RecognizeThread> orphaned = RecognizeThread::launch(QImage(), orphan_context, count);
    {
        std::unique_lock lock(mutex);
        // Both threads share this flag, so the wait ends as soon as either one is inside the
        // service; the other may not have got there yet.
        cv.wait(lock, [&] { return started; });
    }
    // The cancel and the deletion come before `go` is set, so no thread can finish its recognition
    // ahead of them.
    cancelled->cancel();
    delete orphan_context;
    {
        std::lock_guard lock(mutex);
        // Changed under the mutex so that a worker which has just tested `go` and is about to
        // sleep cannot miss the notification.
        go = true;
    }
    cv.notify_all();
    // Deletion follows the delivery that would have come: once both are gone, nothing came.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cancelled.isNull() && orphaned.isNull(); }, 10000));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(RecognizeThread::live_threads().isEmpty());
}

// The result is on its way (sent, not yet delivered) when the user cancels: it is not delivered.
TEST_F(RecognizeThreadTest, AResultSentBeforeTheCancelIsNotDeliveredAfterIt)
{
    RecognizeThread::set_service(
        {[] { return true; },
         [](const QImage&, const std::atomic<bool>*) { return OcrResult::success({line("sent", 0)}, 0.1); }, nullptr});
    int calls = 0;
    QObject context;
    QPointer<RecognizeThread> thread =
        RecognizeThread::launch(QImage(8, 8, QImage::Format_RGB888), &context,
                                [&calls](QList<OcrTextLine>, QString, text_table::Table, OcrResult) { ++calls; });
    // The run ends, its result queued to this thread, which has not taken its events since.
    ASSERT_TRUE(thread->wait(10000));
    // The service has already returned, so the cancel cannot stop the recognition any more; the
    // result has to be dropped at the time of delivery.
    thread->cancel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return thread.isNull(); }, 10000));
    EXPECT_EQ(calls, 0);
}

TEST_F(RecognizeThreadTest, ProgressReachesTheContextInOrderAndStopsWithTheCancel)
{
    // The service tells two steps, waits for the test to see them, and goes on telling until it
    // is cancelled: what it tells after the cancel never arrives, nor does its result.
    std::mutex mutex;
    std::condition_variable cv;
    bool seen = false;
    RecognizeThread::Service service;
    service.engine_available = [] { return true; };
    service.recognize_reporting = [&](const QImage&, const std::atomic<bool>* cancel, const OcrProgress& progress) {
        progress(OcrStage::finding_text, 2, 2);
        progress(OcrStage::reading_lines, 3, 10);
        {
            std::unique_lock lock(mutex);
            cv.wait(lock, [&] { return seen; });
        }
        // Spins until the cancel is visible, which guarantees that the progress call below comes
        // after it.
        while (!cancel->load())
            QThread::yieldCurrentThread();
        progress(OcrStage::reading_lines, 4, 10);
        return OcrResult::success({line("late", 0)}, 0.1);
    };
    RecognizeThread::set_service(service);
    QObject context;
    int results = 0;
    QList<std::tuple<OcrStage, qint64, qint64>> told;
    QPointer<RecognizeThread> thread = RecognizeThread::launch(
        QImage(8, 8, QImage::Format_RGB888), &context,
        [&](QList<OcrTextLine>, QString, text_table::Table, OcrResult) { ++results; },
        [&](OcrStage stage, qint64 done, qint64 total) {
            told.append({stage, done, total});
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() == 2; }, 10000));
    const QList<std::tuple<OcrStage, qint64, qint64>> expected{{OcrStage::finding_text, 2, 2},
                                                               {OcrStage::reading_lines, 3, 10}};
    EXPECT_EQ(told, expected);
    // Cancelling before `seen` is set means the flag is already up when the service leaves its
    // wait.
    thread->cancel();
    {
        std::lock_guard lock(mutex);
        seen = true;
    }
    cv.notify_all();
    EXPECT_TRUE(QTest::qWaitFor([&] { return thread.isNull(); }, 10000));
    // The whole list is compared again: a late (reading_lines, 4, 10) would make it three entries
    // long.
    EXPECT_EQ(told, expected);
    EXPECT_EQ(results, 0);
}

TEST_F(RecognizeThreadTest, ExitWaitCancelsAndGivesUpOnAStuckThread)
{
    std::mutex mutex;
    std::condition_variable cv;
    bool release_stuck = false;
    RecognizeThread::set_service({[] { return true; },
                                  [&](const QImage& image, const std::atomic<bool>* cancel) {
                                      // The image width selects the behaviour, so one service can
                                      // play both threads: width 1 gets stuck, width 2 obeys the
                                      // cancel.
                                      if (image.width() == 1) { // the stuck one ignores the flag
                                          std::unique_lock lock(mutex);
                                          cv.wait(lock, [&] { return release_stuck; });
                                          return OcrResult::no_text();
                                      }
                                      while (!cancel->load())
                                          QThread::yieldCurrentThread();
                                      return OcrResult::no_text();
                                  },
                                  nullptr});
    QObject context;
    auto ignore = [](QList<OcrTextLine>, QString, text_table::Table, OcrResult) {};
    QPointer<RecognizeThread> stuck = RecognizeThread::launch(QImage(1, 1, QImage::Format_RGB888), &context, ignore);
    QPointer<RecognizeThread> polite = RecognizeThread::launch(QImage(2, 2, QImage::Format_RGB888), &context, ignore);

    // The argument bounds the wait. The polite thread ends within it, the stuck one does not, and
    // the call must return all the same.
    RecognizeThread::stop_all(50);
    EXPECT_TRUE(stuck->is_cancelled());
    // This holds because `release_stuck` is still false, so the thread cannot have left the
    // service.
    EXPECT_TRUE(stuck->isRunning());
    // The polite thread may be finished or already deleted; both count as ended.
    EXPECT_TRUE(polite->isFinished() || polite.isNull());
    {
        std::lock_guard lock(mutex);
        release_stuck = true;
    }
    cv.notify_all();
    // The service uses the mutex and the flag of this function, so both threads must be gone
    // before it returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stuck.isNull() && polite.isNull(); }, 10000));
}

} // namespace recognize_thread_test
