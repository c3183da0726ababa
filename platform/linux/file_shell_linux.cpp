// Reveal asks the desktop's file manager over D-Bus (org.freedesktop.FileManager1 ShowItems,
// one call per folder so that each folder gets its window); when no file manager answers, the
// folder itself is opened with xdg-open. Icons come from the icon theme by MIME type.
#include "platform/file_shell.h"

#include <QAbstractFileIconProvider>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

namespace velqa::platform {

namespace {

const QString kFileShellService = QStringLiteral("org.freedesktop.FileManager1");
const QString kFileShellPath = QStringLiteral("/org/freedesktop/FileManager1");

void open_folder(const QString& folder)
{
    // Only a real folder is handed on: a file path would be opened with its own program.
    if (QFileInfo(folder).isDir())
        QProcess::startDetached(QStringLiteral("xdg-open"), {folder});
}

void show_items(const QString& folder, const QStringList& files)
{
    QStringList uris;
    for (const QString& file : files)
        if (QFileInfo::exists(file) || QFileInfo(file).isSymLink())
            uris.append(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded));
    if (uris.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        open_folder(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kFileShellService, kFileShellPath, kFileShellService,
                                                       QStringLiteral("ShowItems"));
    call << uris << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher* done) {
        if (QDBusPendingReply<>(*done).isError())
            open_folder(folder);
        done->deleteLater();
    });
}

QIcon theme_icon(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return QIcon::fromTheme(QStringLiteral("folder"));
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    return icon;
}

class LinuxFileShell final : public FileShell {
  public:
    LinuxFileShell()
    {
        // Without a desktop session Qt looks only in "hicolor", which holds no type icons.
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
                QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    }

    void reveal(const QStringList& paths) override
    {
        for (const auto& [folder, files] : files_by_folder(paths))
            show_items(folder, files);
    }

    QImage file_icon(const QString& path, int size) override
    {
        QIcon icon = theme_icon(path);
        if (icon.isNull() && QFileInfo::exists(path))
            icon = provider_.icon(QFileInfo(path));
        if (icon.isNull())
            return {};
        return icon.pixmap(QSize(size, size)).toImage();
    }

  private:
    QAbstractFileIconProvider provider_;
};

} // namespace

std::unique_ptr<FileShell> make_file_shell()
{
    return std::make_unique<LinuxFileShell>();
}

} // namespace velqa::platform
