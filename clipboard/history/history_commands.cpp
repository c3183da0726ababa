#include "clipboard/history/history_commands.h"

#include "clipboard/history/quick_edit_popup.h"
#include "clipboard/item_predicates.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace velqa::clipboard {

namespace history_commands_table {

using State = ItemMenuState;
using Call = HistoryCommandCall;
using Host = HistoryCommandHost;

bool type_is(const State& s, ContentKind type)
{
    return s.item.content_type == type;
}
bool text_or_file(const State& s)
{
    return type_is(s, ContentKind::Text) || type_is(s, ContentKind::File);
}
bool text(const State& s)
{
    return type_is(s, ContentKind::Text);
}
bool in_group(const State& s)
{
    return s.current_group_id.has_value();
}
bool only_images(const State& s)
{
    return s.marked_kinds == QSet<ContentKind>{ContentKind::Image};
}

std::optional<qint64> rest_as_group(QStringView rest)
{
    bool ok = false;
    const qint64 value = rest.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}
// A colour format's index: a number that fits an int.
std::optional<int> rest_as_format(QStringView rest)
{
    const std::optional<qint64> value = rest_as_group(rest);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}
QStringView rest_of(const Call& c, const char* prefix)
{
    return QStringView(c.id).mid(qsizetype(qstrlen(prefix)));
}

// The one item of an item row's call: every way a row is reached hands it (history_subject).
qint64 item_of(const Call& c)
{
    return c.ids.front();
}

// A command of one item that always takes its input.
template <void (Host::*action)(qint64)> bool on_item(Host& host, const Call& call)
{
    (host.*action)(item_of(call));
    return true;
}

template <bool plain, const char* direction> bool paste_marked(Host& host, const Call& call)
{
    host.paste_marked(call.ids, plain, QString::fromLatin1(direction));
    return true;
}

// While items are marked the key is taken and pastes nothing; beyond the loaded rows it goes on.
bool paste_pick(Host& host, const Call& call)
{
    if (host.marks_held())
        return true;
    const std::optional<qint64> id = host.loaded_id_at(call.pick_row);
    if (!id)
        return false;
    host.paste_picked(*id);
    return true;
}

bool always(const State&)
{
    return true;
}

const char VERTICAL[] = "vertical";
const char HORIZONTAL[] = "horizontal";
constexpr int ESCAPE_KEYS[] = {Qt::Key_Escape};
constexpr int ENTER_KEYS[] = {Qt::Key_Return, Qt::Key_Enter};
constexpr int DELETE_KEYS[] = {Qt::Key_Delete};

constexpr int item = int(HistoryMenu::item);
constexpr int marked = int(HistoryMenu::marked);
constexpr int group = int(HistoryMenu::group);

const HistoryCommand COMMANDS[] = {
    // The item menu.
    {.id = "paste",
     .label = VELQA_COMMAND_TEXT("ClipboardWindow", "Paste"),
     .menu = item,
     .run = on_item<&Host::paste_chosen>},
    {.id = "special_paste_menu",
     .label = VELQA_COMMAND_TEXT("ClipboardWindow", "Special Paste"),
     .menu = item,
     .shown = text_or_file,
     .submenu = special_paste_submenu},
    {.id = "start_marking",
     .label = VELQA_COMMAND_TEXT("ClipboardWindow", "Multi-select"),
     .menu = item,
     .run = on_item<&Host::start_marking_at>},
    {.id = "sep_after_paste", .menu = item, .separator_before = always},
    // The middle button's default pins as well: a file item whose files are gone has nothing to
    // pin, so the click falls through to the next binding.
    {.id = "pin_image",
     .label = VELQA_COMMAND_TEXT("ClipboardWindow", "Pin to Screen"),
     .mouse = "pin",
     .menu = item,
     .shown = [](const State& s) { return type_is(s, ContentKind::Image) || text_or_file(s); },
     .enabled = [](const State& s) { return can_pin_item(s.item); },
     .run = on_item<&Host::pin_to_screen>},
    {.id = "save_image_as",
     .label = VELQA_COMMAND_TEXT("ClipboardWindow", "Save as"),
     .menu = item,
     .shown = [](const State& s) { return type_is(s, ContentKind::Image); },
     .run = on_item<&Host::save_image_to_file>},
    {.id = "save_item_as",
     .label = VELQA_COMMAND_TEXT("ClipboardWindow", "Save as"),
     .menu = item,
     .shown = text_or_file,
     .run = on_item<&Host::save_item_to_file>},
    {.id = "open_file_location",
     .label = VELQA_COMMAND_TEXT("ClipboardWindow", "Open File Location"),
     .menu = item,
     .shown = [](const State& s) { return type_is(s, ContentKind::File) || is_path_text_item(s.item); },
     .run = on_item<&Host::show_file_location>},
    {.id = "open_link",
     .label = VELQA_COMMAND_TEXT("ClipboardWindow", "Open in Browser"),
     .menu = item,
     .shown = [](const State& s) { return text(s) && s.item.sub_kind == QStringView(kSubKindUrl); },
     .run = on_item<&Host::open_link_of>},
    {.id = "sep_before_groups", .menu = item, .separator_before = always},
    {.id = "toggle_pin",
     .label = VELQA_COMMAND_TEXT("ClipboardWindow", "Pin to Top"),
     .menu = item,
     .text_of =
         [](const State& s) {
             return (s.item.is_pinned ? VELQA_COMMAND_TEXT("ClipboardWindow", "Unpin from Top")
                                      : VELQA_COMMAND_TEXT("ClipboardWindow", "Pin to Top"))
                 .translated();
         },
     .run = on_item<&Host::toggle_pinned_on_top>},
    {.id = "move_group_menu",
     .label = VELQA_COMMAND_TEXT("ClipboardWindow", "Move to Group"),
     .menu = item,
     .shown = [](const State& s) { return !s.groups.isEmpty(); },
     .submenu = move_to_group_submenu},
    {.id = "sep_before_order", .menu = item, .separator_before = always},
    // The quick-edit key edits a text in place; another item opens in the manage dialog where a
    // group's own order shows (the row below), and in the history the key goes on unhandled.
    {.id = "quick_edit_item",
     .label = VELQA_COMMAND_TEXT("ClipboardWindow", "Quick Edit"),
     .page_label = VELQA_COMMAND_TEXT("SettingsDialog", "Quick Edit"),
     .icon = FluentIcon::Edit,
     .page = ShortcutGroup::clipboard_window,
     .key = SettingKeyId::inapp_clipboard_quick_edit,
     .key_scopes = history_key_scope::list,
     .mouse = "quick_edit",
     .menu = item,
     .shown = text,
     .run = on_item<&Host::quick_edit_of>},
    {.id = "edit_item",
     .label = VELQA_COMMAND_TEXT("ClipboardWindow", "Edit"),
     .key = SettingKeyId::inapp_clipboard_quick_edit,
     .key_scopes = history_key_scope::list,
     .menu = item,
     .shown = in_group,
     .run = on_item<&Host::full_edit_of>},
    {.id = "move_item_up",
     .label = VELQA_COMMAND_TEXT("ClipboardWindow", "Move Up"),
     .menu = item,
     .shown = in_group,
     .enabled = [](const State& s) { return s.can_move_up; },
     .run = taken<[](Host& h, const Call& c) { h.move_in_shown_group(item_of(c), -1); }>},
    {.id = "move_item_down",
     .label = VELQA_COMMAND_TEXT("ClipboardWindow", "Move Down"),
     .menu = item,
     .shown = in_group,
     .enabled = [](const State& s) { return s.can_move_down; },
     .run = taken<[](Host& h, const Call& c) { h.move_in_shown_group(item_of(c), 1); }>},
    {.id = "sep_before_delete", .menu = item, .separator_before = always},
    {.id = "delete_item",
     .label = VELQA_COMMAND_TEXT("ClipboardWindow", "Delete"),
     .menu = item,
     .run = on_item<&Host::delete_item_asked>},
    // The item menu's submenus: the item's own paste forms, the special-paste options (their keys
    // begin with these prefixes) and the move targets.
    {.id = HISTORY_PATH_PASTE_AS_FILES, .menu = item, .run = on_item<&Host::paste_path_as_files>},
    {.id = HISTORY_COLOUR_PASTE,
     .menu = item,
     .family = true,
     .takes_rest = [](QStringView rest) { return rest_as_format(rest).has_value(); },
     .run = taken<[](Host& h, const Call& c) {
         h.paste_colour_format(item_of(c), *rest_as_format(rest_of(c, HISTORY_COLOUR_PASTE)));
     }>},
    {.id = "special_paste_",
     .menu = item,
     .family = true,
     .run = taken<[](Host& h, const Call& c) { h.paste_special_text(item_of(c), c.id); }>},
    {.id = "transform_",
     .menu = item,
     .family = true,
     .run = taken<[](Host& h, const Call& c) { h.paste_special_text(item_of(c), c.id); }>},
    {.id = "file_paste_",
     .menu = item,
     .family = true,
     .run = taken<[](Host& h, const Call& c) { h.paste_special_file(item_of(c), c.id); }>},
    {.id = HISTORY_MOVE_TO_GROUP,
     .menu = item,
     .family = true,
     .takes_rest = [](QStringView rest) { return rest_as_group(rest).has_value(); },
     .run = taken<[](Host& h, const Call& c) {
         h.move_item_to(item_of(c), rest_as_group(rest_of(c, HISTORY_MOVE_TO_GROUP)));
     }>},
    {.id = HISTORY_REMOVE_FROM_GROUP,
     .menu = item,
     .run = taken<[](Host& h, const Call& c) { h.move_item_to(item_of(c), std::nullopt); }>},

    // The marked-items menu: one of the two paste pairs.
    {.id = "paste_marked_vertical",
     .label = VELQA_COMMAND_TEXT("ClipboardWindow", "Stitch Vertically and Paste"),
     .menu = marked,
     .shown = only_images,
     .run = paste_marked<false, VERTICAL>},
    {.id = "paste_marked_horizontal",
     .label = VELQA_COMMAND_TEXT("ClipboardWindow", "Stitch Horizontally and Paste"),
     .menu = marked,
     .shown = only_images,
     .run = paste_marked<false, HORIZONTAL>},
    {.id = "paste_marked",
     .label = VELQA_COMMAND_TEXT("ClipboardWindow", "Paste Selected"),
     .menu = marked,
     .shown = [](const State& s) { return !only_images(s); },
     .run = paste_marked<false, VERTICAL>},
    {.id = "paste_marked_plain",
     .label = VELQA_COMMAND_TEXT("ClipboardWindow", "Paste Selected as Plain Text"),
     .menu = marked,
     .shown =
         [](const State& s) {
             return !only_images(s) &&
                    (s.marked_kinds.contains(ContentKind::Text) || s.marked_kinds.contains(ContentKind::File));
         },
     .run = paste_marked<true, VERTICAL>},
    {.id = "pin_marked",
     .label = VELQA_COMMAND_TEXT("ClipboardWindow", "Pin to Screen"),
     .menu = marked,
     .enabled = [](const State& s) { return s.any_pinnable; },
     .run = taken<[](Host& h, const Call& c) { h.pin_marked(c.ids); }>},
    {.id = "sep_before_groups", .menu = marked, .separator_before = always},
    {.id = "move_group_menu",
     .label = VELQA_COMMAND_TEXT("ClipboardWindow", "Move to Group"),
     .menu = marked,
     .submenu = move_to_group_submenu},
    {.id = "sep_before_delete", .menu = marked, .separator_before = always},
    {.id = "clear_marks",
     .label = VELQA_COMMAND_TEXT("ClipboardWindow", "Clear Selection"),
     .menu = marked,
     .run = taken<[](Host& h, const Call&) { h.drop_marks(); }>},
    {.id = "delete_marked",
     .label = VELQA_COMMAND_TEXT("ClipboardWindow", "Delete Selected"),
     .menu = marked,
     .run = taken<[](Host& h, const Call& c) { h.delete_marked_asked(c.ids); }>},
    {.id = HISTORY_MOVE_TO_GROUP,
     .menu = marked,
     .family = true,
     .takes_rest = [](QStringView rest) { return rest_as_group(rest).has_value(); },
     .run = taken<[](Host& h, const Call& c) {
         h.move_marked_to(c.ids, rest_as_group(rest_of(c, HISTORY_MOVE_TO_GROUP)));
     }>},
    {.id = HISTORY_REMOVE_FROM_GROUP,
     .menu = marked,
     .run = taken<[](Host& h, const Call& c) { h.move_marked_to(c.ids, std::nullopt); }>},

    // The group bar's menu of a group button.
    {.id = "edit_group",
     .label = VELQA_COMMAND_TEXT("GroupBar", "Edit"),
     .menu = group,
     .run = taken<[](Host& h, const Call& c) { h.edit_group_of(c.ids.front()); }>},
    {.id = "move_group_up",
     .label = VELQA_COMMAND_TEXT("GroupBar", "Move Up"),
     .menu = group,
     .enabled = [](const State& s) { return s.can_move_up; },
     .run = taken<[](Host& h, const Call& c) { h.move_group_by(c.ids.front(), -1); }>},
    {.id = "move_group_down",
     .label = VELQA_COMMAND_TEXT("GroupBar", "Move Down"),
     .menu = group,
     .enabled = [](const State& s) { return s.can_move_down; },
     .run = taken<[](Host& h, const Call& c) { h.move_group_by(c.ids.front(), 1); }>},
    {.id = "sep_before_delete", .menu = group, .separator_before = always},
    {.id = "delete_group",
     .label = VELQA_COMMAND_TEXT("GroupBar", "Delete Group"),
     .menu = group,
     .run = taken<[](Host& h, const Call& c) { h.delete_group_asked(c.ids.front()); }>},

    // The window's keys, in the order they are tried after the menus' own.
    // On the emoji page the search box and the page's grid take the focus in turn. It is pressed
    // in the search box as well, so the page records no key that edits text for it.
    {.id = "search_focus",
     .page_label = VELQA_COMMAND_TEXT("SettingsDialog", "Search"),
     .icon = FluentIcon::Search,
     .page = ShortcutGroup::clipboard_window,
     .page_refuses = shortcut_refuses::text_keys,
     .key = SettingKeyId::inapp_clipboard_search,
     .key_scopes = history_key_scope::list | history_key_scope::emoji,
     .run = taken<[](Host& h, const Call&) { h.toggle_search_focus(); }>},
    // Escape unmarks first and closes the window when nothing was marked.
    {.id = "unmark_or_close",
     .fixed_keys = ESCAPE_KEYS,
     .key_scopes = history_key_scope::list,
     .run = taken<[](Host& h, const Call&) {
         if (!h.drop_marks())
             h.close_history_window();
     }>},
    {.id = "paste_selection",
     .fixed_keys = ENTER_KEYS,
     .key_scopes = history_key_scope::list,
     .run = taken<[](Host& h, const Call& c) { h.paste_cursor_or_marked(c.shift); }>},
    // Delete is taken and does nothing: rows are deleted from the menus, after asking.
    {.id = "hold_delete",
     .fixed_keys = DELETE_KEYS,
     .key_scopes = history_key_scope::list,
     .run = [](Host&, const Call&) { return true; }},
    // The page offers the choice of the set.
    {.id = "paste_pick",
     .page_label = VELQA_COMMAND_TEXT("SettingsDialog", "Direct Pick Keys"),
     .icon = FluentIcon::Paste,
     .page = ShortcutGroup::clipboard_window,
     .key_set = SettingKeyId::inapp_clipboard_pick_mode,
     .key_scopes = history_key_scope::list,
     .run = paste_pick},

    // The clipboard mouse actions the menu rows above do not answer.
    {.id = "paste_click", .mouse = "paste", .run = taken<[](Host& h, const Call& c) { h.paste_picked(item_of(c)); }>},
    {.id = "menu_click",
     .mouse = "menu",
     .run = taken<[](Host& h, const Call& c) { h.show_item_menu_at(item_of(c), c.position); }>},
};

// The "Clipboard Window" group of the In-App Shortcuts page by id, top to bottom: the window's
// rows and its quick-edit popup's (save, save_and_paste, paste) in one list. A row the page shows
// goes in where it stands.
const char* const PAGE_ORDER[] = {"quick_edit_item", "save", "save_and_paste", "paste", "search_focus", "paste_pick"};

const ListedRows<ShortcutRow>& page_rows()
{
    static const ListedRows<ShortcutRow> resolved_once = [] {
        std::vector<ShortcutRow> rows = shortcut_rows(history_commands());
        const std::vector<ShortcutRow> popup = quick_edit_shortcut_rows();
        rows.insert(rows.end(), popup.begin(), popup.end());
        return shortcut_rows_in_order(rows, PAGE_ORDER, "the page");
    }();
    return resolved_once;
}

} // namespace history_commands_table

