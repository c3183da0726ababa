// A start ended by the session at any moment of its first two seconds, as a logout or an
// impatient Ctrl+C ends it: every start ends in order, each in a sandbox of its own that moves
// where it writes and nothing of what it runs (its notification identity, its start at sign-in,
// the machine store and the migration all run). A request caught by the program ends it with 0
// and its last log line; one that came before the handler exists gets the system's default end.
// No start leaves a crash report. The moments are drawn from a seed, printed, and a failing round
// is run again with VELQA_TEST_SEED set to it. Starts run a few side by side, each its own sandbox.
#include "settings/tool_settings_manager.h"
#include "tests/app/program_run.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <random>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace velqa {
namespace {

constexpr int kStartsSideBySide = 5;
constexpr int kSignalWindowMs = 2000;
// The orderly end's waits are bounded (three seconds each at most); a loaded machine gets room.
constexpr int kEndMs = 30000;

// Whether the process has its handler of signal in place.
bool catches(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1U;
    return false;
}

unsigned seed_of_the_run()
{
    bool given = false;
    const unsigned seed = qEnvironmentVariable("VELQA_TEST_SEED").toUInt(&given);
    return given ? seed : unsigned(std::random_device{}());
}

struct Start {
    int signal = SIGTERM;
    int delay_ms = 0;
    bool first_start = false;
    std::unique_ptr<QTemporaryDir> sandbox;
    std::unique_ptr<test::ProgramRun> run;
    bool caught = false;
};

using test::crash_reports;

// A sandbox that has seen a start before (unless first is set), marked as the program marks it.
std::unique_ptr<QTemporaryDir> make_sandbox(bool first)
{
    auto dir = std::make_unique<QTemporaryDir>();
    if (!first) {
        const QByteArray previous = qgetenv("VELQA_TEST_SANDBOX");
        qputenv("VELQA_TEST_SANDBOX", dir->path().toUtf8());
        open_machine_store()->setValue(QStringLiteral("app/has_run_before"), true);
        qputenv("VELQA_TEST_SANDBOX", previous);
    }
    return dir;
}

void expect_ended_in_order(Start& start)
{
    const int code = start.run->finish(kEndMs);
    const QProcess& process = start.run->process;
    const QString output = QString::fromUtf8(start.run->process.readAll());
    const QString log = test::sandbox_log_text(start.sandbox->path());
    const QString signal_name = start.signal == SIGTERM ? QStringLiteral("SIGTERM") : QStringLiteral("SIGINT");
    SCOPED_TRACE(QStringLiteral("%1 after %2 ms, %3, handler %4")
                     .arg(signal_name)
                     .arg(start.delay_ms)
                     .arg(start.first_start ? QStringLiteral("first start") : QStringLiteral("later start"))
                     .arg(start.caught ? QStringLiteral("in place") : QStringLiteral("not yet"))
                     .toStdString());
    ASSERT_NE(process.state(), QProcess::Running) << "still up after the request\n" << log.toStdString();
    EXPECT_TRUE(crash_reports(start.sandbox->path()).isEmpty())
        << crash_reports(start.sandbox->path()).toStdString() << output.toStdString();
    const bool default_end = process.exitStatus() == QProcess::CrashExit && process.exitCode() == start.signal;
    if (start.caught || !default_end) {
        // Caught: the running program's end, its last line written whole.
        EXPECT_EQ(code, 0) << output.toStdString() << log.toStdString();
        EXPECT_EQ(log.count(QStringLiteral("Received %1, closing in order").arg(signal_name)), 1) << log.toStdString();
        EXPECT_EQ(log.count(QStringLiteral("Program exited normally")), 1) << log.toStdString();
        // Whole: the logger's own last line closes it, after the end's.
        EXPECT_TRUE(log.endsWith(QStringLiteral("[Logger] Logging system shut down\n"))) << log.toStdString();
        EXPECT_LT(log.lastIndexOf(QStringLiteral("Program exited normally")),
                  log.lastIndexOf(QStringLiteral("Logging system shut down")));
    }
}

TEST(EarlyEndProcess, ASignalAtAnyMomentOfTheFirstTwoSecondsEndsTheStartInOrder)
{
    const unsigned seed = seed_of_the_run();
    std::printf("early end: VELQA_TEST_SEED=%u\n", seed);
    std::fflush(stdout);
    std::mt19937 draw(seed);
    std::uniform_int_distribution<int> moment(0, kSignalWindowMs - 1);
    std::vector<Start> starts(26);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        starts[i].signal = i < 20 ? SIGTERM : SIGINT;
        starts[i].delay_ms = moment(draw);
        starts[i].first_start = i % 4 == 3;
    }
    for (std::size_t batch = 0; batch < starts.size(); batch += kStartsSideBySide) {
        const std::size_t end = std::min(starts.size(), batch + kStartsSideBySide);
        const auto began = std::chrono::steady_clock::now();
        for (std::size_t i = batch; i < end; ++i) {
            starts[i].sandbox = make_sandbox(starts[i].first_start);
            starts[i].run =
                std::make_unique<test::ProgramRun>(QStringList{}, QProcess::MergedChannels, starts[i].sandbox->path());
            ASSERT_EQ(starts[i].run->process.state(), QProcess::Running);
        }
        // Each signal at its moment, counted from when the batch was started. Sleeping until it is
        // the stimulus's own timing, not a wait for the program: what it does is waited for below.
        std::vector<std::size_t> order;
        for (std::size_t i = batch; i < end; ++i)
            order.push_back(i);
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return starts[a].delay_ms < starts[b].delay_ms; });
        for (const std::size_t i : order) {
            std::this_thread::sleep_until(began + std::chrono::milliseconds(starts[i].delay_ms));
            const qint64 pid = starts[i].run->process.processId();
            starts[i].caught = catches(pid, starts[i].signal);
            ASSERT_EQ(::kill(pid_t(pid), starts[i].signal), 0);
        }
        for (std::size_t i = batch; i < end; ++i) {
            ASSERT_NO_FATAL_FAILURE(expect_ended_in_order(starts[i]));
            starts[i].run.reset();
            starts[i].sandbox.reset();
        }
    }
}

} // namespace
} // namespace velqa
