#include "platform/base/process_identity.h"
#include "platform/base/thread_names.h"
#include "platform/base/thread_priority.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <thread>
#include <unistd.h>

namespace velqa::platform {
namespace {

// 100-ns units since 1601 of a wall-clock moment, to place start times.
std::uint64_t as_start_time(const QDateTime& moment)
{
    return 116444736000000000ULL + static_cast<std::uint64_t>(moment.toMSecsSinceEpoch()) * 10000ULL;
}

class SleepingChild {
  public:
    SleepingChild()
    {
        process.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        started = process.waitForStarted(10000);
    }
    ~SleepingChild()
    {
        process.kill();
        process.waitForFinished(10000);
    }
    QProcess process;
    bool started = false;
};

TEST(ProcessIdentity, RealChildHasStableStartTimeAndItsExecutableName)
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    SleepingChild child;
    ASSERT_TRUE(child.started);
    const auto first = query_process(child.process.processId());
    const auto second = query_process(child.process.processId());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->exe_name, QStringLiteral("sleep"));
    EXPECT_EQ(first->start_time, second->start_time);
    // Within a few seconds of the moment the child was started (the clock-tick and boot-time
    // rounding of the system is far below that).
    const std::int64_t distance = static_cast<std::int64_t>(first->start_time - as_start_time(before));
    EXPECT_LT(std::llabs(distance), 5LL * 10000000LL);
    EXPECT_TRUE(executable_path(child.process.processId()).endsWith(QStringLiteral("/sleep")));
}

TEST(ProcessIdentity, LaterProcessWithTheSameNameHasAnotherStartTime)
{
    // A pid handed to another process never matches a recorded identity: that process started
    // later. Start times have clock-tick resolution, so the second child starts once a few ticks
    // have passed since the first one was running (two processes of one tick share a start time).
    SleepingChild earlier;
    ASSERT_TRUE(earlier.started);
    const auto recorded = query_process(earlier.process.processId());
    ASSERT_TRUE(recorded);
    const long ticks_per_second = ::sysconf(_SC_CLK_TCK);
    ASSERT_GT(ticks_per_second, 0);
    QElapsedTimer since;
    since.start();
    const qint64 three_ticks_ns = 3 * 1000000000LL / ticks_per_second;
    while (since.nsecsElapsed() < three_ticks_ns)
        std::this_thread::yield();

    SleepingChild later;
    ASSERT_TRUE(later.started);
    const auto current = query_process(later.process.processId());
    ASSERT_TRUE(current);
    EXPECT_EQ(current->exe_name, recorded->exe_name);
    EXPECT_GT(current->start_time, recorded->start_time);
}

TEST(ProcessIdentity, NoIdentityForInvalidEndedOrZombieProcesses)
{
    // 0xFFFFFFFF is -1 once cut to a pid: kill(-1) would reach every process of the user.
    for (const std::int64_t pid :
         {std::int64_t{0}, std::int64_t{-1}, std::int64_t{0xFFFFFFFF}, std::int64_t{1} << 40}) {
        SCOPED_TRACE(pid);
        EXPECT_FALSE(query_process(pid));
        EXPECT_FALSE(terminate_process(pid));
    }

    const pid_t zombie = fork();
    if (zombie == 0)
        _exit(0);
    ASSERT_GT(zombie, 0);
    // Until it is reaped it still has an entry, but it is no longer a running process.
    siginfo_t info = {};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(zombie), &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(query_process(zombie));
    ASSERT_EQ(waitpid(zombie, nullptr, 0), zombie);
    EXPECT_FALSE(query_process(zombie));
}

TEST(ProcessIdentity, ReplacedExecutableKeepsItsName)
{
    // An update replaces the program file while the older instance still runs.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("velqa-old"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), copy));
    QProcess child;
    child.start(copy, {QStringLiteral("60")});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(QFile::remove(copy));
    const auto identity = query_process(child.processId());
    child.kill();
    child.waitForFinished(10000);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->exe_name, QStringLiteral("velqa-old"));
}

TEST(ProcessIdentity, UnreadableExecutableStillGivesAnIdentity)
{
    QFile comm(QStringLiteral("/proc/2/comm"));
    if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "kthreadd")
        GTEST_SKIP() << "no kernel thread at pid 2 in this namespace";
    const auto kernel_thread = query_process(2);
    ASSERT_TRUE(kernel_thread);
    EXPECT_TRUE(kernel_thread->exe_name.isEmpty());
}

TEST(ProcessIdentity, TerminateEndsTheProcessAtOnce)
{
    SleepingChild child;
    ASSERT_TRUE(child.started);
    ASSERT_TRUE(terminate_process(child.process.processId()));
    ASSERT_TRUE(child.process.waitForFinished(10000));
    EXPECT_EQ(child.process.exitStatus(), QProcess::CrashExit);
}

TEST(ThreadNames, LongNamesAreCutOnACharacterBoundary)
{
    struct Case {
        QString name;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("TrimWorkingSet"), QStringLiteral("TrimWorkingSet")},
        {QStringLiteral("clipboard-multi-paste"), QStringLiteral("clipboard-multi")},
        {QStringLiteral("剪贴板写入任务"), QStringLiteral("剪贴板写入")},       // 21 bytes → 15
        {QStringLiteral("abcdefghijklmn剪"), QStringLiteral("abcdefghijklmn")}, // 17 bytes → 14
    };
    for (const Case& c : cases) {
        QString seen;
        std::thread([&] {
            set_current_thread_name(c.name);
            seen = current_thread_name();
        }).join();
        EXPECT_EQ(seen, c.expected) << c.name.toStdString();
    }
}

} // namespace
} // namespace velqa::platform

TEST(ThreadPriority, BackgroundThreadsAndTheThreadsTheyStartGiveWay)
{
    if (velqa::platform::current_thread_in_background())
        GTEST_SKIP() << "the tests themselves already run in the background";
    // On threads of their own, so that the test process keeps its share.
    bool before = true, after = false, child = false, again = false;
    std::thread([&] {
        before = velqa::platform::current_thread_in_background();
        velqa::platform::run_current_thread_in_background();
        velqa::platform::run_current_thread_in_background();
        after = velqa::platform::current_thread_in_background();
        std::thread([&] { child = velqa::platform::current_thread_in_background(); }).join();
    }).join();
    std::thread([&] { again = velqa::platform::current_thread_in_background(); }).join();
    EXPECT_FALSE(before);
    EXPECT_TRUE(after);
    EXPECT_TRUE(child);
    EXPECT_FALSE(again); // the caller's other threads are untouched
}
