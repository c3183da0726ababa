// The end of a large import in the running program, seen as the window manager sees it: the
// management dialog opened from the history with its hotkey, a CSV file of a million rows imported
// from it, and a _NET_WM_PING sent to the dialog one after another until the import's success is
// shown. The program answers every ping around the import's end within a generous multiple of its
// own answer with no import.
#include "tests/app/ping_probe.h"
#include "tests/app/resident_walk.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace velqa {
namespace {

using test::kWalkStepMs;
using test::wait_until;

constexpr int kRows = 1'000'000;
constexpr int kPingLimitMs = 60000;
constexpr qint64 kIdleMs = 5000;
// What the window manager could tell from a program at rest: the answer at the end may take this
// many times the longest answer with no import.
constexpr double kMultiple = 10;

class ImportEndAnswerProcess : public ::testing::Test, public test::ResidentWalk {};

TEST_F(ImportEndAnswerProcess, TheProgramAnswersAtTheImportsEnd)
{
    ASSERT_TRUE(driver.ok());
    ASSERT_NO_FATAL_FAILURE(start_resident());
    ASSERT_NO_FATAL_FAILURE(open_csv_page());
    test::PingProbe probe;
    ASSERT_TRUE(probe.ok());
    const xcb_window_t dialog =
        test::window_to_ping(driver.connection(), pid(), QStringLiteral("Clipboard Management"));
    ASSERT_NE(dialog, 0u);

    double idle = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kIdleMs) {
        const std::optional<double> ms = probe.answer_ms(dialog, kPingLimitMs);
        ASSERT_TRUE(ms.has_value()) << "no answer with no import";
        idle = std::max(idle, *ms);
    }

    // The pings go on a thread of their own, every few milliseconds, while this one looks for the
    // import's end: a look through the accessibility bus waits on the program too.
    struct Answer {
        qint64 sent_ms;
        double ms;
    };
    std::mutex lock;
    std::condition_variable stop_asked;
    bool stop = false;
    bool lost = false;
    std::vector<Answer> answers;
    QElapsedTimer since_start;
    since_start.start();
    std::thread pinger([&] {
        test::PingProbe own_probe;
        std::unique_lock<std::mutex> held(lock);
        while (!stop) {
            held.unlock();
            const qint64 sent = since_start.elapsed();
            const std::optional<double> ms = own_probe.ok() ? own_probe.answer_ms(dialog, kPingLimitMs) : std::nullopt;
            held.lock();
            if (!ms) {
                lost = true;
                return;
            }
            answers.push_back({sent, *ms});
            stop_asked.wait_for(held, std::chrono::milliseconds(5), [&] { return stop; });
        }
    });
    const auto stop_pinging = [&] {
        {
            const std::lock_guard<std::mutex> held(lock);
            stop = true;
        }
        stop_asked.notify_all();
        pinger.join();
    };

    const qsizetype ends = log_text().count(QStringLiteral("CSV import done"));
    start_import(kRows);
    // What runs on the GUI thread at the end runs between the end's log line and the success
    // shown; the line is seen a look after it was written.
    const bool ended = !HasFatalFailure() &&
                       wait_until([&] { return log_text().count(QStringLiteral("CSV import done")) > ends; }, 600000);
    const qint64 end_seen = since_start.elapsed();
    const bool told =
        ended && wait_until([&] { return bool(test::shown_control(pid(), {}, QStringLiteral("Import Successful"))); },
                            kWalkStepMs);
    const qint64 told_seen = since_start.elapsed();
    stop_pinging();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ended) << log_text().right(4000).toStdString();
    EXPECT_TRUE(told) << "the import's success is not shown";
    EXPECT_FALSE(lost) << "a ping had no answer within " << kPingLimitMs << " ms";
    double at_end = 0;
    for (const Answer& answer : answers)
        if (answer.sent_ms >= end_seen - 1000 && answer.sent_ms <= told_seen)
            at_end = std::max(at_end, answer.ms);
    ASSERT_TRUE(log_text().contains(QStringLiteral("CSV import done: %1 added").arg(kRows)))
        << log_text().right(4000).toStdString();
    EXPECT_LE(at_end, kMultiple * idle) << "the longest answer at the end " << at_end << " ms, with no import " << idle
                                        << " ms";
}

} // namespace
} // namespace velqa
