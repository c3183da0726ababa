/*
 * Turns key presses into actions of the history window. handle_key tries its routes in a fixed
 * order: an open quick edit and the emoji page come first, then the two configurable bindings, the
 * fixed keys and last the pick keys. True means the key is used up, false that it goes on
 * unhandled. The bindings and the pick alphabet are copies made by reload_bindings, so a changed
 * setting has no effect until that runs again.
 */
#include "clipboard/clipboard_shortcut_handler.h"

#include "clipboard/clipboard_controller.h"
#include "clipboard/clipboard_mouse_controller.h"
#include "clipboard/clipboard_window.h"
#include "clipboard/history_search_row.h"
#include "clipboard/history_window_parts.h"
#include "clipboard/item_predicates.h"
#include "clipboard/selection_manager.h"
#include "input/shortcut_matching.h"
#include "settings/enumerated_settings.h"
#include "settings/input_constants.h"
#include "settings/tool_settings_manager.h"
#include "ui/kit/inputs.h"

#include <QApplication>
#include <QKeyEvent>

namespace velqa::clipboard {

namespace {

// The character a key stands for among the pick keys: digits 1 to 9 and letters, lower case.
QChar pick_character(int key)
{
    // Qt numbers these keys consecutively: Key_4 gives '1' + 3 = '4' and Key_C gives 'a' + 2 =
    // 'c'. Other keys, 0 among them, give the null character, which handle_pick_key turns down.
    if (key >= Qt::Key_1 && key <= Qt::Key_9)
        return QChar('1' + (key - Qt::Key_1));
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QChar('a' + (key - Qt::Key_A));
    return {};
}

} // namespace

ClipboardShortcutHandler::ClipboardShortcutHandler(ClipboardWindow* window) : window_(window)
{
    reload_bindings();
}

void ClipboardShortcutHandler::reload_bindings()
{
    const ToolSettingsManager* settings = ToolSettingsManager::instance();
    keys_ = load_inapp_key_bindings({INAPP_CLIPBOARD_QUICK_EDIT, INAPP_CLIPBOARD_SEARCH},
                                    [settings](const QString& id) { return settings->inapp_shortcut(id); });
    pick_alphabet_ = clipboard_pick_key_alphabet(settings->inapp_clipboard_pick_mode());
}

bool ClipboardShortcutHandler::owns_widget(QWidget* widget)
{
    // Only the window's own top level: its dialogs and message boxes keep their Enter and Escape.
    return window_ && widget && widget->window() == window_;
}

bool ClipboardShortcutHandler::is_active()
{
    // An open popup, such as a menu, needs the keys for itself.
    return window_ && window_->isVisible() && !QApplication::activePopupWidget();
}

bool ClipboardShortcutHandler::handle_key(QInputEvent* event)
{
    // The type test also makes the cast below valid, as a KeyPress event is a QKeyEvent.
    if (!window_ || event->type() != QEvent::KeyPress)
        return false;
    const auto* key_event = static_cast<QKeyEvent*>(event);
    // Done for every key press, even one that is not handled afterwards, so a click still waiting
    // cannot act after the key.
    window_->mouse()->cancel_pending_click();
    if (window_->quick_edit_open())
        return false;
    // The emoji page takes its own keys; none of the history's reaches it.
    if (HistoryWindowParts* parts = window_->parts(); parts && parts->emoji_mode())
        return parts->handle_emoji_key(key_event->key(), shortcut_matches(event, INAPP_CLIPBOARD_SEARCH, keys_, {}));
    // When there is nothing to edit, the key is not used up here and is still tried against the
    // search binding and the keys below.
    if (shortcut_matches(event, INAPP_CLIPBOARD_QUICK_EDIT, keys_, {}) && quick_edit_cursor_item())
        return true;
    if (shortcut_matches(event, INAPP_CLIPBOARD_SEARCH, keys_, {})) {
        window_->toggle_focus();
        return true;
    }
    switch (key_event->key()) {
    case Qt::Key_Escape:
        // With marks set, the first Escape only clears them and the next one closes the window.
        if (!window_->selection()->clear_marks())
            window_->close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        window_->paste_selection(key_event->modifiers().testFlag(Qt::ShiftModifier));
        return true;
    case Qt::Key_Delete:
        return true;
    default:
        return handle_pick_key(key_event->key(), key_event->modifiers());
    }
}

bool ClipboardShortcutHandler::quick_edit_cursor_item()
{
    const std::optional<qint64> id = window_->selection()->current_item_id();
    // Only loaded rows are looked up, so a cursor id that is no longer among them counts as no
    // item.
    const std::optional<ClipboardItem> item = id ? window_->controller()->loaded_item(*id) : std::nullopt;
    if (!item)
        return false;
    if (is_text_item(*item)) {
        window_->quick_edit_item(item->id);
        return true;
    }
    // Other kinds are edited only in the manage dialog, and only where a group's own order is
    // shown; in the history the key goes on unhandled.
    if (window_->controller()->follows_history_order())
        return false;
    window_->edit_item(item->id);
    return true;
}

bool ClipboardShortcutHandler::handle_pick_key(int key, Qt::KeyboardModifiers modifiers)
{
    // Shift is let through, so Shift with a pick key works like the key alone.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QChar character = pick_character(key);
    // The place in the alphabet is the row: if it began with "123", the key 2 would give index 1,
    // the second row.
    const int index = character.isNull() ? -1 : static_cast<int>(pick_alphabet_.indexOf(character));
    // With the focus in the search box, the character has to be typed there.
    if (index < 0 || window_->search()->edit()->hasFocus())
        return false;
    // While items are marked, a pick key is used up without pasting, so it cannot paste a single
    // row in the middle of a selection.
    if (window_->selection()->mark_count() > 0)
        return true;
    const auto& items = window_->controller()->items();
    if (index >= items.size())
        return false;
    window_->paste_item(items[index].id);
    return true;
}

} // namespace velqa::clipboard
