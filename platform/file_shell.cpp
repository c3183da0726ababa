/*
 * Groups paths by parent folder.
 */
#include "platform/file_shell.h"

#include <QDir>
#include <QFileInfo>

namespace velqa::platform {

std::map<QString, QStringList> files_by_folder(const QStringList& paths)
{
    std::map<QString, QStringList> folders;
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        // Cleaning drops a trailing slash, so the folder "/a/b/" is filed under "/a" as "/a/b"
        // rather than under itself.
        const QFileInfo info(QDir::cleanPath(path));
        folders[info.absolutePath()].append(info.absoluteFilePath());
    }
    return folders;
}

} // namespace velqa::platform
