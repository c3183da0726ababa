// The export of the groups' texts to CSV at a million rows, by two roads over the same store:
//   gui     the rows read on the GUI thread in pages of 500 by offset and the file built whole,
//           then written (the export as it ran before it had a task): its time is the GUI's stall;
//   task    the manage dialog's export task on its worker beside its progress window: the time
//           to its end and the longest gap of the GUI event loop meanwhile (a 1 ms timer).
// Both: the process's resident set before, at most during (VmHWM, reset at the start) and after.
//   clipboard_csv_export_bench [rows [gui,task]]    (1 000 000 rows in ten groups unless told)
#include "bench/support/loop_watch.h"
#include "clipboard/clipboard_manager.h"
#include "clipboard/csv/csv_export_progress.h"
#include "clipboard/csv/csv_export_task.h"
#include "clipboard/csv/csv_file.h"
#include "platform/base/process_memory.h"
#include "settings/tool_settings_manager.h"

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace velqa;
using namespace velqa::clipboard;

namespace {

constexpr int kGroups = 10;

double resident_mb()
{
    return double(platform::resident_set_bytes()) / (1024.0 * 1024.0);
}

double peak_mb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
}

void reset_peak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Rows written straight into the store's table, in its groups, as an import leaves them: texts of
// a few words, some CJK, some titled.
void fill(const QString& path, qint64 count)
{
    ClipboardManager& manager = ClipboardManager::instance();
    QList<qint64> groups;
    for (int g = 0; g < kGroups; ++g)
        groups << manager.create_group(QStringLiteral("Group %1").arg(g), std::nullopt, std::nullopt, 0, std::nullopt)
                      .value_or(0);
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_busy_timeout(db, 60000);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO clipboard (title, content, content_type, item_order, group_id, group_order, "
                       "char_count, created_at, updated_at) VALUES (?1, ?2, 'text', ?3, ?4, ?3, length(?2), ?3, ?3)",
                       -1, &insert, nullptr);
    for (qint64 k = 0; k < count; ++k) {
        const QByteArray content = (k % 5 == 0 ? QStringLiteral("第 %1 行的剪贴板文本，含有中文字符").arg(k)
                                               : QStringLiteral("row %1 of the backup, a few words, \"quoted\"").arg(k))
                                       .toUtf8();
        const QByteArray title = QStringLiteral("title %1").arg(k).toUtf8();
        if (k % 7 == 0)
            sqlite3_bind_text(insert, 1, title.constData(), int(title.size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(insert, 1);
        sqlite3_bind_text(insert, 2, content.constData(), int(content.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 3, k + 1);
        sqlite3_bind_int64(insert, 4, groups[int(k % kGroups)]);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct Figures {
    double seconds = 0;
    double longest_gap_ms = 0;
    double before_mb = 0, peak_mb = 0, after_mb = 0;
    qint64 rows = 0;
};

// As the export ran before its task: everything on the calling (GUI) thread.
Figures gui_road(const QString& file)
{
    ClipboardManager& manager = ClipboardManager::instance();
    Figures figures;
    figures.before_mb = resident_mb();
    reset_peak();
    QElapsedTimer clock;
    clock.start();
    {
        QList<QStringList> rows;
        for (const ClipboardGroup& group : manager.groups())
            for (qint64 offset = 0;; offset += 500) {
                const QList<ClipboardItem> page = manager.group_items(group.id, offset, 500);
                for (const ClipboardItem& item : page)
                    if (item.content_type == ContentKind::Text && !item.content.isEmpty())
                        rows.append({group.name, item.content, item.title.value_or(QString())});
                if (page.size() < 500)
                    break;
            }
        write_csv_file(file, {QStringLiteral("Group"), QStringLiteral("Content"), QStringLiteral("Title")}, rows,
                       QStringLiteral("utf-8-sig"));
        figures.rows = rows.size();
    }
    figures.seconds = clock.nsecsElapsed() / 1e9;
    figures.longest_gap_ms = figures.seconds * 1000;
    figures.peak_mb = peak_mb();
    figures.after_mb = resident_mb();
    return figures;
}

Figures task_road(const QString& file)
{
    Figures figures;
    figures.before_mb = resident_mb();
    reset_peak();
    QElapsedTimer clock;
    clock.start();
    {
        bench::LoopWatch watch;
        CsvExportTask task(ClipboardManager::instance(), file,
                           {QStringLiteral("Group"), QStringLiteral("Content"), QStringLiteral("Title")},
                           QStringLiteral("utf-8-sig"));
        CsvExportProgress progress(&task, nullptr);
        task.start();
        progress.exec();
        task.wait();
        figures.seconds = clock.nsecsElapsed() / 1e9;
        figures.longest_gap_ms = watch.longest_ms();
        figures.rows = task.outcome().rows;
    }
    figures.peak_mb = peak_mb();
    figures.after_mb = resident_mb();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir home;
    QSettings settings_file(home.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    ToolSettingsManager* settings = ToolSettingsManager::instance(&settings_file);
    // No history limit: the default would trim the history the moment the store opens.
    settings->set_clipboard_history_limit(0);
    const qint64 count = argc > 1 ? std::max(1000LL, std::atoll(argv[1])) : 1000000;
    const QByteArray roads = argc > 2 ? QByteArray(argv[2]) : QByteArray("gui,task");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("clipboard.db"));
    ClipboardManager& manager = ClipboardManager::instance();
    if (!manager.reopen(path))
        return 1;
    fill(path, count);
    // The store's page caches warmed alike for both roads.
    manager.release_database();
    manager.reopen(path);
    std::printf("clipboard CSV export of %lld rows in %d groups\n", static_cast<long long>(count), kGroups);
    std::printf("%-6s %10s %8s %14s %10s %10s %10s\n", "road", "seconds", "rows", "longest gap ms", "before MB",
                "peak MB", "after MB");
    for (const QByteArray& road : roads.split(',')) {
        const QString file = folder.filePath(QStringLiteral("export_%1.csv").arg(QString::fromLatin1(road)));
        const Figures f = road == "gui" ? gui_road(file) : task_road(file);
        std::printf("%-6s %10.1f %8lld %14.1f %10.0f %10.0f %10.0f  (file %.0f MB)\n", road.constData(), f.seconds,
                    static_cast<long long>(f.rows), f.longest_gap_ms, f.before_mb, f.peak_mb, f.after_mb,
                    QFile(file).size() / (1024.0 * 1024.0));
        std::fflush(stdout);
    }
    manager.release_database();
    return 0;
}
