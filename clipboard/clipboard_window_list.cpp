// The history window's list in step with the controller's loaded rows and with the cursor and
// marks of the selection manager; where the window goes when shown; the pastes it starts.
#include "clipboard/clipboard_controller.h"
#include "clipboard/clipboard_item_delegate.h"
#include "clipboard/clipboard_mouse_controller.h"
#include "clipboard/clipboard_window.h"
#include "clipboard/history_search_row.h"
#include "clipboard/selection_manager.h"
#include "clipboard/window_placement.h"
#include "core/logger.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"

#include <QCursor>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace velqa::clipboard {

namespace {

const QString kListTag = QStringLiteral("Clipboard");
const char* const kListContext = "ClipboardWindow";
// The number of fill attempts that a fresh load puts into fill_budget_; appended pages do not
// renew it.
constexpr int kListFillBudget = 3;

// The row is created without an owner. The caller must hand it to the list, which then deletes it.
QListWidgetItem* make_row(const ClipboardItem& item)
{
    auto* row = new QListWidgetItem;
    ClipboardWindow::set_item_data(row, item);
    return row;
}

} // namespace

// Wires the controller's signals to the list, so that later changes to the loaded rows arrive as
// small steps instead of full rebuilds.
void ClipboardWindow::connect_controller()
{
    connect(controller_, &ClipboardController::data_loaded, this, &ClipboardWindow::on_data_loaded);
    connect(controller_, &ClipboardController::reload_required, this, [this] { controller_->reload(); });
    // The fill check waits for the next turn of the event loop, when the handlers of this load are
    // done and the list can be measured. Passing the window as context drops the call if the
    // window is gone by then.
    connect(controller_, &ClipboardController::load_completed, this, [this] {
        search_->update_filter_type_button();
        QTimer::singleShot(0, this, &ClipboardWindow::load_more_if_unfilled);
    });
    connect(controller_, &ClipboardController::item_inserted, this, &ClipboardWindow::on_item_inserted);
    connect(controller_, &ClipboardController::item_moved_to_top, this, &ClipboardWindow::on_item_moved_to_top);
    connect(controller_, &ClipboardController::item_removed, this, &ClipboardWindow::on_item_removed);
    connect(controller_, &ClipboardController::item_row_moved, this, &ClipboardWindow::on_item_row_moved);
    connect(controller_, &ClipboardController::item_updated, this, &ClipboardWindow::on_item_updated);
}

void ClipboardWindow::connect_selection()
{
    connect(selection_, &SelectionManager::marks_changed, this, &ClipboardWindow::on_marks_changed);
    // Moving the cursor changes how rows are drawn but not their height, so a repaint is enough.
    connect(selection_, &SelectionManager::cursor_changed, this, [this](std::optional<qint64> id) {
        delegate_->cursor_id = id;
        list_->viewport()->update();
    });
    connect(selection_, &SelectionManager::item_activated, this, [this](qint64 id) { paste_item(id); });
}

// Keeps the id in its own role beside the whole record, so lookups by id need not unpack the
// record. The handlers below rely on both roles being filled.
void ClipboardWindow::set_item_data(QListWidgetItem* row, const ClipboardItem& item)
{
    row->setData(Qt::UserRole, item.id);
    row->setData(Qt::UserRole + 1, QVariant::fromValue(item));
}

// Adds a further page below the present rows and leaves the selection manager alone, so cursor and
// marks survive scrolling.
void ClipboardWindow::append_items(const QList<ClipboardItem>& items)
{
    log_debug(LogMessage("📝 _append_items 被调用，准备追加 {count} 条数据", {{QStringLiteral("count"), items.size()}}),
              kListTag);
    // Stops the view from repainting after every added row; the repaint follows once at the end.
    list_->setUpdatesEnabled(false);
    for (const ClipboardItem& item : items)
        list_->addItem(make_row(item));
    list_->setUpdatesEnabled(true);
    list_->viewport()->update();
}

// Refills the list from the controller's loaded items, with no new load, after reading the display
// settings again. It is the common path for changes that affect the height or look of all rows.
void ClipboardWindow::rebuild_list()
{
    // Reset before the rows go, so the selection manager holds no cursor on a row that is about to
    // be deleted.
    selection_->reset();
    list_->setUpdatesEnabled(false);
    list_->clear();
    const ToolSettingsManager* settings = ToolSettingsManager::instance();
    delegate_->show_metadata = settings->clipboard_show_metadata();
    delegate_->set_font_size(font_size_);
    delegate_->display_lines = std::clamp(settings->clipboard_display_lines(), 1, 5);
    delegate_->set_theme(theme_);
    // One-line rows with small thumbnails are all one line high: the list then lays its rows out
    // by one height instead of asking the painter for every row again after each loaded page.
    list_->setUniformItemSizes(delegate_->display_lines == 1 && delegate_->image_size_mode == 1);
    for (const ClipboardItem& item : controller_->items())
        list_->addItem(make_row(item));
    list_->setUpdatesEnabled(true);
    // Heights may differ from before under the new settings, so the layout is forced now rather
    // than left to the view.
    list_->doItemsLayout();
    list_->viewport()->update();
}

