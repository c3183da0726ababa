// clipboard_storage_bench <scratch folder> [database MiB] [images] [image KiB]
// Builds a data folder (defaults: a 600 MiB database and 20 000 images of 20 KiB, about 1 GB),
// then moves it with the mover and copies it with "cp -a" followed by "sync", on the same disk,
// and prints both times, their ratio against the 1.5x target and the progress reports per MiB;
// the removal of the copy ("rm -rf" and "sync") is timed too, since a move deletes the old tree.
#include "clipboard/storage/clipboard_storage_mover.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <cstdio>

namespace {

void write_random(const QString& path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray chunk(1024 * 1024, Qt::Uninitialized);
    for (qint64 left = bytes; left > 0; left -= chunk.size()) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
        file.write(chunk.constData(), std::min<qint64>(left, chunk.size()));
    }
}

void build_tree(const QString& folder, qint64 db_mib, int images, qint64 image_kib)
{
    QDir().mkpath(folder + "/images");
    write_random(folder + "/clipboard.db", db_mib * 1024 * 1024);
    for (int i = 0; i < images; ++i) {
        const QString sub = QStringLiteral("%1/images/%2").arg(folder).arg(i % 100, 2, 10, QLatin1Char('0'));
        QDir().mkpath(sub);
        write_random(QStringLiteral("%1/%2.png").arg(sub).arg(i), image_kib * 1024);
    }
}

double run_shell(const QString& command)
{
    QElapsedTimer timer;
    timer.start();
    if (QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}) != 0)
        qFatal("failed: %s", qPrintable(command));
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: clipboard_storage_bench <scratch folder> [database MiB] [images] [image KiB]\n");
        return 2;
    }
    const QString scratch = QDir(args[1]).absolutePath();
    const qint64 db_mib = args.size() > 2 ? args[2].toLongLong() : 600;
    const int images = args.size() > 3 ? args[3].toInt() : 20000;
    const qint64 image_kib = args.size() > 4 ? args[4].toLongLong() : 20;
    const QString source = scratch + "/source";
    QDir(scratch).removeRecursively();
    build_tree(source, db_mib, images, image_kib);
    run_shell(QStringLiteral("sync"));

    const double copy_ms = run_shell(QStringLiteral("cp -a '%1' '%2/copy' && sync").arg(source, scratch));
    // A move also deletes the old tree; on a file system mounted with "discard" that waits for
    // the disk, so the removal of the copy is timed beside it.
    const double remove_ms = run_shell(QStringLiteral("rm -rf '%1/copy' && sync").arg(scratch));
    run_shell(QStringLiteral("sync"));

    velqa::ClipboardStorageMover mover(source + "/clipboard.db", scratch + "/moved",
                                       {"finalizing", "complete", "none", "{done} / {total}"});
    qint64 reports = 0;
    QString error;
    mover.progress = [&](int value, const QString&) { reports += value <= 98 ? 1 : 0; };
    mover.finished = [](const QString&, const QString&) {};
    mover.failed = [&](const QString& text) { error = text; };
    QElapsedTimer timer;
    timer.start();
    mover.run();
    const double move_ms = timer.nsecsElapsed() / 1e6;
    if (!error.isEmpty()) {
        std::fprintf(stderr, "move failed: %s\n", qPrintable(error));
        return 1;
    }
    const double mib = double(db_mib * 1024 + qint64(images) * image_kib) / 1024.0;
    std::printf("data: %.0f MiB (%d images)\n", mib, images);
    std::printf("cp -a + sync: %10.1f ms\n", copy_ms);
    std::printf("rm -rf + sync of the copy: %10.1f ms\n", remove_ms);
    std::printf("velqa move:   %10.1f ms  (%.2fx, target <= 1.50x; %.2fx of cp + rm)\n", move_ms, move_ms / copy_ms,
                move_ms / (copy_ms + remove_ms));
    std::printf("copy progress reports per MiB: %.2f (target <= 1)\n", reports / mib);
    QDir(scratch).removeRecursively();
    return 0;
}
