#pragma once
// A window's commands, written once each: one row per command with its name, its texts (the
// menu's or a button's, and the In-App Shortcuts page's where that differs), the page's icon and
// group, the in-app key that runs it (a row of the settings key table, fixed keys, or a key set a
// setting chooses) with the key handlings (scopes) that run it, the mouse action and the toolbar
// button it answers, when
// it shows, is enabled or checked, its text when it follows the state, a separator before it, its
// submenu, and what it runs over the window's context. Every window that has in-app keys or a
// context menu keeps one table of these rows; its key handling walks the table with
// run_key_commands, and the In-App Shortcuts page reads each table's key rows through
// shortcut_rows without knowing the window. GUI thread.

#include "input/shortcut_matching.h"
#include "settings/setting_keys.h"
#include "ui/kit/fluent_icon.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <variant>
#include <vector>

class QInputEvent;

namespace velqa {

// An interface text of a command with the context it is translated in. Only VELQA_COMMAND_TEXT
// makes one, so that tools/tr_coverage.py finds every command's text with its context.
class CommandText {
  public:
    struct Marked {
        explicit Marked() = default;
    };

    constexpr CommandText() = default;
    constexpr CommandText(Marked, const char* context, const char* source) : context_(context), source_(source) {}

    constexpr const char* context() const { return context_; }
    // The English source text; none for no text.
    constexpr const char* source() const { return source_; }
    constexpr explicit operator bool() const { return source_ != nullptr; }
    // The text in the interface's language.
    QString translated() const;