// Stores a line count between 1 and 5 and rebuilds; 0 becomes 1 and 9 becomes 5. The value is then
// read back through the settings, so the delegate shows what was stored.
void ClipboardWindow::apply_display_lines(int lines)
{
    ToolSettingsManager* settings = ToolSettingsManager::instance();
    settings->set_value(QStringLiteral("clipboard_display_lines"), std::clamp(lines, 1, 5));
    delegate_->display_lines = std::clamp(settings->clipboard_display_lines(), 1, 5);
    rebuild_list();
}

void ClipboardWindow::on_data_loaded(const QList<ClipboardItem>& items, bool fresh)
{
    if (!fresh) {
        append_items(items);
        return;
    }
    fill_budget_ = kListFillBudget;
    // Either a non-empty page or rows already in the controller lead to a rebuild, which draws
    // from the controller's list and not from items. Only when both are empty is the list just
    // cleared.
    if (!items.isEmpty() || !controller_->items().isEmpty()) {
        rebuild_list();
    } else {
        selection_->reset();
        list_->clear();
    }
}

void ClipboardWindow::on_item_inserted(const ClipboardItem& item, int row)
{
    list_->insertItem(row, make_row(item));
    // The selection manager is told after the row is in the list, so the row numbers it works with
    // already count the new one.
    selection_->on_row_inserted(row);
}

// Searches from the top and compares ids; returns -1 for an id that has no row in the list.
int ClipboardWindow::row_of(qint64 id) const
{
    for (int row = 0; row < list_->count(); ++row) {
        if (list_->item(row)->data(Qt::UserRole).toLongLong() == id)
            return row;
    }
    return -1;
}

void ClipboardWindow::on_item_moved_to_top(qint64 id, int row)
{
    const int from = row_of(id);
    // An id without a row, or one already in place, needs no move, and the selection manager is
    // not told of one.
    if (from < 0 || from == row)
        return;
    QListWidgetItem* taken = list_->takeItem(from);
    // takeItem gave up ownership without deleting the row; inserting it hands it back with its
    // data intact.
    list_->insertItem(row, taken);
    selection_->on_row_moved(from, row);
}

void ClipboardWindow::on_item_removed(int row)
{
    QListWidgetItem* item = list_->item(row);
    if (!item)
        return;
    // The id must be read before the row is deleted, since unmark needs it afterwards.
    const qint64 id = item->data(Qt::UserRole).toLongLong();
    {
        // Taking the current row out makes the list pick another and signal it. The signals are
        // held back, and the selection manager learns of the removal from the explicit calls
        // below.
        const QSignalBlocker blocker(list_);
        delete list_->takeItem(row);
    }
    selection_->on_row_removed(row);
    selection_->unmark(id);
    // With a row less the list may no longer fill its viewport, so it checks whether to load more.
    QTimer::singleShot(0, this, &ClipboardWindow::load_more_if_unfilled);
}

void ClipboardWindow::on_item_row_moved(int from, int to)
{
    if (!list_->item(from))
        return;
    {
        const QSignalBlocker blocker(list_);
        QListWidgetItem* taken = list_->takeItem(from);
        // The row has been taken out by now, so count is one lower. In a list of 5, moving row 0
        // to 4 leaves 4 rows, and index 4 means the end.
        list_->insertItem(std::clamp(to, 0, list_->count()), taken);
    }
    selection_->on_row_moved(from, to);
}

void ClipboardWindow::on_item_updated(int row, const ClipboardItem& item)
{
    QListWidgetItem* existing = list_->item(row);
    // Replaces the record only if the row still belongs to the same id; an update that arrives
    // after rows have shifted must not overwrite a different item.
    if (existing && existing->data(Qt::UserRole).toLongLong() == item.id)
        existing->setData(Qt::UserRole + 1, QVariant::fromValue(item));
}

void ClipboardWindow::on_marks_changed()
{
    delegate_->set_marked_ids(selection_->marked_ids());
    if (delegate_->display_lines > 1)
        list_->doItemsLayout();
    list_->viewport()->update();
}

// Gathers the screens, the saved position, the pointer and the window's present size, and leaves
// the choice to position_on_show. The size must be settled before this runs.
void ClipboardWindow::place_on_show()
{
    QList<ScreenArea> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back({screen->geometry(), screen->availableGeometry()});
    PlacementRequest request;
    request.reopen_at_saved = ToolSettingsManager::instance()->clipboard_open_position() == QLatin1String("previous");
    // A saved position counts only when both coordinates are there.
    if (saved_x_ && saved_y_)
        request.saved = QPoint(*saved_x_, *saved_y_);
    request.current = pos();
    request.size = size();
    request.pointer = QCursor::pos();
    request.avoid = avoid_rect_;
    // The rectangle to avoid holds for one showing; without the reset it would also push the next
    // one aside.
    avoid_rect_ = QRect();
    move(position_on_show(request, screens));
}

