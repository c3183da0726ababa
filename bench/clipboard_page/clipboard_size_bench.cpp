// clipboard_size_bench <scratch folder>
// Opens a clipboard store beside an images folder of 100 000 small files (scaled by
// VELQA_BENCH_SCALE), then measures it with the clipboard page's size loader and with
// "find images -maxdepth 1 -type f -printf '%s\n'" summed, and runs the loader the way the page
// does, on a worker thread, while a 1 ms heartbeat on the GUI thread records its longest gap.
#include "bench/clipboard_page/bench_scale.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/storage/storage_paths.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/page_refresh.h"
#include "settings_dialog/pages/clipboard_page.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTimer>

#include <cstdio>

namespace {

void build_images(const QString& folder, qint64 count)
{
    QDir().mkpath(folder);
    const QByteArray bytes(1024, 'x');
    for (qint64 i = 0; i < count; ++i) {
        QFile file(QStringLiteral("%1/%2.png").arg(folder).arg(i));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(file.fileName()));
        file.write(bytes.constData(), 512 + i % 512);
    }
}

// The sum of find's sizes, and the time of the whole pipeline.
std::pair<qint64, double> find_sum(const QString& images)
{
    QElapsedTimer timer;
    timer.start();
    QProcess find;
    find.start(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral("find '%1' -maxdepth 1 -type f -printf '%s\\n' | awk '{s+=$1} END {print s}'").arg(images)});
    find.waitForFinished(-1);
    const qint64 sum = find.readAllStandardOutput().trimmed().toLongLong();
    return {sum, timer.nsecsElapsed() / 1e6};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: clipboard_size_bench <scratch folder>\n");
        return 2;
    }
    const QString scratch = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir(scratch).removeRecursively();
    QDir().mkpath(scratch);
    QSettings ini(scratch + "/settings.ini", QSettings::IniFormat);
    velqa::ToolSettingsManager::instance(&ini);
    velqa::clipboard::ClipboardManager& store = velqa::clipboard::ClipboardManager::instance();
    if (!store.reopen(scratch + "/clipboard.db"))
        qFatal("the store would not open");
    const QString images = store.images_dir().value_or(QString());
    const qint64 count = scaled(100000);
    build_images(images, count);
    QProcess::execute(QStringLiteral("sync"), {});

    // Warm the directory cache for both alike.
    find_sum(images);
    const auto [find_bytes, find_ms] = find_sum(images);
    QElapsedTimer timer;
    timer.start();
    const QString text = velqa::compute_clipboard_storage_size();
    const double loader_ms = timer.nsecsElapsed() / 1e6;
    const qint64 images_bytes = velqa::measure_clipboard_storage(QString(), images);

    // The loader as the page runs it, with a heartbeat on the GUI thread.
    qint64 longest_gap_us = 0;
    QElapsedTimer beat;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longest_gap_us = std::max(longest_gap_us, beat.nsecsElapsed() / 1000);
        beat.restart();
    });
    bool applied = false;
    QObject owner;
    auto* refresh = new velqa::PageRefresh<QString>(
        velqa::compute_clipboard_storage_size, [&](const QString&) { applied = true; }, &owner);
    beat.start();
    heartbeat.start();
    refresh->request();
    while (!applied)
        app.processEvents(QEventLoop::WaitForMoreEvents);
    heartbeat.stop();

    std::printf("images folder: %lld files, %s (find sum %lld bytes, loader %lld bytes)\n", count,
                qPrintable(velqa::format_storage_size(images_bytes)), find_bytes, images_bytes);
    std::printf("find -printf | awk: %10.1f ms\n", find_ms);
    std::printf("size loader:        %10.1f ms  (%.2fx), shows %s\n", loader_ms, loader_ms / find_ms, qPrintable(text));
    std::printf("longest GUI gap while it runs: %.1f ms (target < 16 ms)\n", longest_gap_us / 1000.0);
    store.release_database();
    QDir(scratch).removeRecursively();
    return find_bytes == images_bytes ? 0 : 1;
}
