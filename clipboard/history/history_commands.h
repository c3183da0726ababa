#pragma once
// The history window's commands, written once in the common command row (input/command.h):
// each command's id, which menu shows it with its text and when it shows or is enabled, the
// in-app key that runs it (a row of the settings key table, a fixed key or the pick keys) with the
// In-App Shortcuts page's text, icon and place, the clipboard mouse action it answers and what it
// runs. The item, marked-items and group menus, the window's key handler, its mouse bindings and
// the In-App Shortcuts page all read this one table, so a new history-window command is one row
// here (and its host call when the host has none that does it). GUI thread.

#include "clipboard/clipboard_item.h"
#include "clipboard/history/item_menu_builder.h"
#include "input/command.h"
#include "settings/setting_keys.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace velqa::clipboard {

// What the commands and the list's mouse ask of the history window's side: each an action on
// items the window holds. The window's own frame is not it: the controller's side answers it.
class HistoryCommandHost {
  public:
    // The subjects a key or a mouse action hands a command. The item of the list's cursor row;
    // none without a cursor.
    virtual std::optional<qint64> cursor_item_id() const = 0;
    // The state the item menu is built over for an item; none when the item is gone.
    virtual std::optional<ItemMenuState> item_menu_state(qint64 id) const = 0;
    // The marked items in the list's order; empty when none is marked.
    virtual QList<qint64> marked_item_ids() const = 0;
    // The state the marked-items menu is built over; none when none of them is loaded.
    virtual std::optional<ItemMenuState> marked_menu_state(const QList<qint64>& ids) const = 0;

    // One item. Pastes chosen from a menu always send the keystroke and report the item pasted.
    virtual void paste_chosen(qint64 id) = 0;
    // As a click or a pick key pastes: the window's own paste rules.
    virtual void paste_picked(qint64 id) = 0;
    // The marked items merged, else the cursor's item.
    virtual void paste_cursor_or_marked(bool plain_text) = 0;
    virtual void paste_path_as_files(qint64 id) = 0;
    // option: a special-paste key of the option table.
    virtual void paste_special_text(qint64 id, const QString& option) = 0;
    virtual void paste_special_file(qint64 id, const QString& option) = 0;
    virtual void paste_colour_format(qint64 id, int format) = 0;
    virtual void start_marking_at(qint64 id) = 0;
    virtual void pin_to_screen(qint64 id) = 0;
    virtual void save_image_to_file(qint64 id) = 0;
    virtual void save_item_to_file(qint64 id) = 0;
    virtual void show_file_location(qint64 id) = 0;
    virtual void open_link_of(qint64 id) = 0;
    virtual void toggle_pinned_on_top(qint64 id) = 0;
    virtual void quick_edit_of(qint64 id) = 0;
    virtual void full_edit_of(qint64 id) = 0;
    // direction: -1 up, +1 down, in the group shown.
    virtual void move_in_shown_group(qint64 id, int direction) = 0;
    // None: out of its group.
    virtual void move_item_to(qint64 id, std::optional<qint64> group_id) = 0;
    // After the user's yes.
    virtual void delete_item_asked(qint64 id) = 0;
    // The item menu at a position in the list's coordinates.
    virtual void show_item_menu_at(qint64 id, const QPoint& position) = 0;

    // The marked items.
    // direction: "vertical" or "horizontal", for stitched images.
    virtual void paste_marked(const QList<qint64>& ids, bool plain_text, const QString& direction) = 0;
    virtual void pin_marked(const QList<qint64>& ids) = 0;
    // The marks go first.
    virtual void move_marked_to(const QList<qint64>& ids, std::optional<qint64> group_id) = 0;
    virtual void delete_marked_asked(const QList<qint64>& ids) = 0;
    // False when nothing was marked.
    virtual bool drop_marks() = 0;

    // A group of the group bar.
    virtual void edit_group_of(qint64 group_id) = 0;
    // direction: -1 up, +1 down, in the bar's order.
    virtual void move_group_by(qint64 group_id, int direction) = 0;
    // After the user's yes.
    virtual void delete_group_asked(qint64 group_id) = 0;

    // The window itself.
    // The search box and the shown page take the focus in turn.
    virtual void toggle_search_focus() = 0;
    virtual void close_history_window() = 0;
    // While items are marked a pick key pastes nothing.
    virtual bool marks_held() const = 0;
    // The loaded item at a row of the list, for the pick keys.
    virtual std::optional<qint64> loaded_id_at(int row) const = 0;

    // The mouse. A left press moved far enough: the item goes out by drag and drop.
    virtual void drag_item_out(qint64 id) = 0;

