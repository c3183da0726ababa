// The command rows every window writes its keys in: the walk over a press (scopes, keys, key
// sets, fixed keys, enabled rules, runs that pass the input on), the rows and groups the In-App
// Shortcuts page reads, and the lookups beside them.
#include "input/command.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <vector>

#include <gtest/gtest.h>

namespace velqa::command_test {

// A small window: it writes down what ran, and a row may pass its input on.
struct Lamp {
    // Row ids are appended as their runs happen, so the list shows both which rows ran and in what
    // order.
    QStringList ran;
    // When set, the "dim" row does its work but reports the press as not taken.
    bool dim_passes_on = false;
};
// The command type takes this state for both of its state parameters, which is why the walk below
// is handed the same object twice.
struct LampState {
    bool lit = false;
};
using LampCommand = Command<Lamp, LampState, LampState>;

// A row is considered when the walk's scopes include its own, so the same key can be live in one
// situation and dead in another.
constexpr unsigned kLampKeys = 1;
constexpr unsigned kLampMenuKeys = 2;
constexpr int kLampSwitchKeys[] = {Qt::Key_Space, Qt::Key_Return};

// Order matters here, because the walk goes from top to bottom and stops at the first run that
// takes the press. Rows built with taken<> wrap a function that returns nothing and count as
// having taken it; "dim" returns its own answer. A row without an enabled rule is open in either
// state.
const LampCommand kLampRows[] = {
    // Two rows share a key: the first runs while the lamp is lit, else the key goes to the second.
    {.id = "dim",
     .key = SettingKeyId::inapp_undo,
     .key_scopes = kLampKeys,
     .enabled = [](const LampState& s) { return s.lit; },
     .run =
         [](Lamp& lamp, const LampState&) {
             // The id is noted before the answer is given, so a run that passes on has still had
             // its effect. That is how one press can leave both "dim" and "light" in the list.
             lamp.ran << "dim";
             return !lamp.dim_passes_on;
         }},
    {.id = "light",
     .key = SettingKeyId::inapp_undo,
     .key_scopes = kLampKeys,
     .run = taken<[](Lamp& lamp, const LampState&) { lamp.ran << "light"; }>},
    {.id = "menu_only",
     .key = SettingKeyId::inapp_redo,
     .key_scopes = kLampMenuKeys,
     .run = taken<[](Lamp& lamp, const LampState&) { lamp.ran << "menu_only"; }>},
    {.id = "switch",
     .fixed_keys = kLampSwitchKeys,
     .key_scopes = kLampKeys,
     .run = taken<[](Lamp& lamp, const LampState&) { lamp.ran << "switch"; }>},
    {.id = "nudge",
     .key_set = SettingKeyId::inapp_cursor_move_mode,
     .key_scopes = kLampKeys,
     .run = taken<[](Lamp& lamp, const LampState&) { lamp.ran << "nudge"; }>},
};

TEST(Commands, AWalkRunsTheFirstEnabledRowOfItsScopesThatTakesThePress)
{
    // The fields up to dim_passes_on set up the press and the lamp, and the last two are what the
    // walk should return and leave behind. In the passing case "dim" answers false, "light" then
    // takes the press, and the walk as a whole returns true.
    const struct {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        unsigned scopes;
        bool lit;
        bool dim_passes_on;
        bool taken;
        QStringList ran;
    } cases[] = {
        {"the first enabled row of a key", Qt::Key_Z, Qt::ControlModifier, kLampKeys, true, false, true, {"dim"}},
        {"a disabled row leaves the key to the next",
         Qt::Key_Z,
         Qt::ControlModifier,
         kLampKeys,
         false,
         false,
         true,
         {"light"}},
        {"a run that passes on reaches the next",
         Qt::Key_Z,
         Qt::ControlModifier,
         kLampKeys,
         true,
         true,
         true,
         {"dim", "light"}},
        {"a key of another scope runs nothing", Qt::Key_Y, Qt::ControlModifier, kLampKeys, true, false, false, {}},
        {"in its own scope it runs", Qt::Key_Y, Qt::ControlModifier, kLampMenuKeys, true, false, true, {"menu_only"}},
        {"fixed keys take any modifiers", Qt::Key_Return, Qt::ShiftModifier, kLampKeys, false, false, true, {"switch"}},
        {"the press knows a key set's keys", Qt::Key_W, Qt::NoModifier, kLampKeys, false, false, true, {"nudge"}},
        {"a bound key with other modifiers is not the binding",
         Qt::Key_Z,
         Qt::NoModifier,
         kLampKeys,
         true,
         false,
         false,
         {}},
    };
    // The bindings are built from the ids the rows use, with a lookup that stands for the stored
    // settings: undo is on ctrl+z and the other ids are on ctrl+y. Z without Ctrl therefore
    // matches no row, even with the lamp lit.
    const CommandBindings bindings(command_key_ids(std::span<const LampCommand>(kLampRows)), [](const QString& id) {
        return id == QLatin1String("inapp_undo") ? QStringLiteral("ctrl+z") : QStringLiteral("ctrl+y");
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        // A key set has no single binding to compare with, so the caller decides whether the
        // pressed key belongs to it. Here W belongs to the cursor keys, and that answer is what
        // lets the "nudge" row run.
        const CommandPress press = bindings.press(&event, [&](SettingKeyId set) {
            return set == SettingKeyId::inapp_cursor_move_mode && c.key == Qt::Key_W;
        });
        // A fresh lamp for each case keeps the ids of an earlier press out of the comparison.
        Lamp lamp;
        lamp.dim_passes_on = c.dim_passes_on;
        const LampState state{c.lit};
        EXPECT_EQ(run_key_commands(std::span<const LampCommand>(kLampRows), c.scopes, press, lamp, state, state),
                  c.taken);
        EXPECT_EQ(lamp.ran, c.ran);
    }
}

TEST(Commands, BindingsTakeKeysAndMiddleClicksOfTheirIds)
{
    // Just these two ids are read. A binding can name a mouse button as well as a key, and
    // modifiers are part of it, so a middle click without Shift does not match the pin.
    const CommandBindings bindings(
        {QStringLiteral("inapp_pin"), QStringLiteral("inapp_confirm")}, [](const QString& id) {
            return id == QLatin1String("inapp_pin") ? QStringLiteral("shift+mousemiddle") : QStringLiteral("enter");
        });
    QMouseEvent middle(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::MiddleButton, Qt::MiddleButton,
                       Qt::ShiftModifier);
    QMouseEvent plain_middle(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::MiddleButton, Qt::MiddleButton,
                             Qt::NoModifier);
    // The keypad's Enter carries a keypad modifier and a different key code from Return, yet the
    // one binding "enter" has to accept both.
    QKeyEvent keypad_enter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
    QKeyEvent return_key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    EXPECT_TRUE(bindings.matches(&middle, SettingKeyId::inapp_pin));
    EXPECT_FALSE(bindings.matches(&plain_middle, SettingKeyId::inapp_pin));
    EXPECT_FALSE(bindings.matches(&middle, SettingKeyId::inapp_confirm));
    EXPECT_TRUE(bindings.matches(&keypad_enter, SettingKeyId::inapp_confirm));
    EXPECT_TRUE(bindings.matches(&return_key, SettingKeyId::inapp_confirm));
    EXPECT_FALSE(bindings.matches(&return_key, SettingKeyId::inapp_undo)) << "an id it did not read";
    // A press made from a mouse event carries the same key value that event_key gives, so clicks
    // and keys can go through the same walk.
    EXPECT_EQ(bindings.press(&middle).key, event_key(&middle));
}

// Two windows' rows in the clipboard group, each window's in its row order.
const LampCommand kFirstWindow[] = {
    {.id = "b",
     .label = VELQA_COMMAND_TEXT("Lamp", "B in the menu"),
     .page_label = VELQA_COMMAND_TEXT("SettingsDialog", "B"),
     .icon = "b.svg",
     .page = ShortcutGroup::clipboard_window,
     .key = SettingKeyId::inapp_clipboard_edit_save},
    {.id = "b_again", .key = SettingKeyId::inapp_clipboard_edit_save},
    {.id = "d",
     .label = VELQA_COMMAND_TEXT("SettingsDialog", "D"),
     .icon = FluentIcon::Search,
     .page = ShortcutGroup::clipboard_window,
     .key = SettingKeyId::inapp_clipboard_search},
    {.id = "shown_but_keyless", .label = VELQA_COMMAND_TEXT("Lamp", "Menu"), .page = ShortcutGroup::pinned_window},
};
// The clipboard rows "c" and "a" are out of alphabetical order and have a row of another group
// between them, so sorting by name or losing the table's order would show in the result.
const LampCommand kSecondWindow[] = {
    {.id = "c",
     .label = VELQA_COMMAND_TEXT("SettingsDialog", "C"),
     .page = ShortcutGroup::clipboard_window,
     .key = SettingKeyId::inapp_clipboard_edit_paste},
    {.id = "zoom",
     .label = VELQA_COMMAND_TEXT("SettingsDialog", "Zoom"),
     .page = ShortcutGroup::screenshot_window,
     .key = SettingKeyId::inapp_zoom_in},
    {.id = "a",
     .label = VELQA_COMMAND_TEXT("SettingsDialog", "A"),
     .page = ShortcutGroup::clipboard_window,
     .key = SettingKeyId::inapp_clipboard_quick_edit},
};

// Taking a span lets tables of different lengths, four rows and three here, go through the same
// conversion to page rows.
std::vector<ShortcutRow> page_rows_of(std::span<const LampCommand> rows)
{
    return shortcut_rows(rows);
}

QStringList row_names(const std::vector<ShortcutRow>& rows)
{
    QStringList names;
    // One row becomes its key id, a space, then the text's translation context and source, as in
    // "inapp_zoom_in SettingsDialog/Zoom". Including the context shows which of two possible texts
    // was picked.
    for (const ShortcutRow& row : rows)
        names << command_key_id(row.key) + " " + QString::fromLatin1(row.label.context()) + "/" +
                     QString::fromLatin1(row.label.source());
    return names;
}

// A group shows its collections whole, one after the other in the order they are handed over, each
// in its own order; a row keeps its id, page text and icon on the way.
TEST(Commands, ThePageGathersEachGroupCollectionByCollectionInEachOnesOrder)
{
    // Four groups come back in a fixed order, including those that received no rows, so the
    // indexes below stay valid whatever the tables contain.
    const std::vector<ShortcutGroupRows> groups =
        shortcut_groups({page_rows_of(kFirstWindow), page_rows_of(kSecondWindow)});
    QStringList titles;
    for (const ShortcutGroupRows& group : groups)
        titles << QString::fromLatin1(group.title.context()) + "/" + QString::fromLatin1(group.title.source());
    EXPECT_EQ(titles, QStringList({"ShortcutTabs/Screenshot Window", "ShortcutTabs/Annotation Tools",
                                   "ShortcutTabs/Pinned Window", "ShortcutTabs/Clipboard Window"}));
    EXPECT_EQ(row_names(groups[0].rows), QStringList{"inapp_zoom_in SettingsDialog/Zoom"});
    EXPECT_TRUE(groups[2].rows.empty()) << "a row without a key has no place on the page";
    // The first window gives "b" and "d", then the second gives "c" and "a". The row "b_again"
    // shares its key with "b" but names no page, so the key appears once. For "b" the separate
    // page text is used and not the menu label.
    EXPECT_EQ(
        row_names(groups[3].rows),
        QStringList({"inapp_clipboard_edit_save SettingsDialog/B", "inapp_clipboard_search SettingsDialog/D",
                     "inapp_clipboard_edit_paste SettingsDialog/C", "inapp_clipboard_quick_edit SettingsDialog/A"}))
        << "the page's text where it differs from the menu's, else the label";
    EXPECT_STREQ(groups[3].rows[0].id, "b");
    // An icon is held as one of several types, and std::get throws if it is not the type asked
    // for, so these lines check the kind as well as the value. The third row, "c", sets no icon
    // and must give the empty one.
    EXPECT_EQ(std::get<QString>(command_icon(groups[3].rows[0].icon)), QStringLiteral("b.svg"));
    EXPECT_EQ(std::get<FluentIcon>(command_icon(groups[3].rows[1].icon)), FluentIcon::Search);
    EXPECT_TRUE(is_empty_icon(command_icon(groups[3].rows[2].icon)));
}

// A collection made of two tables orders their page rows by its one list, across the groups, and
// what the list gets wrong names the id.
TEST(Commands, ACollectionsPageRowsStandInItsListsOrder)
{
    // Joined end to end, the page rows stand as b, d, zoom, c, a, an order that none of the lists
    // below repeats, so a correct result has to come from the list.
    std::vector<ShortcutRow> both = page_rows_of(kFirstWindow);
    const std::vector<ShortcutRow> second = page_rows_of(kSecondWindow);
    both.insert(both.end(), second.begin(), second.end());
    struct Case {
        const char* name;
        std::vector<const char*> order;
        QStringList clipboard;
        QStringList faults;
    };
    // Leaving out "b" gives a, c, d and then b: the forgotten row is appended and reported. With
    // "a" listed twice the first place counts and the second is reported. "b_again" exists in the
    // table but is not a page row, so it is reported like an unknown id.
    const Case cases[] = {
        {"interleaved", {"zoom", "a", "b", "c", "d"}, {"a", "b", "c", "d"}, {}},
        {"a shown row left out", {"zoom", "a", "c", "d"}, {"a", "c", "d", "b"}, {"the page leaves out b"}},
        {"an id twice", {"zoom", "a", "b", "a", "c", "d"}, {"a", "b", "c", "d"}, {"the page lists a twice"}},
        {"a row the page does not show",
         {"zoom", "a", "b", "b_again", "c", "d"},
         {"a", "b", "c", "d"},
         {"the page lists b_again, which is none of its rows"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ListedRows<ShortcutRow> listed = shortcut_rows_in_order(both, c.order, "the page");
        const std::vector<ShortcutGroupRows> groups = shortcut_groups({listed.rows});
        QStringList clipboard;
        // Index 3 is the clipboard group and index 0 the screenshot group. Grouping happens after
        // the ordering and keeps the relative order inside a group, so one list can serve several
        // groups.
        for (const ShortcutRow& row : groups[3].rows)
            clipboard << QString::fromLatin1(row.id);
        EXPECT_EQ(clipboard, c.clipboard);
        ASSERT_EQ(groups[0].rows.size(), 1u);
        EXPECT_STREQ(groups[0].rows[0].id, "zoom");
        EXPECT_EQ(listed.faults, c.faults);
    }
}

// A window that gathers its rows from its parts' tables takes each order from a list of ids: the
// list's order holds, and what the list gets wrong is named by the id, the rows it leaves out
// still coming (after the listed ones) so that nothing is lost.
TEST(Commands, RowsStandInTheOrderTheirListGivesAndTheListsFaultsNameTheId)
{
    // "key_only" leaves its menu field unset, so the filter below rejects it. It is therefore not
    // missed when a list omits it, and it is a fault when a list names it.
    static const LampCommand rows[] = {
        {.id = "on", .menu = 1}, {.id = "off", .menu = 1}, {.id = "key_only"}, {.id = "dim", .menu = 1}};
    const auto in_menu = [](const LampCommand& row) { return row.menu == 1; };
    struct Case {
        const char* name;
        std::vector<const char*> order;
        QStringList ids;
        QStringList faults;
    };
    // In the second case the list gives "off" and "on"; "dim" passes the filter but was not
    // listed, so it follows them and is named as left out. An id that is unknown or filtered out
    // adds no row, and the ids after it keep their order.
    const Case cases[] = {
        {"the list's order", {"dim", "on", "off"}, {"dim", "on", "off"}, {}},
        {"a row left out comes last", {"off", "on"}, {"off", "on", "dim"}, {"the menu leaves out dim"}},
        {"an id twice keeps its first place",
         {"off", "dim", "off", "on"},
         {"off", "dim", "on"},
         {"the menu lists off twice"}},
        {"an id of no row is passed over",
         {"on", "gone", "off", "dim"},
         {"on", "off", "dim"},
         {"the menu lists gone, which is none of its rows"}},
        {"a row the list is not for is none of its rows",
         {"on", "off", "key_only", "dim"},
         {"on", "off", "dim"},
         {"the menu lists key_only, which is none of its rows"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument names the list and opens the fault messages, so "the menu" becomes
        // "the menu lists off twice".
        const ListedRows<LampCommand> listed =
            rows_in_listed_order(std::span<const LampCommand>(rows), c.order, in_menu, "the menu");
        QStringList ids;
        for (const LampCommand& row : listed.rows)
            ids << QString::fromLatin1(row.id);
        EXPECT_EQ(ids.join(' ').toStdString(), c.ids.join(' ').toStdString());
        EXPECT_EQ(listed.faults.join('\n').toStdString(), c.faults.join('\n').toStdString());
    }
}

TEST(Commands, LookupsByNameAndKey)
{
    static const LampCommand children[] = {{.id = "inner"}};
    static const LampCommand rows[] = {{.id = "outer", .children = children}, {.id = "last"}};
    // The search goes into a row's children as well as along the table, and still reaches "last"
    // after the nested row. Comparing addresses shows that the result points into the caller's
    // table and not to a copy, so it is usable for as long as that table exists.
    EXPECT_EQ(find_command(std::span<const LampCommand>(rows), u"inner"), &children[0]);
    EXPECT_EQ(find_command(std::span<const LampCommand>(rows), u"last"), &rows[1]);
    EXPECT_EQ(find_command(std::span<const LampCommand>(rows), u"none"), nullptr);
    // "b" and "b_again" share the save key, which is listed once at its first position. The row
    // without a key adds nothing.
    EXPECT_EQ(command_key_ids(std::span<const LampCommand>(kFirstWindow)),
              QStringList({"inapp_clipboard_edit_save", "inapp_clipboard_search"}))
        << "each key once, in row order";
    EXPECT_EQ(tool_of_key(SettingKeyId::inapp_tool_rect), QStringLiteral("rect"));
    // A key that selects no tool gives an empty string, so callers can test for that instead of
    // checking the key first.
    EXPECT_EQ(tool_of_key(SettingKeyId::inapp_undo), QString());
    // Text that has no translation comes back as its source, while a default-made text gives an
    // empty string.
    EXPECT_EQ(VELQA_COMMAND_TEXT("Lamp", "Plain").translated(), QStringLiteral("Plain"));
    EXPECT_EQ(CommandText().translated(), QString());
}

} // namespace velqa::command_test
