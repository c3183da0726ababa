/*
 * Times one CSV import through the program's own classes and samples the process's memory around
 * it. program_import opens the store, shows the history window, starts the import task with its
 * progress window, then waits in an event loop, so that signals, window updates and memory samples
 * share the GUI thread. The signal handlers write into locals by reference, and the timings are
 * worked out once the loop has ended. The manager is a process-wide singleton, so a store opened
 * here is released before the next run.
 */
#include "bench/clipboard_import/import_bench_program.h"

#include "bench/support/loop_watch.h"
#include "clipboard/clipboard_manager.h"
#include "clipboard/csv/csv_file.h"
#include "clipboard/csv/csv_import_progress.h"
#include "clipboard/csv/csv_import_task.h"
#include "clipboard/history/clipboard_window.h"
#include "platform/base/process_memory.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <time.h>

namespace velqa::bench {

namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;
// What is left once the import has ended, however long its memory takes to go.
constexpr int kSettleMs = 60000;

double resident_mb()
{
    return double(platform::resident_set_bytes()) / kMegabyte;
}

// Counts the calling thread's processor time alone, so both readings behind the GUI share must be
// taken on the GUI thread.
double thread_cpu_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

void write_backup(const std::string& csv, const std::vector<BackupRow>& rows)
{
    QList<QStringList> lines;
    lines.reserve(qsizetype(rows.size()));
    for (const BackupRow& row : rows)
        lines.append({QString::fromStdString(row.group), QString::fromStdString(row.content),
                      QString::fromStdString(row.title)});
    clipboard::write_csv_file(QString::fromStdString(csv),
                              {QStringLiteral("Group"), QStringLiteral("Content"), QStringLiteral("Title")}, lines,
                              QStringLiteral("utf-8-sig"));
}

ProgramRun program_import(const std::string& path, const std::string& csv)
{
    clipboard::ClipboardManager& manager = clipboard::ClipboardManager::instance();
    ProgramRun run;
    // A store that will not open returns the defaults, where -1 marks a figure that was not
    // measured.
    if (!manager.reopen(QString::fromStdString(path)))
        return run;
    {
        clipboard::ClipboardWindow window;
        window.show();
        run_until([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 30000);
        clipboard::CsvImportTask task(manager.backend(), QString::fromStdString(csv), false);
        clipboard::CsvImportProgress progress(&task, nullptr);
        bool finished = false;
        QElapsedTimer clock;
        qint64 read_ns = -1;
        double cpu_at_read = 0;
        // Received on the GUI thread, as the window receives them.
        QObject::connect(&task, &clipboard::CsvImportTask::rows_read, &window, [&] {
            read_ns = clock.nsecsElapsed();
            cpu_at_read = thread_cpu_seconds();
        });
        QObject::connect(&task, &clipboard::CsvImportTask::progressed, &window, [&] { ++run.progress_updates; });
        // Waited for in an event loop of its own: a loop polling for the end would be the GUI
        // thread's work itself.
        QEventLoop loop;
        QObject::connect(&task, &clipboard::CsvImportTask::finished, &window, [&] {
            finished = true;
            loop.quit();
        });
        run.rss_before_mb = resident_mb();
        run.rss_peak_mb = run.rss_before_mb;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, &window,
                         [&] { run.rss_peak_mb = std::max(run.rss_peak_mb, resident_mb()); });
        sampler.start(50);
        progress.open();
        clock.start();
        task.start();
        // A quit() before exec() has no effect, so a finish already delivered must skip the loop
        // or the wait would not end.
        if (!finished)
            loop.exec();
        sampler.stop();
        // Read before wait(), so the worker thread's winding down is not counted.
        const qint64 end_ns = clock.nsecsElapsed();
        const double cpu = thread_cpu_seconds() - cpu_at_read;
        task.wait();
        if (finished && task.outcome().succeeded() && read_ns >= 0) {
            // With the rows read at 2 s, the end at 10 s and 0.8 s of GUI processor time between
            // them, whole is 10, store is 8 and the share is 0.1.
            run.whole_seconds = end_ns / 1e9;
            run.store_seconds = (end_ns - read_ns) / 1e9;
            run.gui_cpu_share = run.store_seconds > 0 ? cpu / run.store_seconds : -1;
            run.added = task.outcome().added;
            run.merged = task.outcome().merged;
        } else {
            std::printf("    the program's import failed: %s\n", task.outcome().error.toUtf8().constData());
        }
        window.hide();
        QElapsedTimer settle;
        settle.start();
        run_until([&] { return settle.elapsed() >= kSettleMs; }, kSettleMs + 1000);
        // Read inside the block, so the hidden window, the task and the progress window still
        // exist and count toward the figure.
        run.rss_after_mb = resident_mb();
    }
    // The block's end has destroyed the window and the task, which was given the manager's
    // backend, before the database is released.
    manager.release_database();
    return run;
}

} // namespace velqa::bench
