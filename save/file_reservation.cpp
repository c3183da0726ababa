#include "save/file_reservation.h"

#include "core/logger.h"
#include "settings/tool_settings_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace velqa {

QString reserve_unique_file_path(const QString& stem, const QString& extension)
{
    for (int attempt = 0; attempt < kReservationAttempts; ++attempt) {
        const QString candidate =
            attempt == 0 ? stem + extension : stem + QLatin1Char('_') + QString::number(attempt) + extension;
        QFile file(candidate);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            return candidate;
        }
        // Only a taken name moves on; any other refusal (no right, no such folder) is final.
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            throw std::runtime_error("Unable to reserve screenshot filename");
    }
    throw std::runtime_error("No free screenshot filename after 10000 attempts");
}

void discard_empty_file(const QString& path)
{
    const QFileInfo info(path);
    if (info.isFile() && !info.isSymLink() && info.size() == 0)
        QFile::remove(path);
}

QString create_folder(const QString& folder)
{
    std::error_code error;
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
        return file_name;
    }
    return QDir(folder).filePath(file_name);
}

} // namespace velqa
