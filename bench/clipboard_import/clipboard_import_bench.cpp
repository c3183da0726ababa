// The CSV import's rate in rows per second, three roads over the same rows and the same store:
//   floor    a bare INSERT loop of the rows, 2000 a transaction, into the store's table
//   store    the store's own import through its flat interface, no window
//   program  the manage dialog's import of the CSV file (task and progress window), the history
//            window open; with the GUI thread's processor time over the import
// for 100 000 and 1 000 000 rows (or the sizes given), untitled and titled, into an empty store and
// into a history of 200 000 items, with the write-ahead log and as a single file.
//   clipboard_import_bench [--roads floor,store,program] [--modes log,single] [--bases 0,200000]
//                          [--kinds untitled,titled] [rows...]
// The program's road needs a display.
#include "bench/clipboard_import/import_bench_program.h"
#include "bench/clipboard_import/import_bench_rows.h"
#include "clipboard_store.h"
#include "settings/tool_settings_manager.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace velqa::bench;

namespace {

// Cuts the list at its commas and keeps empty parts between them: "floor,,store" gives three
// parts, the middle one empty. An empty list gives no parts, and a comma at the very end adds
// none.
std::vector<std::string> split(const std::string& list)
{
    std::vector<std::string> parts;
    std::stringstream stream(list);
    for (std::string part; std::getline(stream, part, ',');)
        parts.push_back(part);
    return parts;
}

// Matches whole names exactly, so a misspelt road is not reported: it matches nothing and that
// road simply does not run.
bool has(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

struct StoreRun {
    // Stays -1 when the store cannot be opened or the import fails; rate() turns that into 0 for
    // the table.
    double seconds = -1;
    VqClipboardImportCounts counts{};
};

StoreRun store_import(const std::string& path, const std::vector<BackupRow>& rows)
{
    char err[512] = {};
    VqClipboard* store = pyclipboard_open(path.c_str(), err, sizeof err);
    StoreRun run;
    if (!store) {
        std::printf("    cannot open: %s\n", err);
        return run;
    }
    // The rows are put into the interface's form before the clock starts, so neither this nor the
    // opening counts as import time.
    std::vector<VqClipboardImportRow> native;
    native.reserve(rows.size());
    // The entries only point into the strings of rows, which must stay alive and unchanged until
    // the import has returned. An untitled row is passed as null, not as an empty string.
    for (const BackupRow& row : rows)
        native.push_back({row.group.c_str(), row.content.c_str(), row.title.empty() ? nullptr : row.title.c_str()});
    const auto start = std::chrono::steady_clock::now();
    const int32_t status = pyclipboard_import_rows(store, native.data(), native.size(), false, nullptr, nullptr,
                                                   &run.counts, err, sizeof err);
    // Taken straight after the call, so the closing below is left out of the time.
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != VQ_CLIPBOARD_OK) {
        std::printf("    import failed: %s\n", err);
        // The time up to a failure is no measure of the import, so it is dropped.
        run.seconds = -1;
    }
    pyclipboard_close(store);
    return run;
}

// 100000 rows in 4 seconds give 25000; a time of 0 or the -1 of a failed run gives 0 and never a
// negative rate.
double rate(std::size_t rows, double seconds)
{
    return seconds > 0 ? double(rows) / seconds : 0;
}

} // namespace

