// Activating an item of a file group opens it instead of pasting: a link in the browser, a file
// with its default application. Both go on the next turn of the event loop, and the window hides
// shortly after so the opened program comes to the front.
#include "clipboard/clipboard_manager.h"
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/clipboard_window.h"
#include "clipboard/item_display.h"
#include "core/logger.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace velqa::clipboard {

namespace {

// Decides whether an item is a link or a file and hands it to the system to open. The loaded
// record picks the route, then open_url or open_file reads the item again from the store and
// checks it. Both finish in open_soon, which also hides the window, so an item that fails a check
// leaves the window as it was.
constexpr qint64 kFileGroupType = 1;
constexpr int kHideAfterOpenMs = 50;

} // namespace

// False when the history is shown, and also when the current group's id is no longer among the
// groups.
bool ClipboardWindow::in_file_group() const
{
    const std::optional<qint64> current = controller_->current_group();
    if (!current)
        return false;
    const QList<ClipboardGroup> groups = controller_->groups();
    return std::any_of(groups.begin(), groups.end(), [&](const ClipboardGroup& group) {
        return group.id == *current && group.group_type == kFileGroupType;
    });
}

bool ClipboardWindow::is_file_like_item(qint64 id) const
{
    const std::optional<ClipboardItem> item = controller_->loaded_record(id);
    return item && group_type_accepts(kFileGroupType, *item);
}

// An item that isn't loaded takes the file route, where the store lookup decides whether there is
// anything to open.
void ClipboardWindow::open_item(qint64 id)
{
    const std::optional<ClipboardItem> item = controller_->loaded_record(id);
    if (item && item->content_type == ContentKind::Text && item->sub_kind == QLatin1String("url"))
        open_url(id);
    else
        open_file(id);
}

void ClipboardWindow::open_soon(const QUrl& url)
{
    // The window is the context of both timers, so neither fires once it is destroyed. The url is
    // captured by copy because the caller's is gone by then.
    QTimer::singleShot(0, this, [url] { QDesktopServices::openUrl(url); });
    QTimer::singleShot(kHideAfterOpenMs, this, [this] { hide(); });
}

void ClipboardWindow::open_file(qint64 id)
{
    const std::optional<ClipboardItem> item = store_->item(id);
    if (!item)
        return;
    if (item->content_type == ContentKind::File) {
        QJsonParseError error;
        // Parsed only to detect and log damaged content; the paths themselves come from
        // item_file_paths. Items of other kinds skip this test.
        QJsonDocument::fromJson(item->content.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) {
            log_warning(LogMessage("打开文件失败: {e}", {{QStringLiteral("e"), error.errorString()}}),
                        QStringLiteral("Clipboard"));
            return;
        }
    }
    const QStringList paths = item_file_paths(*item);
    if (paths.isEmpty())
        return;
    // Only the first path is opened, even when the item holds several.
    const QString path = QDir::toNativeSeparators(paths.front());
    if (QFileInfo::exists(path))
        open_soon(QUrl::fromLocalFile(path));
}

void ClipboardWindow::open_url(qint64 id)
{
    const std::optional<ClipboardItem> item = store_->item(id);
    if (!item || item->sub_kind != QLatin1String("url"))
        return;
    QString text = item->content.trimmed();
    // Without a scheme QUrl would take the text for a relative path. The prefix matches in any
    // letter case, and other text is left as it is.
    if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        text.prepend(QLatin1String("https://"));
    const QUrl url(text, QUrl::TolerantMode);
    if (url.isValid())
        open_soon(url);
}

} // namespace velqa::clipboard