std::span<const HistoryCommand> history_commands()
{
    return history_commands_table::COMMANDS;
}

const HistoryCommand* find_history_command(HistoryMenu menu, QStringView id)
{
    for (const HistoryCommand& row : history_commands())
        if (row.menu == int(menu) && !row.family && id == QLatin1String(row.id))
            return &row;
    for (const HistoryCommand& row : history_commands()) {
        const QLatin1String prefix(row.id);
        if (row.menu == int(menu) && row.family && id.startsWith(prefix) &&
            (!row.takes_rest || row.takes_rest(id.mid(prefix.size()))))
            return &row;
    }
    return nullptr;
}

const HistoryCommand* find_history_mouse_command(QStringView action)
{
    return find_mouse_command(history_commands(), action);
}

std::function<void()> history_menu_handler(HistoryCommandHost& host, HistoryMenu menu, const QList<qint64>& ids,
                                           const QString& id)
{
    const HistoryCommand* row = find_history_command(menu, id);
    if (!row || !row->run || ids.isEmpty())
        return {};
    HistoryCommandCall call;
    call.ids = ids;
    call.id = id;
    return [&host, row, call] { row->run(host, call); };
}

std::vector<ShortcutRow> history_shortcut_rows()
{
    return shortcut_rows(history_commands());
}

