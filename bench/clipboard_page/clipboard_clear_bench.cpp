// clipboard_clear_bench <scratch folder>
// Fills a clipboard store to about 1 GB of text items (scaled by VELQA_BENCH_SCALE), copies its
// database, then clears the store with compaction as the clipboard page's "Clear History" does
// and runs "sqlite3 <copy> VACUUM" on the copy, on the same disk, and prints both times and sizes.
#include "bench/clipboard_page/bench_scale.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/storage/clipboard_storage_actions.h"
#include "clipboard/storage/storage_paths.h"
#include "settings/tool_settings_manager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>

#include <cstdio>

namespace {

constexpr qint64 kItemBytes = 256 * 1024;

// Text that does not compress into nothing and differs per item, so none is merged as a duplicate.
QString item_text(qint64 index)
{
    QString text(kItemBytes / 2, Qt::Uninitialized);
    QRandomGenerator random(quint32(index) + 1);
    for (QChar& c : text)
        c = QChar(u'a' + random.bounded(26));
    return text;
}

double run_shell(const QString& command)
{
    QElapsedTimer timer;
    timer.start();
    if (QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}) != 0)
        qFatal("failed: %s", qPrintable(command));
    return timer.nsecsElapsed() / 1e6;
}

qint64 data_bytes(const QString& db)
{
    qint64 total = 0;
    for (const char* suffix : {"", "-wal", "-shm"})
        total += QFileInfo(db + QLatin1String(suffix)).size();
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: clipboard_clear_bench <scratch folder>\n");
        return 2;
    }
    const QString scratch = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir(scratch).removeRecursively();
    QDir().mkpath(scratch + "/store");
    QSettings ini(scratch + "/settings.ini", QSettings::IniFormat);
    velqa::ToolSettingsManager::instance(&ini)->set_value(QStringLiteral("clipboard_history_limit"), 0);
    velqa::clipboard::ClipboardManager& store = velqa::clipboard::ClipboardManager::instance();
    const QString db = scratch + "/store/clipboard.db";
    if (!store.reopen(db))
        qFatal("the store would not open");
    const qint64 items = scaled(1024 * 1024 * 1024 / kItemBytes);
    for (qint64 i = 0; i < items; ++i) {
        if (!store.add_item(item_text(i), QStringLiteral("text"), std::nullopt))
            qFatal("item %lld was not added", i);
    }
    store.release_database();
    const QString copy = scratch + "/copy.db";
    QFile::copy(db, copy);
    run_shell(QStringLiteral("sync"));
    const qint64 before = data_bytes(db);
    if (!store.reopen(db))
        qFatal("the store would not reopen");

    QElapsedTimer timer;
    timer.start();
    if (!velqa::clear_clipboard_history(true))
        qFatal("the clear failed");
    const double clear_ms = timer.nsecsElapsed() / 1e6;
    store.release_database();
    const double vacuum_ms = run_shell(QStringLiteral("sqlite3 '%1' VACUUM").arg(copy));

    std::printf("store: %lld items, %s\n", items, qPrintable(velqa::format_storage_size(before)));
    std::printf("sqlite3 VACUUM of the full copy: %10.1f ms, leaves %s\n", vacuum_ms,
                qPrintable(velqa::format_storage_size(QFileInfo(copy).size())));
    std::printf("clear everything + compaction:   %10.1f ms (%.2fx), leaves %s\n", clear_ms, clear_ms / vacuum_ms,
                qPrintable(velqa::format_storage_size(data_bytes(db))));
    QDir(scratch).removeRecursively();
    return 0;
}