// Prints one table row for each combination of mode, history size, kind and row count: with the
// defaults 2 x 2 x 2 x 2, so 16 rows.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::vector<std::string> roads{"floor", "store", "program"};
    std::vector<std::string> modes{"log", "single"};
    std::vector<std::string> kinds{"untitled", "titled"};
    std::vector<long long> bases{0, 200000};
    std::vector<long long> sizes;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that comes last, with no value after it, fails these tests and ends in the
        // refusal below.
        if (arg == "--roads" && i + 1 < argc)
            roads = split(argv[++i]);
        else if (arg == "--modes" && i + 1 < argc)
            modes = split(argv[++i]);
        else if (arg == "--kinds" && i + 1 < argc)
            kinds = split(argv[++i]);
        else if (arg == "--bases" && i + 1 < argc) {
            // The sizes given replace the default ones instead of adding to them.
            bases.clear();
            for (const std::string& base : split(argv[++i]))
                bases.push_back(std::atoll(base.c_str()));
        } else if (const long long rows = std::atoll(arg.c_str());
                   rows > 0 && arg.find_first_not_of("0123456789") == std::string::npos)
            sizes.push_back(rows);
        else {
            // Besides unknown words this refuses "0" and "1e6": the latter reads as 1, but holds a
            // character that is no digit.
            std::fprintf(stderr,
                         "clipboard import: %s is no row count nor option (--roads, --modes, --kinds, --bases)\n",
                         arg.c_str());
            return 2;
        }
    }
    if (sizes.empty())
        sizes = {100000, 1000000};

    QTemporaryDir home;
    // The settings live in the temporary folder, so the run leaves the user's own untouched.
    QSettings settings_file(home.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    velqa::ToolSettingsManager* settings = velqa::ToolSettingsManager::instance(&settings_file);
    // No history limit: the default would trim the history of 200 000 the moment it opens.
    settings->set_clipboard_history_limit(0);
    settings->set_value(QStringLiteral("clipboard_group_add_position"), QStringLiteral("bottom"));

    const std::string folder = home.path().toStdString();
    std::printf("%-7s %-8s %-8s %8s | %12s | %12s %6s | %12s %6s %8s\n", "mode", "history", "rows", "count",
                "floor rows/s", "store rows/s", "/floor", "prog. rows/s", "/store", "GUI CPU");
    std::fflush(stdout);
    for (const std::string& mode : modes) {
        for (const long long base : bases) {
            const std::string base_path = folder + "/base-" + mode + "-" + std::to_string(base) + ".db";
            // Built once for each mode and history size, then copied for every run, so that all
            // roads start from the same history.
            make_store(base_path, base, mode == "single");
            for (const std::string& kind : kinds) {
                for (const long long size : sizes) {
                    // One set of rows serves all three roads, which keeps their rates comparable.
                    const std::vector<BackupRow> rows = backup_rows(size, kind == "titled", base);
                    const std::string run_path = folder + "/run.db";
                    double floor_rate = 0;
                    double store_rate = 0;
                    double program_rate = 0;
                    // Left at -1 when the program's road is not run, which the table shows as
                    // -100.0%.
                    double gui = -1;
                    if (has(roads, "floor")) {
                        copy_store(base_path, run_path);
                        floor_rate = rate(rows.size(), floor_seconds(run_path, rows));
                    }
                    if (has(roads, "store")) {
                        // A fresh copy again, since the floor's inserts have changed run.db.
                        copy_store(base_path, run_path);
                        store_rate = rate(rows.size(), store_import(run_path, rows).seconds);
                    }
                    if (has(roads, "program")) {
                        const std::string csv = folder + "/backup.csv";
                        write_backup(csv, rows);
                        copy_store(base_path, run_path);
                        const ProgramRun run = program_import(run_path, csv);
                        // Uses the time that program_import reports, not one taken around the
                        // call, which would include its other work.
                        program_rate = rate(rows.size(), run.store_seconds);
                        gui = run.gui_cpu_share;
                        std::printf("    program's resident set: %.0f MB before, %.0f MB at most during, %.0f MB a "
                                    "minute after\n",
                                    run.rss_before_mb, run.rss_peak_mb, run.rss_after_mb);
                        std::filesystem::remove(csv);
                    }
                    // Each ratio is against the road to its left: 150000 for the store over a
                    // floor of 200000 prints 0.75. A left-hand rate of 0 gives 0 instead of a
                    // division by zero.
                    std::printf("%-7s %-8lld %-8s %8lld | %12.0f | %12.0f %6.2f | %12.0f %6.2f %7.1f%%\n", mode.c_str(),
                                base, kind.c_str(), size, floor_rate, store_rate,
                                floor_rate > 0 ? store_rate / floor_rate : 0, program_rate,
                                store_rate > 0 ? program_rate / store_rate : 0, gui * 100);
                    // Shows each row as soon as it is measured, even when the output goes to a
                    // file or a pipe.
                    std::fflush(stdout);
                }
            }
        }
    }
    return 0;
}