std::vector<ShortcutRow> clipboard_window_shortcut_rows()
{
    return history_commands_table::page_rows().rows;
}

QStringList clipboard_window_page_order_faults()
{
    return history_commands_table::page_rows().faults;
}

HistorySubject history_subject(const HistoryCommand& row)
{
    switch (HistoryMenu(row.menu)) {
    case HistoryMenu::item:
        return HistorySubject::item;
    case HistoryMenu::marked:
        return HistorySubject::marked;
    case HistoryMenu::group:
        return HistorySubject::group;
    case HistoryMenu::none:
        break;
    }
    return row.mouse ? HistorySubject::item : HistorySubject::window;
}

namespace {

using Subject = CommandSubject<ItemMenuState, HistoryCommandCall>;

bool applies(const HistoryCommand& row, const ItemMenuState& state)
{
    return (!row.shown || row.shown(state)) && (!row.enabled || row.enabled(state));
}

// The subject a key hands a row: the cursor's item, the marked items or the window; none when
// the row's subject is missing or the row does not show for it (its menu would not offer it).
std::optional<Subject> key_subject(const HistoryCommandHost& host, const HistoryCommand& row,
                                   const HistoryCommandCall& base)
{
    Subject subject{{}, base};
    std::optional<ItemMenuState> state;
    switch (history_subject(row)) {
    case HistorySubject::window:
        return subject;
    case HistorySubject::item:
        if (const std::optional<qint64> id = host.cursor_item_id()) {
            subject.call.ids = {*id};
            state = host.item_menu_state(*id);
        }
        break;
    case HistorySubject::marked:
        subject.call.ids = host.marked_item_ids();
        if (!subject.call.ids.isEmpty())
            state = host.marked_menu_state(subject.call.ids);
        break;
    case HistorySubject::group:
        // A group's commands are the group bar's: no key of the list stands for a group.
        return std::nullopt;
    }
    if (!state || !applies(row, *state))
        return std::nullopt;
    subject.state = std::move(*state);
    return subject;
}

} // namespace