// Reads the setting when it is called, that is, when the paste runs its callback.
void ClipboardWindow::close_after_paste()
{
    if (ToolSettingsManager::instance()->clipboard_close_after_paste())
        close();
}

// Reads the setting now, unlike close_after_paste, and returns an empty function when the window
// is to stay open.
std::function<void()> ClipboardWindow::paste_close_callback()
{
    if (!ToolSettingsManager::instance()->clipboard_close_after_paste())
        return {};
    return [this] { close(); };
}

void ClipboardWindow::paste_single_item(qint64 id)
{
    if (controller_->paste_item(id, paste_close_callback(), true))
        emit item_pasted(id);
}

// Pastes one item, or the whole marked set if the item is part of it. With 3 and 5 marked, asking
// for 5 pastes both; asking for 7 clears the marks and pastes 7 alone.
bool ClipboardWindow::paste_item(qint64 id, bool force)
{
    mouse_->cancel_pending_click();
    const QList<qint64> marked = selection_->marked_ids(false);
    if (marked.size() >= 2 && marked.contains(id))
        return paste_marked_items(marked, false, force);
    selection_->clear_marks();
    // In a file group, file-like items are opened instead. The result is false because nothing was
    // pasted.
    if (in_file_group() && is_file_like_item(id)) {
        open_item(id);
        return false;
    }
    const bool written = controller_->paste_item(
        id, [this] { close_after_paste(); }, force);
    if (written)
        emit item_pasted(id);
    return written;
}

bool ClipboardWindow::paste_marked_items(const QList<qint64>& ids, bool plain_text, bool force,
                                         const QString& direction)
{
    mouse_->cancel_pending_click();
    // With force set, files are pasted even in a file group. Otherwise one item that is not
    // file-like is enough to turn opening into pasting.
    if (!force && in_file_group() &&
        std::all_of(ids.begin(), ids.end(), [this](qint64 id) { return is_file_like_item(id); })) {
        selection_->clear_marks();
        for (const qint64 id : ids)
            open_item(id);
        return false;
    }
    // Only a set made up of images is stitched. An id whose record is not loaded counts as no
    // image, and a plain-text paste skips the stitching check.
    const bool stitch = !plain_text && std::all_of(ids.begin(), ids.end(), [this](qint64 id) {
        const std::optional<ClipboardItem> item = controller_->loaded_record(id);
        return item && item->content_type == ContentKind::Image;
    });
    // Checked before the paste starts, and the marks stay, so the user can unmark a few images and
    // try again.
    if (stitch && !controller_->merged_image_within_limit(ids, direction)) {
        StandardDialog::showMessage(this, tr("Images Too Large", kListContext),
                                    tr("The stitched image would be too large. Select fewer images.", kListContext));
        return false;
    }
    const bool written = controller_->paste_items(
        ids, [this] { close_after_paste(); }, force, plain_text, direction);
    // After a failed paste the marks are kept for another attempt.
    if (written)
        selection_->clear_marks();
    return written;
}

bool ClipboardWindow::paste_selection(bool plain_text, bool force)
{
    const QList<qint64> marked = selection_->marked_ids(false);
    if (marked.size() >= 2)
        return paste_marked_items(marked, plain_text, force);
    // A single mark goes before the cursor: with item 5 marked and the cursor on 8, item 5 is
    // pasted.
    std::optional<qint64> id = marked.isEmpty() ? selection_->current_item_id() : std::optional(marked.front());
    // Right after opening no row has the cursor yet: Enter takes the newest row.
    if (!id && !controller_->items().isEmpty())
        id = controller_->items().front().id;
    if (!id)
        return false;
    return plain_text ? paste_item_plain(*id) : paste_item(*id, force);
}

// Text goes out without formatting and files as links; other kinds have no plain form here and
// take the normal paste.
bool ClipboardWindow::paste_item_plain(qint64 id)
{
    const std::optional<ClipboardItem> item = controller_->loaded_item(id);
    if (!item)
        return false;
    // Cleared before the branches, so the fallback to paste_item cannot turn into a paste of a
    // marked set.
    selection_->clear_marks();
    const auto after = [this] { close_after_paste(); };
    if (item->content_type == ContentKind::Text)
        return controller_->special_paste_text(id, QStringLiteral("special_paste_plain_text"), after);
    if (item->content_type == ContentKind::File)
        return controller_->special_paste_file(id, QStringLiteral("file_paste_links"), after);
    return paste_item(id);
}

} // namespace velqa::clipboard
