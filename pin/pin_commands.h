#pragma once
// The pin window's commands, written once: each command's name, its text in the context menu and
// when the menu shows it, the in-app key that runs it (a row of the settings key table) and which
// key handling reads that key, the mouse action it answers and what it runs on the window's parts.
// The context menu, the two in-app shortcut handlers and the mouse bindings all walk this one
// table, so a new pin command is one row here. GUI thread.

#include "pin/pin_context_menu.h"
#include "settings/setting_keys.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace velqa {

struct PinParts;

// Which shortcut handler runs a command by its key; a command whose key has none of them only
// shows the key's text in the menu (the key runs another command there).
namespace pin_key_scope {
constexpr unsigned shown_only = 0;
constexpr unsigned common = 1; // both shortcut handlers
constexpr unsigned normal = 2; // the shortcut handler of a pin that shows its content
constexpr unsigned edit = 4;   // the shortcut handler of a pin in drawing mode
} // namespace pin_key_scope

// What a command runs with: the menu's state when the menu runs it, the pointer's global
// position when the menu or a mouse binding runs it.
struct PinCommandCall {
    PinMenuState state;
    std::optional<QPoint> global;
};

using PinShown = bool (*)(const PinMenuState&);
// False when the command passed the input on (another handling may take it).
using PinRun = bool (*)(PinParts&, const PinCommandCall&);

struct PinCommand {
    // The command's name; a mouse command's is the action id of the pin's mouse action table.
    const char* id;
    // The menu's text (context "PinWindow"); none: the menu does not show it.
    const char* label = nullptr;
    std::optional<SettingKeyId> key = {};
    unsigned key_scopes = pin_key_scope::shown_only;
    // Where the key comes among the keys of its scope: a handler tries them from the lowest up,
    // which is not the menu's order.
    int key_order = 0;
    bool mouse = false;
    // A separator goes before the row when this holds.
    PinShown separator_before = nullptr;
    PinShown shown = nullptr;
    // A checkable row, ticked when this holds.
    PinShown checked = nullptr;
    // The row's text when it follows the state.
    QString (*text_of)(const PinMenuState&) = nullptr;
    // When the row shows its key's text; always without it.
    PinShown key_shown = nullptr;
    // A submenu of these rows.
    std::span<const PinCommand> children = {};
    // A line of information that runs nothing.
    bool disabled = false;
    PinRun run = nullptr;
};

// The mouse command of a right click that no binding takes: the menu.
inline constexpr const char* PIN_RIGHT_CLICK_COMMAND = "context_menu";

// The commands, the menu's rows in the menu's order.
std::span<const PinCommand> pin_commands();
// A command by its name, the submenus' rows as well; none for an unknown name.
const PinCommand* find_pin_command(QStringView id);

// The in-app shortcut id of a key row, as the settings store names it.
QString pin_key_id(SettingKeyId key);
// Every in-app shortcut id the table names.
QStringList pin_command_key_ids();

// The commands whose key the scope's handler runs, in the order it tries them.
std::vector<const PinCommand*> pin_key_commands(unsigned scope);
// Runs the first command of the scope, in its key order, whose key matches; false when none
// matched or the ones that matched passed the key on.
bool run_pin_key_commands(PinParts& parts, unsigned scope, const std::function<bool(const QString&)>& matches);
// Runs the command of a mouse action (nothing for an action without one).
void run_pin_mouse_command(PinParts& parts, QStringView action, std::optional<QPoint> global);

} // namespace velqa
