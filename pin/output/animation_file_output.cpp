/*
 * Writes a file's bytes to a chosen target, or links the file into the clipboard's folder. The
 * first way starts to write only after the whole source has been read into memory. The second
 * prefers a hard link, which needs no second set of bytes, and falls back to a copy and then to
 * the caller's own path.
 */
#include "pin/output/animation_file_output.h"

#include "platform/base/private_files.h"
#include "platform/base/user_folders.h"
#include "save/file_reservation.h"
#include "save/image_writing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace velqa {

namespace {

const char* const CLIPBOARD_FOLDER = "velqa_clipboard";

} // namespace

bool copy_file_replacing(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        discard_empty_file(target);
        return false;
    }
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        discard_empty_file(target);
        return false;
    }
    return write_file_bytes(target, bytes);
}

bool link_or_copy_file(const QString& source, const QString& target)
{
    // QFile::copy does not overwrite, so the target must not exist yet.
    return platform::make_hard_link(source, target) || QFile::copy(source, target);
}

QString clipboard_link_dir()
{
    const QString runtime = platform::runtime_dir();
    return runtime.isEmpty() ? QString() : QDir(runtime).filePath(QString::fromLatin1(CLIPBOARD_FOLDER));
}

QString make_clipboard_file_link(const QString& path)
{
    const QString base = clipboard_link_dir();
    if (base.isEmpty())
        return path;
    // Drops what an earlier call left here, so the folder holds one file at a time.
    platform::remove_tree_no_follow(base);
    const QString folder = QDir(base).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!platform::ensure_private_dir(base) || !platform::ensure_private_dir(folder))
        return path;
    const QString link = QDir(folder).filePath(QFileInfo(path).fileName());
    return link_or_copy_file(path, link) ? link : path;
}

} // namespace velqa
