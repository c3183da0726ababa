#include "clipboard/history/clipboard_shortcut_handler.h"

#include "clipboard/history/history_commands.h"
#include "input/shortcut_matching.h"
#include "settings/enumerated_settings.h"
#include "settings/tool_settings_manager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace velqa::clipboard {

namespace {

// The character a key stands for among the pick keys: digits 1 to 9 and letters, lower case.
QChar pick_character(int key)
{
    if (key >= Qt::Key_1 && key <= Qt::Key_9)
        return QChar('1' + (key - Qt::Key_1));
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QChar('a' + (key - Qt::Key_A));
    return {};
}

} // namespace

ClipboardShortcutHandler::ClipboardShortcutHandler(HistoryKeyHost& host, HistoryCommandHost& commands)
    : host_(host), commands_(commands), window_(host.key_window())
{
    reload_bindings();
}

void ClipboardShortcutHandler::reload_bindings()
{
    const ToolSettingsManager* settings = ToolSettingsManager::instance();
    bindings_ = CommandBindings(command_key_ids(history_commands()),
                                [settings](const QString& id) { return settings->inapp_shortcut(id); });
    pick_alphabet_ = clipboard_pick_key_alphabet(settings->inapp_clipboard_pick_mode());
}

bool ClipboardShortcutHandler::is_search_focus_key(QKeyEvent* event) const
{
    return bindings_.matches(event, SettingKeyId::inapp_clipboard_search);
}

bool ClipboardShortcutHandler::owns_widget(QWidget* widget)
{
    // Only the window's own top level: its dialogs and message boxes keep their Enter and Escape.
    return window_ && widget && widget->window() == window_;
}

bool ClipboardShortcutHandler::is_active()
{
    return window_ && window_->isVisible() && !QApplication::activePopupWidget();
}

bool ClipboardShortcutHandler::handle_key(QInputEvent* event)
{
    if (!window_ || event->type() != QEvent::KeyPress)
        return false;
    const auto* key_event = static_cast<QKeyEvent*>(event);
    host_.drop_pending_click();
    if (host_.quick_edit_holds_keys())
        return false;
    HistoryKeyPress press;
    press.key = key_event->key();
    press.shift = key_event->modifiers().testFlag(Qt::ShiftModifier);
    press.matches = [this, event](SettingKeyId key) { return bindings_.matches(event, key); };
    // The emoji page takes its own keys; none of the history's reaches it.
    if (host_.emoji_page_shown())
        return run_history_key_commands(commands_, history_key_scope::emoji, press) || host_.emoji_page_key(press.key);
    press.pick_row = pick_row(press.key, key_event->modifiers());
    return run_history_key_commands(commands_, history_key_scope::list, press);
}

int ClipboardShortcutHandler::pick_row(int key, Qt::KeyboardModifiers modifiers) const
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return -1;
    const QChar character = pick_character(key);
    const int index = character.isNull() ? -1 : static_cast<int>(pick_alphabet_.indexOf(character));
    if (index < 0 || host_.search_box_focused())
        return -1;
    return index;
}

} // namespace velqa::clipboard
