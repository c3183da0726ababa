// The history's pastes by the window's rules: marked items paste together, a file group opens its
// file-like items instead (a link in the browser, a file with its default application, both on
// the next turn of the event loop, the window hidden shortly after so that the opened program
// comes to the front), and the window closes after a paste when the user asked for it.
#include "clipboard/clipboard_manager.h"
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/history_actions.h"
#include "clipboard/history/history_part_hosts.h"
#include "clipboard/history/selection_manager.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>

namespace velqa::clipboard {

namespace {

// Sends every paste to the controller, by two routes. Choices such as paste_chosen go there
// directly with force set and leave marks alone. A pick goes through paste_item and Enter through
// paste_selection, which first settle whether one item or all marked ones are meant and whether a
// file group opens them instead. Opening returns false, since nothing was pasted. The close step
// travels along as a callback.
const char* const kPasteContext = "ClipboardWindow";
constexpr qint64 kFileGroupType = 1;
constexpr int kHideAfterOpenMs = 50;

} // namespace

void HistoryActions::close_after_paste()
{
    // The setting is read when the callback runs, whereas paste_close_callback reads it when the
    // paste is requested. Switched off between the two, it keeps the window open here but not
    // there.
    if (ToolSettingsManager::instance()->clipboard_close_after_paste())
        view_.view_widget()->close();
}

std::function<void()> HistoryActions::paste_close_callback()
{
    if (!ToolSettingsManager::instance()->clipboard_close_after_paste())
        return {};
    return [this] { view_.view_widget()->close(); };
}

void HistoryActions::paste_chosen(qint64 id)
{
    // Bypasses paste_item, so the chosen item is pasted alone even when it is one of several
    // marked, and a file group does not open it.
    if (controller_->paste().paste_item(id, paste_close_callback(), true))
        emit item_pasted(id);
}

void HistoryActions::paste_picked(qint64 id)
{
    paste_item(id);
}

void HistoryActions::paste_cursor_or_marked(bool plain_text)
{
    paste_selection(plain_text);
}

void HistoryActions::paste_edited_text(const QString& text)
{
    controller_->paste().paste_text(text, paste_close_callback(), true);
}

void HistoryActions::paste_path_as_files(qint64 id)
{
    if (controller_->paste().paste_item_as_file(id, paste_close_callback(), true))
        emit item_pasted(id);
}

// Reported pasted whatever the outcome, as a special paste always is.
void HistoryActions::paste_special_text(qint64 id, const QString& option)
{
    controller_->paste().special_paste_text(id, option, paste_close_callback(), true);
    emit item_pasted(id);
}

void HistoryActions::paste_special_file(qint64 id, const QString& option)
{
    controller_->paste().special_paste_file(id, option, paste_close_callback(), true);
    emit item_pasted(id);
}

void HistoryActions::paste_colour_format(qint64 id, int format)
{
    if (controller_->paste().paste_color_format(id, format, paste_close_callback(), true))
        emit item_pasted(id);
}

void HistoryActions::paste_marked(const QList<qint64>& ids, bool plain_text, const QString& direction)
{
    // Force is set, so marked files in a file group are pasted rather than opened.
    paste_marked_items(ids, plain_text, true, direction);
}

// Marks decide first. With 4 and 7 marked, picking 7 pastes both; picking 9 clears the marks and
// handles 9 alone. A single mark never merges.
bool HistoryActions::paste_item(qint64 id, bool force)
{
    view_.drop_pending_click();
    const QList<qint64> marked = selection_->marked_ids(false);
    if (marked.size() >= 2 && marked.contains(id))
        return paste_marked_items(marked, false, force);
    selection_->clear_marks();
    if (in_file_group() && is_file_like_item(id)) {
        open_item(id);
        // False tells the caller that nothing was pasted, and item_pasted stays silent as well.
        return false;
    }
    const bool written = controller_->paste().paste_item(
        id, [this] { close_after_paste(); }, force);
    if (written)
        emit item_pasted(id);
    return written;
}

bool HistoryActions::paste_marked_items(const QList<qint64>& ids, bool plain_text, bool force, const QString& direction)
{
    // Repeated from paste_item because paste_marked and paste_selection come here without passing
    // through it.
    view_.drop_pending_click();
    // Opening needs every item to be file-like: one plain text among them sends the whole
    // selection on to pasting.
    if (!force && in_file_group() &&
        std::all_of(ids.begin(), ids.end(), [this](qint64 id) { return is_file_like_item(id); })) {
        selection_->clear_marks();
        for (const qint64 id : ids)
            open_item(id);
        return false;
    }
    // Used only to decide on the size check. One item that is not an image, or whose record is not
    // loaded, skips the check, as does a plain-text paste.
    const bool stitch = !plain_text && std::all_of(ids.begin(), ids.end(), [this](qint64 id) {
        const std::optional<ClipboardItem> item = controller_->rows().loaded_record(id);
        return item && item->content_type == ContentKind::Image;
    });
    if (stitch && !controller_->paste().merged_image_within_limit(ids, direction)) {
        StandardDialog::showMessage(
            view_.view_widget(), velqa::tr("Images Too Large", kPasteContext),
            velqa::tr("The stitched image would be too large. Select fewer images.", kPasteContext));
        // The marks stay, so the user can unmark a few images and try again.
        return false;
    }
    const bool written = controller_->paste().paste_items(
        ids, [this] { close_after_paste(); }, force, plain_text, direction);
    // A paste that was not written keeps the marks for another attempt.
    if (written)
        selection_->clear_marks();
    return written;
}

// Picks the target in order: two or more marks merge, a single mark wins over the cursor, then
// comes the cursor's item, then the first loaded row. An empty list with no cursor returns false.
bool HistoryActions::paste_selection(bool plain_text, bool force)
{
    const QList<qint64> marked = selection_->marked_ids(false);
    if (marked.size() >= 2)
        return paste_marked_items(marked, plain_text, force);
    std::optional<qint64> id = marked.isEmpty() ? selection_->current_item_id() : std::optional(marked.front());
    // Right after opening no row has the cursor yet: Enter takes the newest row.
    if (!id && !controller_->rows().items().isEmpty())
        id = controller_->rows().items().front().id;
    if (!id)
        return false;
    return plain_text ? paste_item_plain(*id) : paste_item(*id, force);
}

bool HistoryActions::paste_item_plain(qint64 id)
{
    const std::optional<ClipboardItem> item = controller_->rows().loaded_item(id);
    if (!item)
        return false;
    // Cleared only once the item is known to be loaded, so a failed lookup leaves the selection
    // alone.
    selection_->clear_marks();
    const auto after = [this] { close_after_paste(); };
    if (item->content_type == ContentKind::Text)
        return controller_->paste().special_paste_text(id, QStringLiteral("special_paste_plain_text"), after);
    if (item->content_type == ContentKind::File)
        return controller_->paste().special_paste_file(id, QStringLiteral("file_paste_links"), after);
    // Other kinds, such as images, have no plain form here and take the ordinary paste.
    return paste_item(id);
}

// Looks the shown group up in a fresh list, so an id whose group is gone counts as no file group,
// as does having no current group.
bool HistoryActions::in_file_group() const
{
    const std::optional<qint64> current = controller_->pages().current_group();
    if (!current)
        return false;
    const QList<ClipboardGroup> groups = controller_->edits().groups();
    return std::any_of(groups.begin(), groups.end(), [&](const ClipboardGroup& group) {
        return group.id == *current && group.group_type == kFileGroupType;
    });
}

bool HistoryActions::is_file_like_item(qint64 id) const
{
    const std::optional<ClipboardItem> item = controller_->rows().loaded_record(id);
    // An item that is not loaded counts as not file-like, so it is never opened on a guess.
    return item && group_type_accepts(kFileGroupType, *item);
}

void HistoryActions::open_item(qint64 id)
{
    const std::optional<ClipboardItem> item = controller_->rows().loaded_record(id);
    if (item && item->content_type == ContentKind::Text && item->sub_kind == QLatin1String("url"))
        open_link_of(id);
    else
        open_file(id);
}

// Both timers start now: the open fires on the next turn, the hide about 50 ms after this call.
// The url is copied into the lambda because the caller's is gone by then. Several items opened
// together each set their own hide, and hiding a hidden window changes nothing.
void HistoryActions::open_soon(const QUrl& url)
{
    QTimer::singleShot(0, this, [url] { QDesktopServices::openUrl(url); });
    QTimer::singleShot(kHideAfterOpenMs, this, [this] { view_.view_widget()->hide(); });
}

void HistoryActions::open_file(qint64 id)
{
    const std::optional<ClipboardItem> item = store_->item(id);
    if (!item)
        return;
    const std::optional<QString> path = first_native_path(*item, "打开文件失败: {e}");
    // A path that no longer exists schedules nothing, so the window stays visible too. Folders
    // pass this test as well as files.
    if (path && QFileInfo::exists(*path))
        open_soon(QUrl::fromLocalFile(*path));
}

void HistoryActions::open_link_of(qint64 id)
{
    const std::optional<ClipboardItem> item = store_->item(id);
    // Checked here although open_item has already done so, because the command table calls this
    // method directly.
    if (!item || item->sub_kind != QLatin1String("url"))
        return;
    QString text = item->content.trimmed();
    if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        text.prepend(QLatin1String("https://"));
    const QUrl url(text, QUrl::TolerantMode);
    if (url.isValid())
        open_soon(url);
}

} // namespace velqa::clipboard
