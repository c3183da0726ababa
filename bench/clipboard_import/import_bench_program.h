#pragma once
// The program's road of the import benchmark: the manage dialog's import of a CSV file (its task
// on a worker, its progress window) with the history window open over the store.

#include "bench/clipboard_import/import_bench_rows.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velqa::bench {

struct ProgramRun {
    double store_seconds = -1; // from the file's rows read to the import's end
    double whole_seconds = -1; // from the start, the file's reading included
    double gui_cpu_share = -1; // the GUI thread's processor time over the store's part, of its wall time
    long long progress_updates = 0;
    long long added = 0;
    long long merged = 0;
    // The process's resident set in MB: before the import, its highest during it (sampled every
    // 50 ms), and a minute after its end.
    double rss_before_mb = -1;
    double rss_peak_mb = -1;
    double rss_after_mb = -1;
    double rss_end_mb = -1;        // as the import's end is told
    double rss_high_water_mb = -1; // the system's record of the highest, from the import's start
};

// Writes the rows of each_backup_row as the export writes a backup; returns the file's size.
std::uint64_t write_backup(const std::string& csv, std::int64_t count, bool titled, std::int64_t history_items);
// The highest resident set of the sqlite3 shell importing the same file into a table of its own
// (the least any import of the file holds), in MB; -1 when the shell cannot run.
double shell_import_peak_mb(const std::string& csv, const std::string& folder);
// Imports the file into the store at path, as the manage dialog does, the history window open.
ProgramRun program_import(const std::string& path, const std::string& csv);

} // namespace velqa::bench