  private:
    const char* context_ = nullptr;
    const char* source_ = nullptr;
};

#define VELQA_COMMAND_TEXT(context, source)                                                                            \
    ::velqa::CommandText(::velqa::CommandText::Marked(), context, QT_TRANSLATE_NOOP(context, source))

// The icon of a key row on the In-App Shortcuts page: one of the kit's icons, or an SVG file of
// the program's icon resources (UTF-8 name).
using CommandIcon = std::variant<std::monostate, FluentIcon, const char*>;
IconArg command_icon(const CommandIcon& icon);

// The groups of the In-App Shortcuts page, in the page's order. A group may gather the rows of
// several windows (the clipboard window's and its quick-edit popup's).
enum class ShortcutGroup { none, screenshot_window, annotation_tools, pinned_window, clipboard_window };

// What a key editor of the page will not record (bits): a middle click, or a key that edits
// text (a printable key, an arrow, Home, End, the page keys or Delete without Ctrl or Alt).
namespace shortcut_refuses {
constexpr unsigned nothing = 0;
constexpr unsigned middle_click = 1;
constexpr unsigned text_keys = 2;
} // namespace shortcut_refuses

// One group of the page, as the page shows it.
struct ShortcutGroupSpec {
    ShortcutGroup group = ShortcutGroup::none;
    // Context "ShortcutTabs".
    CommandText title = {};
    // The window the group's keys run in: the keys of one scope may not share a binding, and the
    // Mouse Shortcuts page checks its middle clicks against them ("screenshot", "pin",
    // "clipboard").
    const char* scope = "";
    // What every editor of the group refuses (shortcut_refuses).
    unsigned refuses = shortcut_refuses::nothing;
    // The name the settings window finds the group by (its search, its jumps); empty for none.
    const char* name = "";
};

// The entry type of a window without computed submenus.
struct NoMenuEntry {};
// The state and the call of a window whose commands decide on nothing and need no more.
struct NoCommandState {};

// One command of a window whose rows run over Context, decide from State and run with Call; a
// submenu computed from the state is a list of the window's menu entries (MenuEntry).
template <typename Context, typename State, typename Call, typename MenuEntry = NoMenuEntry> struct Command {
    using Shown = bool (*)(const State&);
    // False when the command passed its input on (a later row, or the window itself, may take it).
    using Run = bool (*)(Context&, const Call&);

    // The command's name; a family's prefix. A mouse command's may be its mouse action's id.
    const char* id = nullptr;
    // The command's text: the menu's, a button's, or the page's when page_label is none.
    CommandText label = {};
    // The In-App Shortcuts page's text of the key where it differs from the label.
    CommandText page_label = {};
    // The page's icon of the key.
    CommandIcon icon = {};
    // The page's group that shows the key, or the choice of the key set; none: another row shows
    // it, or the page does not. Where in the group is its collection's list's to say (a list of
    // ids, see shortcut_rows_in_order), never the row's.
    ShortcutGroup page = ShortcutGroup::none;
    // What the page's editor of the key refuses besides what its group refuses
    // (shortcut_refuses): a middle click the Mouse Shortcuts page binds, a text key where a text
    // field has the focus when the key is pressed.
    unsigned page_refuses = shortcut_refuses::nothing;

    // The in-app key from the settings, fixed keys (any modifiers; a row's enabled rule may ask
    // for fewer), or the keys of a set the setting chooses (the press knows them). A submenu's
    // rows take no keys.
    std::optional<SettingKeyId> key = {};
    std::span<const int> fixed_keys = {};
    std::optional<SettingKeyId> key_set = {};
    // The window's key handlings that run it (a set of the window's scope bits); none: the key
    // only shows its text in the menu.
    unsigned key_scopes = 0;
    // When a menu row shows its key's text; always without it.
    Shown key_shown = nullptr;
    // The id of the mouse action of settings/action_tables.cpp it answers.
    const char* mouse = nullptr;
    // The id of the window's toolbar button it answers (toolbar/toolbar_buttons.cpp): the click
    // runs the row when it is enabled.
    const char* button = nullptr;

    // Which of the window's menus shows it (the window numbers them); 0: none.
    int menu = 0;
    // A family of ids built at run time from the id as prefix; the rest must pass takes_rest
    // when it is given.
    bool family = false;
    bool (*takes_rest)(QStringView rest) = nullptr;
    // A separator goes before the row when this holds. A row without a text and with this is a
    // separator of its own.
    Shown separator_before = nullptr;
    // Shown at all; always without it.
    Shown shown = nullptr;
    // Runs at all: the menu greys it out otherwise, and a key or a mouse action passes over it;
    // always without it.
    Shown enabled = nullptr;
    // A checkable row, ticked when this holds.
    Shown checked = nullptr;
    // The row's text when it follows the state, translated.
    QString (*text_of)(const State&) = nullptr;
    // A submenu of these rows, or one computed from the state (an empty one drops the row).
    std::span<const Command> children = {};
    QList<MenuEntry> (*submenu)(const State&) = nullptr;

    Run run = nullptr;
};

// A row's run that always takes its input: action(context, call) and true.
template <auto action, typename Context, typename Call> bool taken(Context& context, const Call& call)
{
    action(context, call);
    return true;
}

// The in-app shortcut id of a key of the key table, as the settings store names it.
QString command_key_id(SettingKeyId key);

// A row by its name, the submenus' rows as well; none for an unknown name.
template <typename Row> const Row* find_command(std::span<const Row> rows, QStringView id)
{
    for (const Row& row : rows) {
        if (id == QLatin1String(row.id))
            return &row;
        if (const Row* child = find_command(row.children, id))
            return child;
    }
    return nullptr;
}

// The row that answers a mouse action; none when no row does.
template <typename Row> const Row* find_mouse_command(std::span<const Row> rows, QStringView action)
{
    for (const Row& row : rows)
        if (row.mouse && action == QLatin1String(row.mouse))
            return &row;
    return nullptr;
}

// The row that answers a toolbar button; none when no row does.
template <typename Row> const Row* find_button_command(std::span<const Row> rows, QStringView button)
{
    for (const Row& row : rows)
        if (row.button && button == QLatin1String(row.button))
            return &row;
    return nullptr;
}

// What a toolbar button shows of the row that answers it: whether the row runs now, and the text
// of the key that runs it as well (empty for a row without a key).
struct CommandButtonFace {
    bool enabled = true;
    QString key;
};

// What a bar's action buttons run and show: the rows of the bar's owner that answer them. A click
// runs the row (run_command_button), and the button is greyed and names the key as its row's face
// says (command_button_face; none for a button no row answers).
struct CommandButtons {
    std::function<void(const QString& id)> run = {};
    std::function<std::optional<CommandButtonFace>(const QString& id)> face = {};
};

// How a bar writes the keys it adds to its tooltips: in capitals as the menus show a binding
// ("CTRL+Z", "ESC"), or in words as its own texts name a key ("Ctrl+Z", "Esc"). One bar, one way.
enum class KeySpelling { capitals, words };

// A button's tooltip naming its row's key, where the row has one, spelled the bar's way.
QString command_button_tooltip(const QString& tooltip, const CommandButtonFace& face,
                               KeySpelling spelling = KeySpelling::capitals);
// A key text of command_key_text ("CTRL+SHIFT+PAGEUP") spelled the given way ("Ctrl+Shift+PageUp").
QString spelled_key(const QString& key, KeySpelling spelling);

// The text a button's tooltip gives of a row's key, in capitals as the menus show bindings: the
// user's binding of its key from the settings, or its first fixed key; empty for a row without
// either, or a key left unbound.
QString command_key_text(std::optional<SettingKeyId> key, std::span<const int> fixed_keys,
                         const InAppShortcutReader& read);

// The face of the button a row answers over the window's state; none when no row answers it.
template <typename Row, typename State>
std::optional<CommandButtonFace> command_button_face(std::span<const Row> rows, QStringView button, const State& state,
                                                     const InAppShortcutReader& read)
{
    const Row* row = find_button_command(rows, button);
    if (!row)
        return std::nullopt;
    return CommandButtonFace{!row->enabled || row->enabled(state), command_key_text(row->key, row->fixed_keys, read)};
}

// Runs the row that answers a toolbar button, as its key runs it, when it is enabled over the
// state; false when no row answers it, it is not enabled, or it passed the click on.
template <typename Row, typename Context, typename State, typename Call>
bool run_command_button(std::span<const Row> rows, QStringView button, Context& context, const State& state,
                        const Call& call)
{
    const Row* row = find_button_command(rows, button);
    if (!row || (row->enabled && !row->enabled(state)))
        return false;
    return row->run(context, call);
}

// What a window's rows get wrong against its toolbar's action buttons, a line each naming the
// button: a row's button that is none of them, a button two rows answer, a button no row answers.
template <typename Row> QStringList command_button_faults(std::span<const Row> rows, const QStringList& buttons)
{
    QStringList faults;
    QStringList answered;
    for (const Row& row : rows) {
        if (!row.button)
            continue;
        const QString button = QString::fromLatin1(row.button);
        if (!buttons.contains(button))
            faults << QStringLiteral("%1 answers %2, which is no action button of the bar")
                          .arg(QLatin1String(row.id), button);
        else if (answered.contains(button))
            faults << QStringLiteral("%1 answers %2, which another row answers").arg(QLatin1String(row.id), button);
        answered << button;
    }
    for (const QString& button : buttons)
        if (!answered.contains(button))
            faults << QStringLiteral("no row answers the button %1").arg(button);
    return faults;
}

// Every in-app shortcut id the rows' keys name, in row order, each once.
template <typename Row> QStringList command_key_ids(std::span<const Row> rows)
{
    QStringList ids;
    for (const Row& row : rows)
        if (row.key && !ids.contains(command_key_id(*row.key)))
            ids << command_key_id(*row.key);
    return ids;
}

// A window's rows in the order a list of their ids gives, for a window that gathers its rows from
// the tables of its parts and keeps each of its orders in one list of its own, with what the list
// gets wrong, a line each naming the id: a row of the list (listed holds for it) that the list
// leaves out comes after the listed ones, an id named twice keeps its first place, and an id that
// names no row of the list is passed over.
template <typename Row> struct ListedRows {
    std::vector<Row> rows;
    QStringList faults;
};

template <typename Row, typename Listed>
ListedRows<Row> rows_in_listed_order(std::span<const Row> rows, std::span<const char* const> order,
                                     const Listed& listed, const char* list)
{
    ListedRows<Row> out;
    std::vector<bool> placed(rows.size(), false);
    for (const char* id : order) {
        const QLatin1String name(id);
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const Row& r) { return name == QLatin1String(r.id) && listed(r); });
        const std::size_t at = std::size_t(row - rows.begin());
        if (row == rows.end())
            out.faults << QStringLiteral("%1 lists %2, which is none of its rows").arg(QLatin1String(list), name);
        else if (placed[at])
            out.faults << QStringLiteral("%1 lists %2 twice").arg(QLatin1String(list), name);
        else {
            placed[at] = true;
            out.rows.push_back(*row);
        }
    }
    for (std::size_t at = 0; at < rows.size(); ++at)
        if (!placed[at] && listed(rows[at])) {
            out.faults << QStringLiteral("%1 leaves out %2").arg(QLatin1String(list), QLatin1String(rows[at].id));
            out.rows.push_back(rows[at]);
        }
    return out;
}

