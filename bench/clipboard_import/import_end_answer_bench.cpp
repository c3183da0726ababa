// The resident's answer to the window manager at the end of an import the way the user makes one:
// the program started in a sandbox of its own, its history opened with the hotkey, the management
// dialog opened from it, Import from CSV clicked and the backup's path typed into the file dialog.
// A _NET_WM_PING goes to the management dialog one after another from before the import to 5 s past
// its end (its log line); the longest answer in the 5 s either side of the end, beside the floor:
// the same window's answers over 5 s with no import.
//   import_end_answer_bench [rows...]   (1 000 000 and 4 000 000 unless told)
// Needs the test desktop and VELQA_BINARY_DIR (run.sh --end gives both).
#include "bench/clipboard_import/resident_bench.h"
#include "tests/app/ping_probe.h"
#include "tests/app/resident_walk.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

std::vector<long long> g_sizes;

constexpr int kPingLimitMs = 120000;
constexpr qint64 kAroundEndMs = 5000;
constexpr qint64 kFloorMs = 5000;

struct Answer {
    qint64 sent_ms;
    double ms;
};

double longest(const std::vector<Answer>& answers, qint64 from_ms, qint64 to_ms)
{
    double most = 0;
    for (const Answer& a : answers)
        if (a.sent_ms >= from_ms && a.sent_ms <= to_ms)
            most = std::max(most, a.ms);
    return most;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class ImportEndAnswer : public velqa::test::ResidentWalk {
  public:
    void measure(long long rows)
    {
        const QString csv = sandbox.path() + QStringLiteral("/backup.csv");
        ASSERT_GT(velqa::bench::write_backup_file(csv, rows), 0);
        ASSERT_NO_FATAL_FAILURE(start_resident());
        ASSERT_NO_FATAL_FAILURE(open_csv_page());
        velqa::test::PingProbe probe;
        ASSERT_TRUE(probe.ok());
        const xcb_window_t dialog =
            velqa::test::window_to_ping(driver.connection(), pid(), QStringLiteral("Clipboard Management"));
        ASSERT_NE(dialog, 0u);

        QElapsedTimer clock;
        clock.start();
        std::vector<double> floor;
        while (clock.elapsed() < kFloorMs) {
            const std::optional<double> ms = probe.answer_ms(dialog, kPingLimitMs);
            ASSERT_TRUE(ms.has_value());
            floor.push_back(*ms);
        }
        const double floor_most = *std::max_element(floor.begin(), floor.end());

        const auto ends = [&] { return log_text().count(QStringLiteral("CSV import done")); };
        const qsizetype ends_before = ends();
        ASSERT_NO_FATAL_FAILURE(click_control(QStringLiteral("push button"), QStringLiteral("Import from CSV")));
        ASSERT_NO_FATAL_FAILURE(choose_file(QStringLiteral("Import from CSV"), csv));
        clock.restart();
        std::vector<Answer> answers;
        qint64 end_ms = -1;
        QElapsedTimer last_look;
        last_look.start();
        while (clock.elapsed() < 3600000 && (end_ms < 0 || clock.elapsed() < end_ms + kAroundEndMs)) {
            const qint64 sent = clock.elapsed();
            const std::optional<double> ms = probe.answer_ms(dialog, kPingLimitMs);
            ASSERT_TRUE(ms.has_value()) << "no answer within " << kPingLimitMs << " ms";
            answers.push_back({sent, *ms});
            // The log grows with the import: a look every 200 ms is enough to place the end.
            if (end_ms < 0 && last_look.elapsed() > 200) {
                last_look.restart();
                if (ends() > ends_before)
                    end_ms = clock.elapsed();
            }
        }
        ASSERT_GE(end_ms, 0) << "no end of the import seen";
        std::printf("%9lld | %7.2f %7.2f | %9.1f | %8.1f | %7.0f s\n", rows, median(floor), floor_most,
                    longest(answers, end_ms - kAroundEndMs, end_ms + kAroundEndMs), longest(answers, 0, end_ms),
                    double(end_ms) / 1000.0);
        std::fflush(stdout);
    }
};

TEST(ImportEndAnswerBench, TheAnswerAtTheImportsEnd)
{
    std::printf("%9s | %15s | %9s | %8s | %9s\n", "rows", "floor med/most", "at end", "during", "import");
    for (const long long rows : g_sizes) {
        ImportEndAnswer walk;
        walk.measure(rows);
    }
}

} // namespace

int main(int argc, char** argv)
{
    return velqa::bench::run_over_row_counts(argc, argv, g_sizes, {1000000, 4000000});
}
