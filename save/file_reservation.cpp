/*
 * Claims a file name by creating a marker file next to it. reserve_unique_file_path checks the
 * name, creates the marker, then checks the name again; the claim lasts until discard_empty_file
 * or other code removes the marker. All state is on disk, none in memory. Folder errors come back
 * as text from create_folder, and ensure_save_directory logs them instead of passing them on.
 */
#include "save/file_reservation.h"

#include "core/logger.h"
#include "platform/base/durable_files.h"
#include "settings/tool_settings_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace velqa {

namespace {

bool is_taken(const QString& path)
{
    // exists() follows links and is false for a dangling one, so the link itself is tested too.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString reservation_marker(const QString& path)
{
    const QFileInfo info(path);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".reserved"));
}

bool is_reserved(const QString& path)
{
    return QFileInfo(reservation_marker(path)).isFile();
}

QString reserve_unique_file_path(const QString& stem, const QString& extension)
{
    for (int attempt = 0; attempt < kReservationAttempts; ++attempt) {
        const QString candidate =
            attempt == 0 ? stem + extension : stem + QLatin1Char('_') + QString::number(attempt) + extension;
        if (is_taken(candidate))
            continue;
        const QString marker = reservation_marker(candidate);
        if (!platform::create_new_empty_file(marker)) {
            // Only a taken name moves on; any other refusal (no right, no such folder) is final.
            if (is_taken(marker))
                continue;
            throw std::runtime_error("Unable to reserve screenshot filename");
        }
        // Looked at again after the marker is made: a save that finished in between linked its
        // file before it dropped its marker, so it is seen here.
        if (!is_taken(candidate))
            return candidate;
        // The name was taken in the meantime. Without this removal the marker would stay behind
        // and block the name even after that file is gone.
        QFile::remove(marker);
    }
    throw std::runtime_error("No free screenshot filename after 10000 attempts");
}

void discard_empty_file(const QString& path)
{
    const QString marker = reservation_marker(path);
    // isFile() follows links, hence the second test: a link or folder under the marker's name
    // stays. With no marker there, the call does nothing.
    if (QFileInfo(marker).isFile() && !QFileInfo(marker).isSymLink())
        QFile::remove(marker);
}

QString create_folder(const QString& folder)
{
    std::error_code error;
    // The overload with an error code reports a system failure through it instead of throwing.
    std::filesystem::create_directories(std::filesystem::path(folder.toStdString()), error);
    if (error)
        return QString::fromStdString(error.message());
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("Not a folder");
    return {};
}

QString ensure_save_directory(const ToolSettingsManager& settings, const QString& file_name)
{
    const QString folder = settings.screenshot_save_path();
    const QString error = create_folder(folder);
    if (!error.isEmpty()) {
        log_warning({"无法创建保存目录: {directory} ({e})", {{"directory", folder}, {"e", error}}},
                    QStringLiteral("Save"));
        // The bare name is relative, so a file opened by it lands in the process's working
        // directory.
        return file_name;
    }
    // filePath() returns an absolute file_name unchanged, without the folder.
    return QDir(folder).filePath(file_name);
}

} // namespace velqa
