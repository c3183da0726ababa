#pragma once
// The pin window's commands, rows of the one command type (input/command.h) that run on the
// window's parts. Each part brings the rows that run on it (`PinOutput::commands()`, the
// recognised text's, the translation's, the content kinds', the thumbnail's, the toolbar's; the
// window's own are here); the window's collection, `pin_commands()`, is their union in the menu's
// order. The context menu, the two in-app shortcut handlers, the mouse bindings and the In-App
// Shortcuts page all read that one collection, so a new pin command is one row of its part and
// its id in the orders' lists of pin/pin_commands.cpp (the menu's, its handler's keys', the
// page's) where it stands. GUI thread.

#include "input/command.h"
#include "pin/toolbar/pin_context_menu.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QStringView>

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

// A row's menu text has the context "PinWindow", its In-App Shortcuts page text "SettingsDialog";
// the rows the menu shows name it (menu), the rows a handler runs by their key its scope, the rows
// of a mouse action its id. Where a row stands in the menu, among a handler's keys and on the page
// is not the row's to say: pin/pin_commands.cpp keeps each of those orders in one list of ids.
using PinCommand = Command<PinParts, PinMenuState, PinCommandCall>;

// The pin's one menu, its context menu.
inline constexpr int PIN_MENU = 1;

// The mouse command of a right click that no binding takes: the menu.
inline constexpr const char* PIN_RIGHT_CLICK_COMMAND = "context_menu";

// The pin's group of the In-App Shortcuts page; a row's place in it is the page's list's.
inline constexpr ShortcutGroup PIN_PAGE = ShortcutGroup::pinned_window;

// When the pin's rows show, for the rows of every part.
namespace pin_shown {
inline bool always(const PinMenuState&)
{
    return true;
}
inline bool not_thumbnail(const PinMenuState& s)
{
    return !s.thumbnail;
}
inline bool animated(const PinMenuState& s)
{
    return s.kind == 1;
}
inline bool text_pin(const PinMenuState& s)
{
    return s.text_pin;
}
// An image (no text page) shown at full size.
inline bool image_pin(const PinMenuState& s)
{
    return !s.thumbnail && s.kind == 0 && !s.text_pin;
}
// An image or a text page, shown at full size.
inline bool shown_image_pin(const PinMenuState& s)
{
    return !s.thumbnail && s.kind == 0;
}
// A pin that takes annotations and its toolbar.
inline bool takes_toolbar(const PinMenuState& s)
{
    return !s.thumbnail && s.kind != 1;
}
} // namespace pin_shown

// A row's run that calls verb on the part of the parts it names, and takes its input.
template <auto part, auto verb> bool run_on(PinParts& parts, const PinCommandCall&)
{
    ((*(parts.*part)).*verb)();
    return true;
}

// The window's own rows: its geometry, its modes, the canvas's undo, its close and its menu.
std::span<const PinCommand> pin_window_commands();

// The window's collection: the menu's rows in the menu's order, then the rows only keys and mouse
// bindings run.
std::span<const PinCommand> pin_commands();
// What the lists of the menu's, the handlers' keys' and the page's order get wrong against the
// parts' rows, a line each naming the id (a row left out, an id given twice, an id of no row);
// none when they agree.
QStringList pin_command_order_faults();
// A command by its name, the submenus' rows as well; none for an unknown name.
const PinCommand* find_pin_command(QStringView id);

// The commands whose key the scope's handler runs, in the order it tries them.
std::span<const PinCommand> pin_key_commands(unsigned scope);
// Runs the first command of the scope, in its key order, whose key takes the press; false when
// none did or the ones that did passed the key on.
bool run_pin_key_commands(PinParts& parts, unsigned scope, const CommandPress& press);
// Runs the command of a mouse action over the pin's state where it is enabled (nothing for an
// action without one).
void run_pin_mouse_command(PinParts& parts, QStringView action, std::optional<QPoint> global);

// Runs the row that answers a button of the pin's toolbar, the one its key runs, over the pin's
// state when it is enabled; false when no row answers it, it is not enabled or passed it on.
bool run_pin_button(PinParts& parts, QStringView button);
// What that button shows of its row over the pin's state now; none when no row answers it.
std::optional<CommandButtonFace> pin_button_face(const PinParts& parts, QStringView button,
                                                 const InAppShortcutReader& read);
// What the rows get wrong against the pin's bar, a line each naming the button (see
// command_button_faults); none when they agree.
QStringList pin_button_faults();

// The rows of the pin's keys the In-App Shortcuts page shows, in the page's order.
std::vector<ShortcutRow> pin_shortcut_rows();

} // namespace velqa
