// The CSV import as the manage dialog runs it (its task on a worker beside its progress window),
// over a history of 10 000 items, in each storage mode (write-ahead log, single file):
//   clipboard_csv_import_bench [rows [log|single]]   rows of the file, 1 000 000 unless told;
//                                                    one storage mode, or both; needs a display
//                                                    and xclip
// For each mode, three imports of the same file into the same history:
//   whole   to its end: its time, the longest gap of the GUI event loop (a 1 ms timer) before
//           and after the history window is opened 10 s in (as the Clipboard hotkey opens it,
//           then scrolled a viewport every 100 ms), the window's show to exposed beside the same
//           show with no import, and a text copied by xclip 10.5 s in until the listener has
//           stored and reported it (beside a copy once the import has ended) and until a history
//           read on the GUI thread shows it;
//   cancel  cancelled halfway: the removal's time, the longest GUI gap meanwhile, and whether
//           the history is then the one before the import (compared whole) and the file whole;
//   kill    imported by a child process that is killed (SIGKILL) at a random step: the next
//           opening's time, its removal of the part done in the background (with the history
//           window open and scrolled meanwhile: the longest GUI gap), and the same comparison.
// clipboard_csv_import_bench --child <db> <csv> is that child: it prints "step <done>" after
// each step.
#include "bench/support/loop_watch.h"
#include "clipboard/clipboard_manager.h"
#include "clipboard/csv/csv_import_progress.h"
#include "clipboard/csv/csv_import_task.h"
#include "clipboard/csv/csv_transfer.h"
#include "clipboard/history/clipboard_window.h"
#include "clipboard/system_clipboard_link.h"
#include "clipboard_store.h"
#include "platform/integration.h"
#include "settings/tool_settings_manager.h"

#include <sqlite3.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>

using namespace velqa;
using namespace velqa::clipboard;

namespace {

constexpr int kHistoryItems = 10000;
constexpr qint64 kWindowAfterMs = 10000;
constexpr qint64 kCopyAfterMs = 10500;

ClipboardManager& manager()
{
    return ClipboardManager::instance();
}

// Ten groups, a mix of short, quoted and multi-line texts, one row in seven titled, one in
// fifty a text the history already holds.
QList<QStringList> file_rows(qint64 count)
{
    QList<QStringList> rows;
    rows.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        const QString group = QStringLiteral("Group %1").arg(i % 10);
        QString text;
        switch (i % 4) {
        case 0:
            text = QStringLiteral("plain note %1").arg(i);
            break;
        case 1:
            text = QStringLiteral("say \"hi\", then %1").arg(i);
            break;
        case 2:
            text = QStringLiteral("line one\nline two %1").arg(i);
            break;
        default:
            text = QStringLiteral("クリップボードの履歴 %1 件目").arg(i);
        }
        if (i % 50 == 0)
            text = QStringLiteral("history item %1").arg(i % kHistoryItems);
        rows.append({group, text, i % 7 == 0 ? QStringLiteral("title %1").arg(i) : QString()});
    }
    return rows;
}

void fill_history()
{
    const auto kept = manager().create_group(QStringLiteral("Kept"), std::nullopt, std::nullopt, 0, std::nullopt);
    for (int i = 0; i < kHistoryItems; ++i) {
        const auto id =
            manager().add_item(QStringLiteral("history item %1").arg(i), QStringLiteral("text"), std::nullopt);
        if (id && kept && i % 20 == 0)
            manager().move_item_to_group(*id, *kept);
    }
}

// Everything the user sees of the store, as one hash: the history in its order with each item's
// title, group and pin, and the groups in theirs.
QByteArray fingerprint()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const ClipboardItem& item :
         manager().history_page(0, 100000000, std::nullopt, FilterRule{}, std::nullopt, std::nullopt, false))
        hash.addData((item.content + u'|' + item.title.value_or(QString()) + u'|' +
                      QString::number(item.group_id.value_or(0)) + (item.is_pinned ? u'p' : u'-') + u'\n')
                         .toUtf8());
    for (const ClipboardGroup& group : manager().groups())
        hash.addData((group.name + u'\n').toUtf8());
    return hash.result().toHex().left(16);
}