bool run_history_key_commands(HistoryCommandHost& host, unsigned scope, const HistoryKeyPress& press)
{
    HistoryCommandCall call;
    call.shift = press.shift;
    call.pick_row = press.pick_row;
    CommandPress walked;
    walked.key = press.key;
    walked.matches = press.matches;
    // The pick keys are a set the setting chooses: the key handling has found the key's row.
    walked.in_set = [pick_row = press.pick_row](SettingKeyId) { return pick_row >= 0; };
    return run_key_commands_on(history_commands(), scope, walked, host,
                               [&host, &call](const HistoryCommand& row) { return key_subject(host, row, call); });
}

bool history_mouse_action_applies(const HistoryCommandHost& host, QStringView action, qint64 id)
{
    const HistoryCommand* row = find_history_mouse_command(action);
    if (!row)
        return false;
    const std::optional<ItemMenuState> state = host.item_menu_state(id);
    return state && applies(*row, *state);
}

void run_history_mouse_command(HistoryCommandHost& host, QStringView action, qint64 id, const QPoint& position)
{
    const HistoryCommand* row = find_history_mouse_command(action);
    if (!row || !history_mouse_action_applies(host, action, id))
        return;
    HistoryCommandCall call;
    call.ids = {id};
    call.position = position;
    row->run(host, call);
}

} // namespace velqa::clipboard