// What a key handling knows of one input event.
struct CommandPress {
    // The event's key (velqa::event_key); none for a mouse event.
    int key = 0;
    // Whether the event is the user's binding of a key of the key table.
    std::function<bool(SettingKeyId key)> matches;
    // Whether the event is one of the keys of the set the setting chooses.
    std::function<bool(SettingKeyId setting)> in_set;
};

// The user's bindings of a table's keys, keys and middle clicks, read once.
class CommandBindings {
  public:
    CommandBindings() = default;
    CommandBindings(const QStringList& ids, const InAppShortcutReader& read);

    bool matches(QInputEvent* event, SettingKeyId key) const;
    // The same by the in-app shortcut id the settings store names it by.
    bool matches(QInputEvent* event, const QString& id) const;
    // The key's middle click is left to a mouse action of the window's own (it answers no row).
    void forget_middle_click(SettingKeyId key);
    // The press of an event for a walk over the table.
    CommandPress press(QInputEvent* event, std::function<bool(SettingKeyId)> in_set = {}) const;

  private:
    QHash<QString, InAppKeyBinding> keys_;
    QHash<QString, InAppMouseBinding> middle_clicks_;
};

// Whether a row's key, fixed keys or key set take the press.
template <typename Row> bool command_takes(const Row& row, const CommandPress& press)
{
    if (row.key)
        return press.matches && press.matches(*row.key);
    if (row.key_set)
        return press.in_set && press.in_set(*row.key_set);
    for (const int key : row.fixed_keys)
        if (key == press.key)
            return true;
    return false;
}