QString integrity(const QString& path)
{
    sqlite3* db = nullptr;
    QString result = QStringLiteral("cannot open");
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return result;
}

void copy_by_xclip(const std::string& text)
{
    std::FILE* pipe = ::popen("xclip -selection clipboard -i >/dev/null 2>&1", "w");
    if (!pipe)
        return;
    std::fwrite(text.data(), 1, text.size(), pipe);
    ::pclose(pipe);
}

// Show to exposed of the history window, as the Clipboard hotkey shows it.
double show_window(ClipboardWindow& window)
{
    QElapsedTimer clock;
    clock.start();
    window.show();
    window.raise();
    window.activateWindow();
    bench::run_until([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 30000);
    return clock.nsecsElapsed() / 1e6;
}

// A fresh store for one import, holding the history.
QString prepare_store(const QTemporaryDir& folder, const QString& name, bool single_file)
{
    const QString path = folder.filePath((single_file ? QStringLiteral("single-") : QStringLiteral("log-")) + name);
    manager().reopen(path);
    // Filled in the write-ahead log, which needs no flush to the disk at each add.
    fill_history();
    manager().set_storage_mode(single_file);
    return path;
}

void whole_import(const QTemporaryDir& folder, const QString& csv, bool single_file)
{
    const QString path = prepare_store(folder, QStringLiteral("whole.db"), single_file);
    std::atomic<qint64> reported_ns{-1};
    const std::string marker = "copied during the import";
    QElapsedTimer clock;
    manager().start_monitoring([&](const ClipboardItem& item) {
        if (item.content == QString::fromStdString(marker))
            reported_ns = clock.nsecsElapsed();
    });
    CsvImportTask task(manager().backend(), csv, false);
    CsvImportProgress progress(&task, nullptr);
    bool finished = false;
    QObject::connect(&task, &CsvImportTask::finished, [&] { finished = true; });
    progress.open();
    std::optional<bench::LoopWatch> before_window;
    before_window.emplace();
    std::optional<bench::LoopWatch> after_window;
    std::unique_ptr<ClipboardWindow> window;
    QTimer scroll;
    QObject::connect(&scroll, &QTimer::timeout, [&] {
        if (QScrollBar* bar = window ? window->list()->verticalScrollBar() : nullptr)
            bar->setValue(bar->value() + window->list()->viewport()->height());
    });
    double window_ms = -1;
    double before_ms = -1;
    qint64 shown_ns = -1;
    std::thread copier;
    clock.start();
    task.start();
    bench::run_until(
        [&] {
            const qint64 now = clock.elapsed();
            if (!window && now >= kWindowAfterMs && !finished) {
                before_ms = before_window->longest_ms();
                before_window.reset();
                after_window.emplace();
                window = std::make_unique<ClipboardWindow>();
                window_ms = show_window(*window);
                scroll.start(100);
            }
            if (!copier.joinable() && now >= kCopyAfterMs)
                copier = std::thread([&] { copy_by_xclip(marker); });
            if (copier.joinable() && shown_ns < 0 && reported_ns >= 0) {
                const QList<ClipboardItem> page =
                    manager().history_page(0, 1, std::nullopt, FilterRule{}, std::nullopt, std::nullopt, true);
                if (!page.isEmpty() && page[0].content == QString::fromStdString(marker))
                    shown_ns = clock.nsecsElapsed();
            }
            return finished && (shown_ns >= 0 || !copier.joinable());
        },
        24 * 3600 * 1000);
    const double import_s = clock.elapsed() / 1000.0;
    scroll.stop();
    if (copier.joinable())
        copier.join();
    const double after_ms = after_window ? after_window->longest_ms() : -1;
    if (before_ms < 0 && before_window)
        before_ms = before_window->longest_ms();
    // The same copy with no import running, for comparison.
    const std::string idle_marker = "copied with no import";
    std::atomic<qint64> idle_reported_ns{-1};
    manager().start_monitoring([&](const ClipboardItem& item) {
        if (item.content == QString::fromStdString(idle_marker))
            idle_reported_ns = clock.nsecsElapsed();
    });
    const qint64 idle_copy_ns = clock.nsecsElapsed();
    std::thread idle_copier([&] { copy_by_xclip(idle_marker); });
    bench::run_until([&] { return idle_reported_ns >= 0; }, 30000);
    idle_copier.join();
    const double idle_copy_ms = idle_reported_ns < 0 ? -1.0 : (idle_reported_ns - idle_copy_ns) / 1e6;
    manager().stop_monitoring();
    const ImportOutcome outcome = task.outcome();
    double idle_window_ms = -1;
    if (window) {
        window->hide();
        bench::run_until([&] { return !window->windowHandle()->isExposed(); }, 5000);
        window.reset();
        ClipboardWindow idle;
        idle_window_ms = show_window(idle);
    }
    // -1: the import ended before the copy.
    const auto ms_after_copy = [&](qint64 ns) { return ns < 0 ? -1.0 : ns / 1e6 - kCopyAfterMs; };
    std::printf("  whole:  %.1f s (%lld added, %lld merged, %lld skipped)\n", import_s,
                static_cast<long long>(outcome.added), static_cast<long long>(outcome.merged),
                static_cast<long long>(outcome.skipped));
    std::printf("          longest GUI gap %.1f ms before the history window, %.1f ms after it opened\n", before_ms,
                after_ms);
    std::printf("          history window shown to exposed %.1f ms (%.1f ms with no import)\n", window_ms,
                idle_window_ms);
    std::printf("          a copy %.1f s in: stored and reported %.1f ms later, in a history read %.1f ms later"
                " (the import ran %.0f s more); with no import, stored and reported in %.1f ms\n",
                kCopyAfterMs / 1000.0, ms_after_copy(reported_ns), ms_after_copy(shown_ns),
                import_s - kCopyAfterMs / 1000.0, idle_copy_ms);
    std::printf("          file: %s\n", integrity(path).toUtf8().constData());
}

void cancelled_import(const QTemporaryDir& folder, const QString& csv, bool single_file)
{
    const QString path = prepare_store(folder, QStringLiteral("cancel.db"), single_file);
    const QByteArray before = fingerprint();
    CsvImportTask task(manager().backend(), csv, false);
    CsvImportProgress progress(&task, nullptr);
    bool finished = false;
    qint64 done = 0;
    qint64 total = 1;
    QObject::connect(&task, &CsvImportTask::progressed, [&](qint64 d, qint64 t) {
        done = d;
        total = t;
    });
    QObject::connect(&task, &CsvImportTask::finished, [&] { finished = true; });
    progress.open();
    task.start();
    bench::run_until([&] { return finished || done * 2 >= total; }, 24 * 3600 * 1000);
    const qint64 done_at_cancel = done;
    QElapsedTimer clock;
    clock.start();
    std::optional<bench::LoopWatch> watch;
    watch.emplace();
    for (QPushButton* button : progress.findChildren<QPushButton*>())
        if (button->text() == QLatin1String("Cancel"))
            button->click();
    bench::run_until([&] { return finished; }, 24 * 3600 * 1000);
    const double removal_s = clock.elapsed() / 1000.0;
    const double gap_ms = watch->longest_ms();
    std::printf("  cancel: at %lld of %lld rows; removed in %.1f s, longest GUI gap meanwhile %.1f ms;"
                " history as before: %s; file: %s\n",
                static_cast<long long>(done_at_cancel), static_cast<long long>(total), removal_s, gap_ms,
                task.outcome().cancelled && fingerprint() == before ? "yes" : "NO",
                integrity(path).toUtf8().constData());
}

void killed_import(const QTemporaryDir& folder, const QString& csv, qint64 rows, bool single_file, std::mt19937& random)
{
    const QString path = prepare_store(folder, QStringLiteral("kill.db"), single_file);
    const QByteArray before = fingerprint();
    manager().release_database();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), path, csv});
    if (!child.waitForStarted()) {
        std::printf("  kill:   the child did not start\n");
        return;
    }
    // The first step past a point somewhere between a tenth and four fifths of the rows.
    const qint64 kill_at = rows * (10 + qint64(random() % 71)) / 100;
    int steps = 0;
    qint64 done = 0;
    while (done < kill_at && child.state() == QProcess::Running) {
        if (!child.canReadLine() && !child.waitForReadyRead(60000))
            continue;
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line.startsWith("step ")) {
                ++steps;
                done = line.mid(5).toLongLong();
            }
        }
    }
    child.kill();
    child.waitForFinished();
    // The next start: the opening, then its removal in the background while the history window
    // is open and scrolled.
    QElapsedTimer clock;
    clock.start();
    manager().reopen(path);
    const double open_ms = clock.nsecsElapsed() / 1e6;
    const qint64 found = pyclipboard_unfinished_import_found(manager().backend().get());
    std::optional<bench::LoopWatch> watch;
    watch.emplace();
    ClipboardWindow window;
    show_window(window);
    QTimer scroll;
    QObject::connect(&scroll, &QTimer::timeout, [&] {
        QScrollBar* bar = window.list()->verticalScrollBar();
        bar->setValue(bar->value() + window.list()->viewport()->height());
    });
    scroll.start(100);
    bench::run_until([] { return !pyclipboard_unfinished_import_removing(manager().backend().get()); },
                     24 * 3600 * 1000);
    const double removal_s = clock.elapsed() / 1000.0;
    const double gap_ms = watch->longest_ms();
    scroll.stop();
    window.hide();
    std::printf("  kill:   at step %d (%lld rows done); the next opening returned in %.1f ms and removed %lld"
                " entries in %.1f s, the history window open meanwhile (longest GUI gap %.1f ms);"
                " history as before: %s; file: %s\n",
                steps, static_cast<long long>(done), open_ms, static_cast<long long>(found), removal_s, gap_ms,
                fingerprint() == before ? "yes" : "NO", integrity(path).toUtf8().constData());
}

