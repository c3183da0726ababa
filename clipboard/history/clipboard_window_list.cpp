// The history window's wiring of its rows to the controller, where the window goes when shown, and
// the pastes it starts.
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/clipboard_item_delegate.h"
#include "clipboard/history/clipboard_mouse_controller.h"
#include "clipboard/history/clipboard_window.h"
#include "clipboard/history/history_list_rows.h"
#include "clipboard/history/history_search_row.h"
#include "clipboard/history/selection_manager.h"
#include "clipboard/history/window_placement.h"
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

const char* const kListContext = "ClipboardWindow";

} // namespace

void ClipboardWindow::connect_controller()
{
    connect(controller_, &ClipboardController::reload_required, this, [this] { controller_->reload(); });
    connect(controller_, &ClipboardController::load_completed, this, [this] {
        if (search_)
            search_->update_filter_type_button();
    });
}

void ClipboardWindow::rebuild_list()
{
    rows_->rebuild(theme_, font_size_);
}

void ClipboardWindow::apply_display_lines(int lines)
{
    ToolSettingsManager* settings = ToolSettingsManager::instance();
    settings->set_value(QStringLiteral("clipboard_display_lines"), std::clamp(lines, 1, 5));
    delegate_->display_lines = std::clamp(settings->clipboard_display_lines(), 1, 5);
    rebuild_list();
}

void ClipboardWindow::place_on_show()
{
    QList<ScreenArea> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back({screen->geometry(), screen->availableGeometry()});
    PlacementRequest request;
    request.reopen_at_saved = ToolSettingsManager::instance()->clipboard_open_position() == QLatin1String("previous");
    if (saved_x_ && saved_y_)
        request.saved = QPoint(*saved_x_, *saved_y_);
    request.current = pos();
    request.size = size();
    request.pointer = QCursor::pos();
    request.avoid = avoid_rect_;
    avoid_rect_ = QRect();
    move(position_on_show(request, screens));
}

void ClipboardWindow::close_after_paste()
{
    if (ToolSettingsManager::instance()->clipboard_close_after_paste())
        close();
}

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

bool ClipboardWindow::paste_item(qint64 id, bool force)
{
    mouse_->cancel_pending_click();
    const QList<qint64> marked = selection_->marked_ids(false);
    if (marked.size() >= 2 && marked.contains(id))
        return paste_marked_items(marked, false, force);
    selection_->clear_marks();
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
    if (!force && in_file_group() &&
        std::all_of(ids.begin(), ids.end(), [this](qint64 id) { return is_file_like_item(id); })) {
        selection_->clear_marks();
        for (const qint64 id : ids)
            open_item(id);
        return false;
    }
    const bool stitch = !plain_text && std::all_of(ids.begin(), ids.end(), [this](qint64 id) {
        const std::optional<ClipboardItem> item = controller_->loaded_record(id);
        return item && item->content_type == ContentKind::Image;
    });
    if (stitch && !controller_->merged_image_within_limit(ids, direction)) {
        StandardDialog::showMessage(this, tr("Images Too Large", kListContext),
                                    tr("The stitched image would be too large. Select fewer images.", kListContext));
        return false;
    }
    const bool written = controller_->paste_items(
        ids, [this] { close_after_paste(); }, force, plain_text, direction);
    if (written)
        selection_->clear_marks();
    return written;
}

bool ClipboardWindow::paste_selection(bool plain_text, bool force)
{
    const QList<qint64> marked = selection_->marked_ids(false);
    if (marked.size() >= 2)
        return paste_marked_items(marked, plain_text, force);
    std::optional<qint64> id = marked.isEmpty() ? selection_->current_item_id() : std::optional(marked.front());
    // Right after opening no row has the cursor yet: Enter takes the newest row.
    if (!id && !controller_->items().isEmpty())
        id = controller_->items().front().id;
    if (!id)
        return false;
    return plain_text ? paste_item_plain(*id) : paste_item(*id, force);
}

bool ClipboardWindow::paste_item_plain(qint64 id)
{
    const std::optional<ClipboardItem> item = controller_->loaded_item(id);
    if (!item)
        return false;
    selection_->clear_marks();
    const auto after = [this] { close_after_paste(); };
    if (item->content_type == ContentKind::Text)
        return controller_->special_paste_text(id, QStringLiteral("special_paste_plain_text"), after);
    if (item->content_type == ContentKind::File)
        return controller_->special_paste_file(id, QStringLiteral("file_paste_links"), after);
    return paste_item(id);
}

} // namespace velqa::clipboard
