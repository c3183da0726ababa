#include "clipboard/history/path_kind.h"

#include "platform/base/volume_kind.h"

#include <QDir>
#include <QFileInfo>

namespace velqa::clipboard {

namespace {

PathKind volume_of(const QString& path)
{
    const QFileInfo info(path);
    QString existing = info.absoluteFilePath();
    // A file that is gone still tells its mount by the nearest folder that exists.
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            break;
        existing = parent;
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return PathKind::Local;
    switch (platform::base::volume_kind(QFile::encodeName(canonical).toStdString())) {
    case platform::base::VolumeKind::network:
        return PathKind::Network;
    case platform::base::VolumeKind::offline:
        return PathKind::Offline;
    case platform::base::VolumeKind::local:
        break;
    }
    return PathKind::Local;
}

} // namespace

PathKind classify_path(const QString& path)
{
    QString native = QDir::toNativeSeparators(path);
    const QString long_prefix = QStringLiteral("\\\\?\\");
    if (native.startsWith(QLatin1String("\\\\"))) {
        if (!native.startsWith(long_prefix))
            return PathKind::Network;
        if (native.mid(long_prefix.size()).startsWith(QLatin1String("UNC\\"), Qt::CaseInsensitive))
            return PathKind::Network;
        native = native.mid(long_prefix.size());
    }
    return volume_of(native);
}

} // namespace velqa::clipboard
