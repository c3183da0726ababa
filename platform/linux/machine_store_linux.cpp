#include "platform/base/machine_store.h"

#include "platform/base/private_files.h"
#include "platform/base/user_folders.h"

#include <QDir>
#include <QFileInfo>

namespace velqa::platform {

MachineStore::MachineStore(QString root) : root_(root.isEmpty() ? default_root() : std::move(root)) {}

QString MachineStore::default_root()
{
    return QDir(roaming_app_data_dir()).filePath(QStringLiteral("velqa-registry"));
}

QString MachineStore::file_for_key(const QString& key_path) const
{
    const QStringList segments = key_path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return {};
    QStringList parts;
    for (const QString& segment : segments) {
        if (segment == QLatin1String(".") || segment == QLatin1String("..") || segment.contains(QLatin1Char('/')) ||
            segment.contains(QChar(0)))
            return {};
        parts << segment.toLower();
    }
    return root_ + QLatin1Char('/') + parts.join(QLatin1Char('/')) + QStringLiteral(".ini");
}

bool MachineStore::key_exists(const QString& key_path) const
{
    // An opened key's file is there before its first value: only a value makes the key.
    const QString file = file_for_key(key_path);
    const QFileInfo info(file);
    return !file.isEmpty() && info.isFile() && info.size() > 0;
}

std::unique_ptr<QSettings> MachineStore::open_key(const QString& key_path) const
{
    const QString file = file_for_key(key_path);
    if (file.isEmpty())
        return nullptr;
    QDir().mkpath(QFileInfo(file).absolutePath());
    // A key holds what the settings file holds, and is the owner's alone as that file is.
    keep_file_private(file);
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

} // namespace velqa::platform