  protected:
    ~HistoryCommandHost() = default;
};

// The menus that show commands (a row's menu holds one as a number); the group menu is a group
// button's, its call's one id the group's.
enum class HistoryMenu { none, item, marked, group };

// What a command acts on, by its row: an item menu's row and a mouse action's act on one item
// (the menu's, the key's cursor row, the clicked one), the marked menu's on the marked items, the
// group menu's on a group, every other row on the window itself. However a row is reached it is
// handed its subject with the state its rules decide on; where the subject is missing (no cursor
// row, nothing marked) the row does not run and its key passes on.
enum class HistorySubject { window, item, marked, group };

// Which key handling runs a command by its key.
namespace history_key_scope {
constexpr unsigned none = 0;
constexpr unsigned list = 1;  // the history list shows
constexpr unsigned emoji = 2; // the emoji page shows
} // namespace history_key_scope

// What a command runs with.
struct HistoryCommandCall {
    // The item of the menu, the key or the click; the marked items of the marked menu.
    QList<qint64> ids;
    // The chosen id, whole: a family's rest is its argument ("move_to_group_7").
    QString id;
    // The pointer in the list's coordinates (the menu mouse action).
    QPoint position;
    // The key came with Shift.
    bool shift = false;
    // A pick key's row in the list.
    int pick_row = -1;
};

// One command of the history window. Its menu is a HistoryMenu; its label is the menu's text
// (context "ClipboardWindow", the group menu's "GroupBar"), and a menu's separator is a row of its
// own without a text; the key rows' page_label, icon and page are the In-App Shortcuts page's;
// the pick keys are the key set of "inapp_clipboard_pick_mode". A mouse action applies to an item
// for which its row shows and is enabled. run returns false when the command passed its input on
// (a later command or the list may take it).
using HistoryCommand = Command<HistoryCommandHost, ItemMenuState, HistoryCommandCall, MenuAction>;

// Ids the submenus build (the move targets and the item's own paste forms).
inline constexpr const char* HISTORY_MOVE_TO_GROUP = "move_to_group_";
inline constexpr const char* HISTORY_REMOVE_FROM_GROUP = "remove_from_group";
inline constexpr const char* HISTORY_COLOUR_PASTE = "color_paste_";
inline constexpr const char* HISTORY_PATH_PASTE_AS_FILES = "path_paste_as_files";

// The commands: each menu's rows in its order, then the keys in the order they are tried.
std::span<const HistoryCommand> history_commands();
// The command a menu's chosen id runs: its own row or its family's; none for an unknown id.
const HistoryCommand* find_history_command(HistoryMenu menu, QStringView id);
// The command of a clipboard mouse action; none when no row answers it.
const HistoryCommand* find_history_mouse_command(QStringView action);

// The function a menu entry runs; empty for an id no row takes.
std::function<void()> history_menu_handler(HistoryCommandHost& host, HistoryMenu menu, const QList<qint64>& ids,
                                           const QString& id);

// The window's own key rows the In-App Shortcuts page shows, in row order.
std::vector<ShortcutRow> history_shortcut_rows();
// The page's "Clipboard Window" group: the window's key rows and its quick-edit popup's, in the
// group's order (one list of ids in clipboard/history/history_commands.cpp).
std::vector<ShortcutRow> clipboard_window_shortcut_rows();
// What that list gets wrong against the rows, a line each naming the id (a shown row left out, an
// id given twice, an id of no shown row); none when they agree.
QStringList clipboard_window_page_order_faults();

// What a key handling knows of a key press.
struct HistoryKeyPress {
    int key = 0;
    bool shift = false;
    // The row a pick key stands for; -1 when it is none.
    int pick_row = -1;
    // Whether the press is the user's binding of a key of the key table.
    std::function<bool(SettingKeyId key)> matches;
};

// What a row acts on.
HistorySubject history_subject(const HistoryCommand& row);

// Runs the first command of the scope that takes the key, over its subject; false when none did.
bool run_history_key_commands(HistoryCommandHost& host, unsigned scope, const HistoryKeyPress& press);
// Whether a clipboard mouse action applies to an item: its command shows and is enabled for it,
// in the state the item's menu would be built over.
bool history_mouse_action_applies(const HistoryCommandHost& host, QStringView action, qint64 id);
// Runs a clipboard mouse action's command on an item where it applies (nothing for an action
// without one).
void run_history_mouse_command(HistoryCommandHost& host, QStringView action, qint64 id, const QPoint& position);

} // namespace velqa::clipboard
