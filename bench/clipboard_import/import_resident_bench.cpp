// The resident's memory over an import the way the user makes one: the program started in a
// sandbox of its own, its history opened with the hotkey, the management dialog opened from it,
// Import from CSV clicked and the backup's path typed into the file dialog; the resident's
// resident set (VmRSS of /proc/<pid>/status) read before, every 50 ms during (and its VmHWM,
// reset at the start), at the import's end and a minute after, beside the file's size.
//   import_resident_bench [rows...]   (250 000, 1 000 000 and 2 000 000 unless told)
// Needs the test desktop and VELQA_BINARY_DIR (run.sh --resident sets both).
#include "bench/clipboard_import/resident_bench.h"
#include "tests/app/resident_walk.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<long long> g_sizes;

constexpr int kSettleMs = 60000;
constexpr int kSampleMs = 50;

// A field of /proc/<pid>/status in MB; -1 when it cannot be read.
double status_mb(qint64 pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0) {
            std::istringstream value(line.substr(std::string(field).size() + 1));
            double kilobytes = -1;
            value >> kilobytes;
            return kilobytes / 1024.0;
        }
    }
    return -1;
}

class ImportResident : public velqa::test::ResidentWalk {
  public:
    void measure(long long rows)
    {
        const QString csv = sandbox.path() + QStringLiteral("/backup.csv");
        const double file_mb = double(velqa::bench::write_backup_file(csv, rows)) / (1024.0 * 1024.0);
        ASSERT_NO_FATAL_FAILURE(start_resident());
        ASSERT_NO_FATAL_FAILURE(open_csv_page());
        const qint64 resident_pid = pid();
        // The start-up's own peak is not the import's.
        std::ofstream("/proc/" + std::to_string(resident_pid) + "/clear_refs") << "5";
        const double before = status_mb(resident_pid, "VmRSS:");
        const qsizetype ends =
            log_text().count(QStringLiteral("CSV import done")) + log_text().count(QStringLiteral("CSV import failed"));
        ASSERT_NO_FATAL_FAILURE(click_control(QStringLiteral("push button"), QStringLiteral("Import from CSV")));
        ASSERT_NO_FATAL_FAILURE(choose_file(QStringLiteral("Import from CSV"), csv));
        double peak = before;
        QElapsedTimer clock;
        clock.start();
        bool ended = false;
        for (int look = 0; clock.elapsed() < 3600000; ++look) {
            peak = std::max(peak, status_mb(resident_pid, "VmRSS:"));
            if (look % 20 == 0 && log_text().count(QStringLiteral("CSV import done")) +
                                          log_text().count(QStringLiteral("CSV import failed")) >
                                      ends) {
                ended = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kSampleMs));
        }
        const double seconds = clock.elapsed() / 1000.0;
        const double at_end = status_mb(resident_pid, "VmRSS:");
        const double high_water = status_mb(resident_pid, "VmHWM:");
        std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
        const double after = status_mb(resident_pid, "VmRSS:");
        const bool done = log_text().contains(QStringLiteral("CSV import done: %1 added").arg(rows));
        std::printf("%9lld | %7.0f | %6.0f | %9.0f %6.0f | %6.0f | %12.0f | %6.0f s%s\n", rows, file_mb, before, peak,
                    high_water, at_end, after, seconds,
                    !ended ? "  (no end seen)"
                    : done ? ""
                           : "  (not every row added: see the log)");
        std::fflush(stdout);
    }
};

TEST(ImportResidentBench, ResidentSetOverTheImport)
{
    std::printf("%9s | %7s | %6s | %9s %6s | %6s | %12s | %8s\n", "rows", "file MB", "before", "at most", "VmHWM",
                "at end", "a minute on", "import");
    for (const long long rows : g_sizes) {
        ImportResident walk;
        walk.measure(rows);
    }
}

} // namespace

int main(int argc, char** argv)
{
    return velqa::bench::run_over_row_counts(argc, argv, g_sizes, {250000, 1000000, 2000000});
}
