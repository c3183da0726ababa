// The history window's quick edit: a text item edited in its popup beside the item's row, and what
// the popup's ending asks for (a paste of the edited or stored text, a save, the window kept or
// left to hide).
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/clipboard_mouse_controller.h"
#include "clipboard/history/clipboard_window.h"
#include "clipboard/history/history_actions.h"
#include "clipboard/history/history_list_rows.h"
#include "clipboard/history/preview_popup.h"
#include "clipboard/history/quick_edit_popup.h"
#include "settings/tool_settings_manager.h"

#include <QCursor>
#include <QListWidget>
#include <QTimer>

namespace velqa::clipboard {

namespace {

// Opens one reusable popup for editing a loaded text item and acts on the result it sends back.
// The result may ask for a paste, a save or both, and otherwise settles whether the window takes
// the focus again or is checked for hiding.
constexpr int kQuickEditHideCheckMs = 100;

} // namespace

bool ClipboardWindow::quick_edit_open() const
{
    return quick_edit_popup_ && quick_edit_popup_->is_editing();
}

void ClipboardWindow::quick_edit_item(qint64 id)
{
    mouse_->cancel_pending_click();
    const std::optional<ClipboardItem> item = controller_->rows().loaded_item(id);
    if (!item)
        return;
    // Created on first use and kept, so finished is connected once and each ending is handled
    // once.
    if (!quick_edit_popup_) {
        quick_edit_popup_ = new QuickEditPopup(this, [](const QString& shortcut_id) {
            return ToolSettingsManager::instance()->inapp_shortcut(shortcut_id);
        });
        connect(quick_edit_popup_, &QuickEditPopup::finished, this, &ClipboardWindow::apply_quick_edit_result);
    }
    PreviewPopup::instance()->hide_preview();
    // The pointer's position serves when the item has no row or its row has no visible rectangle;
    // otherwise the popup is anchored at the row's top left corner.
    QPoint anchor = QCursor::pos();
    const int row = rows_->row_of(id);
    if (row >= 0) {
        const QRect rect = list_->visualItemRect(list_->item(row));
        if (!rect.isNull())
            anchor = list_->viewport()->mapToGlobal(rect.topLeft());
    }
    quick_edit_popup_->open(*item, anchor, frameGeometry(), theme_);
}

void ClipboardWindow::apply_quick_edit_result(const QuickEditResult& result)
{
    if (isVisible())
        PreviewPopup::instance()->hide_preview();
    const std::optional<ClipboardItem> item = controller_->rows().loaded_item(result.item_id);
    // Paste without save: unchanged text is pasted as the stored item, while changed text is
    // pasted directly and the stored item keeps its old content.
    if (result.text && result.paste && !result.save) {
        if (item && item->content == *result.text)
            actions_->paste_chosen(result.item_id);
        else
            actions_->paste_edited_text(*result.text);
        return;
    }
    bool succeeded = true;
    // Text equal to the loaded content isn't written again and counts as success. When the item is
    // no longer loaded there is nothing to compare with, so the update is attempted.
    if (result.text && !(item && item->content == *result.text))
        succeeded = controller_->edits().update_item(result.item_id, *result.text);
    // The paste goes by id and so takes the stored item, which is why it must follow the save.
    // After a failed save it is skipped, and the branches below decide what happens to the window.
    if (result.paste && succeeded) {
        actions_->paste_chosen(result.item_id);
    } else if (result.dismissed) {
        inactive_check_->start(kQuickEditHideCheckMs);
    } else if (isVisible()) {
        // Neither pasted nor dismissed: the window takes activation back from the popup, and the
        // list the keyboard focus.
        activateWindow();
        list_->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace velqa::clipboard
