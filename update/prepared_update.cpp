/*
 * Scans the cache root for a finished download that this program can still install.
 * find_prepared_update resolves the running program's path once, then read_prepared checks each
 * folder against it, cheap checks on name and folder first and the JSON after them. Nothing on
 * disk is changed here.
 */
#include "update/prepared_update.h"

#include "platform/base/plain_files.h"
#include "update/updater_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace velqa {

namespace {

// A true return from file_status counts as failure, so a folder whose status can't be read is
// passed over.
bool is_plain_folder(const QString& path)
{
    platform::base::FileStatus status;
    return !platform::base::file_status(QFile::encodeName(path).toStdString(), status) &&
           status.kind == platform::base::FileKind::folder;
}

QString real_path(const QString& path)
{
    // canonicalFilePath is empty for a path that does not exist; the absolute path then stands in.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

std::optional<PreparedUpdate> read_prepared(const QDir& root, const QString& name, const QString& executable,
                                            const QString& current_version)
{
    const QString folder = root.filePath(name);
    if (!is_update_identifier(name) || !is_plain_folder(folder) || !QFileInfo::exists(folder + "/app.exe"))
        return std::nullopt;
    QFile file(folder + "/prepared.json");
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    const ReleaseInfo release = release_info_from_json(json.value(QStringLiteral("release")).toObject());
    // Only the separators of the stored path are adapted: on Windows "C:\Apps\a.exe" becomes
    // "C:/Apps/a.exe". A tag without a version is never newer, so it is rejected too.
    if (json.value(QStringLiteral("current_version")).toString() != current_version ||
        QDir::fromNativeSeparators(json.value(QStringLiteral("executable")).toString()) != executable ||
        release.asset_name.isEmpty() || !is_newer_version_nothrow(release.tag_name, current_version))
        return std::nullopt;
    return PreparedUpdate{name, QFileInfo(folder).absoluteFilePath(), release};
}

} // namespace

std::optional<PreparedUpdate> find_prepared_update(const QString& root, const QString& executable,
                                                   const QString& current_version)
{
    const QString running = real_path(executable);
    const QDir dir(root);
    std::optional<PreparedUpdate> kept;
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        std::optional<PreparedUpdate> found = read_prepared(dir, name, running, current_version);
        // Listed as 2.1.0, 2.3.0, 2.2.0, kept moves once, to 2.3.0.
        if (found && (!kept || is_newer_version_nothrow(found->release.tag_name, kept->release.tag_name)))
            kept = std::move(found);
    }
    return kept;
}

} // namespace velqa
