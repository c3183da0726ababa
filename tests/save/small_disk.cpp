/*
 * Runs outside programs to their end and builds a small tmpfs on that, next to pictures of
 * repeatable noise. Whether the mount succeeded is kept from construction on and decides whether
 * the destructor unmounts; the folder is removed either way.
 */
#include "save_test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

namespace velqa::test {

ToolRun run_tool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A program that cannot start ends here too, so it reads as exit code -1, just like one that
    // crashes or overruns two minutes.
    if (!process.waitForFinished(120000))
        return {-1, QStringLiteral("%1 did not run: %2").arg(program, process.errorString())};
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {code, QString::fromLocal8Bit(process.readAll())};
}

QImage noise_image(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    QRandomGenerator generator(20240131);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = generator.generate() | 0xff000000u;
    }
    return image.convertToFormat(format);
}

SmallDisk::SmallDisk(const QString& folder, int kilobytes) : folder_(folder)
{
    QDir().mkpath(folder);
    const ToolRun run =
        run_tool("mount", {"-t", "tmpfs", "-o", QStringLiteral("size=%1k").arg(kilobytes), "tmpfs", folder});
    mounted_ = run.exit_code == 0;
}

SmallDisk::~SmallDisk()
{
    if (mounted_)
        run_tool("umount", {folder_});
    // Only after the unmount, since a folder that is still a mount point cannot be removed.
    QDir(folder_).removeRecursively();
}

void SmallDisk::fill(const QString& name) const
{
    QFile file(QDir(folder_).filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QByteArray block(4096, '\0');
    // QFile buffers writes, so a full disk may show only when the block is flushed.
    while (file.write(block) == block.size() && file.flush()) {
    }
}

bool SmallDisk::make_read_only() const
{
    return run_tool("mount", {"-o", "remount,ro", folder_}).exit_code == 0;
}

} // namespace velqa::test
