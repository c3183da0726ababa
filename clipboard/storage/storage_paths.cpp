/*
 * Gives data paths one spelling and answers questions about folder identity. normalize_path and
 * native_join work on the path's text and return native separators, while canonical_path asks the
 * file system and keeps forward slashes, which the prefix test in is_same_or_inside relies on.
 */
#include "clipboard/storage/storage_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velqa {

QString normalize_path(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

QString native_join(const QString& folder, const QString& name)
{
    return QDir::toNativeSeparators(QDir(folder).filePath(name));
}

bool remove_path(const QString& path)
{
    const QFileInfo info(path);
    // A link to a folder is removed as a file below, because recursing through it would empty the
    // folder it points to.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    if (info.exists() || info.isSymLink())
        return QFile::remove(path);
    return true;
}

QString format_storage_size(qint64 bytes)
{
    constexpr qint64 kib = 1024;
    constexpr qint64 mib = kib * 1024;
    constexpr qint64 gib = mib * 1024;
    if (bytes < kib)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < mib)
        return QString::number(double(bytes) / kib, 'f', 1) + QStringLiteral(" KB");
    if (bytes < gib)
        return QString::number(double(bytes) / mib, 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(bytes) / gib, 'f', 2) + QStringLiteral(" GB");
}

QString canonical_path(const QString& path)
{
    // A missing tail is kept as written below the deepest existing folder, resolved.
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString tail;
    // With only /data existing, /data/new/sub is cut twice: tail becomes sub, then new/sub, and is
    // put back below the resolved /data.
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        const QString parent = info.path();
        // The root is its own parent, so this ends the loop even when nothing on the way up
        // exists.
        if (parent == existing)
            break;
        tail = tail.isEmpty() ? info.fileName() : info.fileName() + QLatin1Char('/') + tail;
        existing = parent;
    }
    QString resolved = QFileInfo(existing).canonicalFilePath();
    if (resolved.isEmpty())
        resolved = existing;
    return QDir::cleanPath(tail.isEmpty() ? resolved : resolved + QLatin1Char('/') + tail);
}

bool same_folder(const QString& first, const QString& second)
{
    return canonical_path(first) == canonical_path(second);
}

bool is_same_or_inside(const QString& path, const QString& folder)
{
    const QString inner = canonical_path(path);
    QString outer = canonical_path(folder);
    if (inner == outer)
        return true;
    // The closing slash keeps /data/images2 from counting as inside /data/images. The root already
    // ends in one and must not get a second.
    if (!outer.endsWith(QLatin1Char('/')))
        outer += QLatin1Char('/');
    return inner.startsWith(outer);
}

} // namespace velqa