int child_import(const QString& path, const QString& csv)
{
    if (!manager().reopen(path))
        return 1;
    const QList<ImportRow> rows = read_import_csv(csv);
    const ImportOutcome outcome =
        import_rows(manager().backend(), rows, false, [](bool removing, quint64 done, quint64) {
            if (!removing) {
                std::printf("step %llu\n", static_cast<unsigned long long>(done));
                std::fflush(stdout);
            }
            return ImportStep::go_on;
        });
    return outcome.succeeded() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir home;
    QSettings store(home.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    ToolSettingsManager* settings = ToolSettingsManager::instance(&store);
    // No history limit: the default would trim the history the moment the store opens.
    settings->set_clipboard_history_limit(0);
    settings->set_value(QStringLiteral("clipboard_group_add_position"), QStringLiteral("bottom"));
    if (argc == 4 && QByteArray(argv[1]) == "--child")
        return child_import(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    const qint64 count = argc > 1 ? std::max(1000LL, std::atoll(argv[1])) : 1000000;
    const SystemClipboardLink link(platform::integration().clipboard());
    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("backup.csv"));
    write_csv_file(csv, {QStringLiteral("Group"), QStringLiteral("Content"), QStringLiteral("Title")}, file_rows(count),
                   QStringLiteral("utf-8-sig"));
    std::mt19937 random(20261221);
    std::printf("clipboard CSV import of %lld rows into a history of %d items\n", static_cast<long long>(count),
                kHistoryItems);
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    for (const bool single_file : {false, true}) {
        if (!only.isEmpty() && only != (single_file ? "single" : "log"))
            continue;
        std::printf("%s\n", single_file ? "single file" : "write-ahead log");
        std::fflush(stdout);
        whole_import(folder, csv, single_file);
        std::fflush(stdout);
        cancelled_import(folder, csv, single_file);
        std::fflush(stdout);
        killed_import(folder, csv, count, single_file, random);
        std::fflush(stdout);
    }
    manager().release_database();
    return 0;
}
