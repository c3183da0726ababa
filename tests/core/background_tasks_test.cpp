#include "core/background_tasks.h"
#include "tests/support/wait_until.h"

#include "core/environment.h"
#include "core/global_constants.h"
#include "platform/base/thread_names.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <unistd.h>

namespace velqa {
namespace {

using test::wait_until;

// A gate a task waits at until the test opens it (bounded, so a fault cannot hang the run).
class Gate {
  public:
    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }
    bool wait()
    {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

// Counts the queued calls that reach the application object.
class QueuedCallCounter : public QObject {
  public:
    QueuedCallCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~QueuedCallCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (target == QCoreApplication::instance() && event->type() == QEvent::MetaCall)
            ++count;
        return false;
    }
    int count = 0;
};

// Starts a task that runs until the gate opens.
void start_held_task(Gate& gate, const QString& name = QStringLiteral("Held"))
{
    run_background_task([&gate] { gate.wait(); }, name);
}

TEST(BackgroundTasks, UpdatePreparationAndTasksExcludeEachOther)
{
    ASSERT_TRUE(wait_for_background_tasks(10.0));
    Gate gate;
    start_held_task(gate);
    EXPECT_TRUE(background_tasks_running());
    EXPECT_FALSE(begin_update_preparation()) << "a running task must block the update";
    gate.open();
    ASSERT_TRUE(wait_for_background_tasks(10.0));

    ASSERT_TRUE(begin_update_preparation());
    try {
        run_background_task([] {}, QStringLiteral("SaveImage"));
        ADD_FAILURE() << "a task was admitted while an update is being prepared";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Application is preparing to update");
    }
    EXPECT_FALSE(background_tasks_running());
    EXPECT_TRUE(begin_update_preparation());
    end_update_preparation(); // one end clears any number of begins

    std::atomic<bool> ran{false};
    run_background_task([&ran] { ran = true; }, QStringLiteral("SaveImage"));
    EXPECT_TRUE(wait_for_background_tasks(10.0));
    EXPECT_TRUE(ran);
}

TEST(BackgroundTasks, TaskThreadCarriesItsNameAndEmptyNameLeavesItAlone)
{
    const QString inherited = platform::current_thread_name();
    struct Case {
        QString name;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("ClipboardWrite"), QStringLiteral("ClipboardWrite")},
        {QStringLiteral("ClipboardDeliverSave"), QStringLiteral("ClipboardDelive")},
        {QString(), inherited},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QString seen;
        run_background_task([&seen] { seen = platform::current_thread_name(); }, c.name);
        ASSERT_TRUE(wait_for_background_tasks(10.0));
        EXPECT_EQ(seen, c.expected);
    }
}

TEST(BackgroundTasks, ThrowingTaskIsReportedAndStillCounted)
{
    test::Sandbox sandbox;
    const QString language = current_language_code();
    set_current_language_code(QStringLiteral("en"));
    run_background_task([] { throw std::runtime_error("上传失败"); }, QStringLiteral("CloudUpload"));
    EXPECT_TRUE(wait_for_background_tasks(10.0));
    EXPECT_FALSE(background_tasks_running());
    QFile crash_log(QDir(default_log_dir()).filePath(CRASH_LOG_FILE_NAME));
    ASSERT_TRUE(crash_log.open(QIODevice::ReadOnly));
    // The heading in the log's language.
    EXPECT_TRUE(QString::fromUtf8(crash_log.readAll())
                    .contains(QStringLiteral("Unhandled exception (worker thread: CloudUpload)\n上传失败\n")));
    set_current_language_code(language);
}

TEST(BackgroundTasks, WaitAnswersAtOnceOrWhenTheLastTaskEnds)
{
    ASSERT_TRUE(wait_for_background_tasks(10.0));
    EXPECT_TRUE(wait_for_background_tasks(0));
    EXPECT_TRUE(wait_for_background_tasks(-1));

    Gate gate;
    start_held_task(gate);
    EXPECT_FALSE(wait_for_background_tasks(0));
    EXPECT_FALSE(wait_for_background_tasks(std::numeric_limits<double>::quiet_NaN()));
    gate.open();
    // Far longer than the task needs: true means the wait ended with the task, not the time-out.
    EXPECT_TRUE(wait_for_background_tasks(1e12));
}

TEST(BackgroundTasks, TwoTasksRunAtTheSameTime)
{
    Gate first_started;
    Gate second_started;
    std::atomic<bool> both{false};
    run_background_task(
        [&] {
            first_started.open();
            both = second_started.wait();
        },
        QStringLiteral("A"));
    run_background_task(
        [&] {
            second_started.open();
            first_started.wait();
        },
        QStringLiteral("B"));
    ASSERT_TRUE(wait_for_background_tasks(20.0));
    EXPECT_TRUE(both);
}

TEST(BackgroundTasks, HoldOnEventLoopIsReleasedOnGuiThreadAfterTheTask)
{
    ASSERT_TRUE(wait_for_background_tasks(10.0));
    QCoreApplication::sendPostedEvents(); // the releases of earlier tests
    QueuedCallCounter counter;
    run_background_task([] {}, QStringLiteral("OcrIdleRelease"));
    ASSERT_TRUE(wait_for_background_tasks(10.0));
    EXPECT_TRUE(wait_until([&counter] { return counter.count == 1; }));
}

TEST(BackgroundTasks, ApplicationQuitsByItselfOnlyOnceTheTaskIsDone)
{
    ASSERT_TRUE(wait_for_background_tasks(10.0));
    QCoreApplication::sendPostedEvents();
    Gate gate;
    std::atomic<bool> task_done{false};
    run_background_task(
        [&] {
            gate.wait();
            task_done = true;
        },
        QStringLiteral("SaveImage"));
    bool fallback = false;
    QTimer::singleShot(0, [&gate] { gate.open(); });
    QTimer bound; // stops with the test, whichever way exec() ends
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [&fallback] {
        fallback = true;
        QCoreApplication::quit();
    });
    bound.start(10000);
    // The task's hold on the event loop is its last one: releasing it ends exec().
    QCoreApplication::exec();
    EXPECT_FALSE(fallback) << "the task's release never reached the application";
    EXPECT_TRUE(task_done);
}

using BackgroundTasksDeathTest = ::testing::Test;

// Once the exit path has stopped posting, a task that ends posts nothing to the application
// object (which is about to go). Run in a child: the stop is for the rest of the process.
TEST(BackgroundTasksDeathTest, AfterStopNothingIsPosted)
{
    EXPECT_EXIT(
        {
            QCoreApplication::sendPostedEvents();
            QueuedCallCounter counter;
            Gate gate;
            start_held_task(gate);
            stop_posting_background_results();
            gate.open();
            bool ok = wait_for_background_tasks(10.0);
            Gate late;
            late.open();
            start_held_task(late); // still admitted and run after the stop, without a hold
            ok = wait_for_background_tasks(10.0) && ok;
            ok = !post_to_application([] {}) && ok;
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
            _exit(ok && counter.count == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace velqa