// What one row acts on in a walk: the state its rules decide on and the call it runs with.
template <typename State, typename Call> struct CommandSubject {
    State state;
    Call call;
};

// Runs, in row order, the rows of the scopes whose key takes the press, each over the subject
// subject_of(row) hands it, until one takes it; false when none did. A row whose subject is
// missing (subject_of gives none: no current item, nothing marked) passes the press on, and so
// does one that is not enabled for its subject, so a row never runs over a subject it lacks.
template <typename Row, typename Context, typename SubjectOf>
bool run_key_commands_on(std::span<const Row> rows, unsigned scopes, const CommandPress& press, Context& context,
                         const SubjectOf& subject_of)
{
    for (const Row& row : rows) {
        if (!(row.key_scopes & scopes) || !command_takes(row, press))
            continue;
        const auto subject = subject_of(row);
        if (!subject || (row.enabled && !row.enabled(subject->state)))
            continue;
        if (row.run(context, subject->call))
            return true;
    }
    return false;
}

// The walk of a window whose rows all act on one subject: the window's own state.
template <typename Context, typename State, typename Call, typename MenuEntry>
bool run_key_commands(std::span<const Command<Context, State, Call, MenuEntry>> rows, unsigned scopes,
                      const CommandPress& press, Context& context, const State& state, const Call& call)
{
    return run_key_commands_on(rows, scopes, press, context, [&state, &call](const auto&) {
        return std::optional<CommandSubject<State, Call>>(CommandSubject<State, Call>{state, call});
    });
}

// A row of the In-App Shortcuts page, read from a window's commands: a key with its editor, or
// the choice of a key set (key is then the setting that chooses it).
struct ShortcutRow {
    // The command's id, which its collection's list of the page's order names it by.
    const char* id = nullptr;
    SettingKeyId key;
    CommandText label;
    CommandIcon icon;
    ShortcutGroup group = ShortcutGroup::none;
    // What the key's editor refuses, its group's refusals aside.
    unsigned refuses = shortcut_refuses::nothing;
    bool key_set = false;
};

// The rows of a window's commands that the page shows, in row order.
template <typename Row> std::vector<ShortcutRow> shortcut_rows(std::span<const Row> rows)
{
    std::vector<ShortcutRow> out;
    for (const Row& row : rows) {
        const std::optional<SettingKeyId> key = row.key ? row.key : row.key_set;
        if (key && row.page != ShortcutGroup::none)
            out.push_back({row.id, *key, row.page_label ? row.page_label : row.label, row.icon, row.page,
                           row.page_refuses, !row.key});
    }
    return out;
}

// A collection's page rows in the order of its one list of ids, top to bottom over all the groups
// its rows stand in (a row put between two is an id put between two), with what the list gets
// wrong (rows_in_listed_order). A collection whose rows come from several tables (the clipboard
// window's and its quick-edit popup's) names them all in that one list.
ListedRows<ShortcutRow> shortcut_rows_in_order(const std::vector<ShortcutRow>& rows, std::span<const char* const> order,
                                               const char* list);

// One group of the page with its rows gathered from every window's commands, in the page's order.
struct ShortcutGroupRows : ShortcutGroupSpec {
    std::vector<ShortcutRow> rows;
};

// Every group of the page, in order, from the collections' page rows. A group shows the rows of its
// collections collection by collection, in the order they are handed over, and each collection's
// rows in the order it gives them (its list's): so a group is one collection's alone, or its
// collections follow each other whole.
std::vector<ShortcutGroupRows> shortcut_groups(std::initializer_list<std::vector<ShortcutRow>> collections);

// The annotation tool that a tool key of the key table chooses (annotation_tool_shortcut_specs);
// empty for another key.
QString tool_of_key(SettingKeyId key);

} // namespace velqa
