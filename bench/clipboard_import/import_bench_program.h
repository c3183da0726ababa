#pragma once
// The program's road of the import benchmark: the manage dialog's import of a CSV file (its task
// on a worker, its progress window) with the history window open over the store.

#include "bench/clipboard_import/import_bench_rows.h"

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
};

// Writes the rows as the export writes a backup.
void write_backup(const std::string& csv, const std::vector<BackupRow>& rows);
// Imports the file into the store at path, as the manage dialog does, the history window open.
ProgramRun program_import(const std::string& path, const std::string& csv);

} // namespace velqa::bench
