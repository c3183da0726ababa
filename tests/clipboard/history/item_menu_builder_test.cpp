// The clipboard context menus as data: the item menu for each kind of item and view, its two
// submenus, the group menu, the marked-items menu and the separator clean-up.
#include "clipboard/history/item_menu_builder.h"

#include "tests/clipboard/history/expected_menus.h"
#include "tests/clipboard/history/menu_items.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velqa::clipboard;

namespace {

// Answers the builder's questions from public fields, so a test describes a situation by setting
// them and then asks for a menu. The tests make a new builder around the same source for each
// menu, so a field changed in between counts for the next one.
class FakeSource : public ItemMenuSource {
  public:
    std::optional<ClipboardItem> find_item(qint64 id) const override
    {
        return store.contains(id) ? std::optional(store.value(id)) : std::nullopt;
    }
    // The list decides whether the item is loaded, but the item itself comes from the store. An id
    // listed in loaded without an entry in store would yield a default item, so tests fill both.
    std::optional<ClipboardItem> loaded_item(qint64 id) const override
    {
        return loaded.contains(id) ? std::optional(store.value(id)) : std::nullopt;
    }
    bool is_unordered_view() const override { return unordered; }
    std::optional<qint64> shown_group_id() const override { return shown_group; }
    // First says whether the item can move up, second whether it can move down. The id is ignored:
    // a test sets one position that holds for whichever item it asks about.
    std::pair<bool, bool> item_position_in_group(qint64) const override { return position; }
    QList<ClipboardGroup> groups() const override { return group_list; }
    // Tied to the item's colour, so that a text or file item in the same source gets no colour
    // rows even when variants are set.
    QStringList color_paste_variants(const ClipboardItem& item) const override
    {
        return item.color ? variants : QStringList();
    }
    QList<SpecialPasteChoice> special_paste_choices() const override { return choices; }

    QHash<qint64, ClipboardItem> store;
    // Ids that loaded_item() may answer for. It starts empty, so a test of the marked menu has to
    // fill it.
    QList<qint64> loaded;
    // True by default, which leaves out the rows for editing and moving; a test that wants them
    // turns this off and names a shown group.
    bool unordered = true;
    std::optional<qint64> shown_group;
    std::pair<bool, bool> position{false, false};
    QList<ClipboardGroup> group_list;
    QStringList variants;
    QList<SpecialPasteChoice> choices;
};

using velqa::clipboard::test::expected_menu;
using velqa::clipboard::test::GROUP_MENU;
using velqa::clipboard::test::IMAGE_ITEM_ROWS;
using velqa::clipboard::test::ITEM_MENU;
using velqa::clipboard::test::MARKED_MENU;
using velqa::clipboard::test::menu_item;
using velqa::clipboard::test::menu_lines;

// The type decides which items a group takes. In these tests type 0 takes the image, while type 1
// takes a file but not an image. Without an icon the group keeps its default one.
ClipboardGroup make_group(qint64 id, const char* name, qint64 type, const char* icon = nullptr)
{
    ClipboardGroup group;
    group.id = id;
    group.name = QString::fromUtf8(name);
    group.group_type = type;
    if (icon)
        group.icon = QString::fromUtf8(icon);
    return group;
}

// Every separator becomes "-", whatever its id, so order can be compared at a glance. Tests that
// care which separator it is read the id from the action itself.
QStringList ids(const QList<MenuAction>& actions)
{
    QStringList out;
    for (const MenuAction& a : actions)
        out << (a.separator ? QStringLiteral("-") : a.id);
    return out;
}

// Looks at the top level only, not into submenus, and returns a pointer into the list it was
// given. The result on a temporary list is good until the end of that statement, so tests that use
// it longer keep the list in a variable.
const MenuAction* find(const QList<MenuAction>& actions, const char* id)
{
    for (const MenuAction& a : actions)
        if (a.id == QLatin1String(id))
            return &a;
    return nullptr;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A missing menu is
// reported and then returned as an empty list; the -1 matches no id used here.
QList<MenuAction> item_menu(const FakeSource& source, qint64 id)
{
    const auto menu = ItemMenuBuilder(&source).item_menu(id);
    EXPECT_TRUE(menu.has_value());
    EXPECT_EQ(menu ? menu->item_id : -1, id);
    return menu ? menu->actions : QList<MenuAction>{};
}

} // namespace

TEST(ItemMenu, ImageInTheWholeHistory)
{
    FakeSource source;
    source.store.insert(1, menu_item(1, "image"));
    // Neither group takes an image: once a third is added below, the submenu lists that one alone.
    source.group_list = {make_group(5, "Links", 1), make_group(6, "Hidden", 2)};
    EXPECT_EQ(menu_lines(item_menu(source, 1)), expected_menu(ITEM_MENU, IMAGE_ITEM_ROWS));
    // Pinning changes the label, while the id toggle_pin stays the same for the code that handles
    // the click.
    source.store[1].is_pinned = true;
    EXPECT_EQ(find(item_menu(source, 1), "toggle_pin")->label, "Unpin from Top");

    source.group_list << make_group(7, "Work", 0, "📁");
    // Held in a variable because move points into it.
    const QList<MenuAction> with_group = item_menu(source, 1);
    const MenuAction* move = find(with_group, "move_group_menu");
    ASSERT_TRUE(move);
    ASSERT_EQ(ids(move->children), QStringList{"move_to_group_7"});
    EXPECT_EQ(move->children[0].label, "📁 Work");
    // The label is made of the group's own icon and name, so it must be shown as it is and not
    // looked up as a translation.
    EXPECT_FALSE(move->children[0].translate);
    EXPECT_FALSE(ItemMenuBuilder(&source).item_menu(99)) << "an unknown item has no menu";
}

TEST(ItemMenu, TextKindsChooseTheirRows)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath("here.txt");
    // Creates the empty file. Items 2 and 3 then differ only in whether their path exists.
    QFile(existing).open(QIODevice::WriteOnly);
    FakeSource source;
    source.store.insert(1, menu_item(1, "text", "url", "https://example.org"));
    source.store.insert(2, menu_item(2, "text", "path", dir.filePath("gone.txt")));
    source.store.insert(3, menu_item(3, "text", "path", existing));
    source.store.insert(4, menu_item(4, "text"));
    // Each kind's whole menu: the table's rows it shows.
    const struct {
        qint64 id;
        QStringList rows;
    } kinds[] = {
        {1,
         {"paste", "start_marking", "pin_image", "save_item_as", "open_link", "toggle_pin", "quick_edit_item",
          "delete_item"}},
        {2,
         {"paste", "special_paste_menu", "start_marking", "pin_image", "save_item_as", "open_file_location",
          "toggle_pin", "quick_edit_item", "delete_item"}},
        {4, {"paste", "start_marking", "pin_image", "save_item_as", "toggle_pin", "quick_edit_item", "delete_item"}},
    };
    // Compares whole menus, so a row too many fails as well as a missing one.
    for (const auto& kind : kinds)
        EXPECT_EQ(menu_lines(item_menu(source, kind.id)), expected_menu(ITEM_MENU, kind.rows)) << kind.id;
    const QList<MenuAction> url = item_menu(source, 1);
    EXPECT_TRUE(find(url, "open_link"));
    EXPECT_FALSE(find(url, "open_file_location"));
    EXPECT_FALSE(find(url, "special_paste_menu")) << "no option for text and no sub-kind entry";
    EXPECT_TRUE(find(url, "quick_edit_item"));
    EXPECT_TRUE(find(url, "save_item_as"));

    // A path that no longer exists keeps its rows. Pasting it as files is shown but disabled,
    // while item 3, whose file is there, has the same entry enabled.
    const QList<MenuAction> missing = item_menu(source, 2);
    EXPECT_TRUE(find(missing, "open_file_location"));
    const MenuAction* special = find(missing, "special_paste_menu");
    ASSERT_TRUE(special);
    ASSERT_EQ(ids(special->children), QStringList{"path_paste_as_files"});
    EXPECT_FALSE(special->children[0].enabled);
    EXPECT_TRUE(find(item_menu(source, 3), "special_paste_menu")->children[0].enabled);
    EXPECT_TRUE(find(item_menu(source, 4), "pin_image")->enabled);
}

// The submenu is put together from the item's own entries first, here the colour variants, and
// then the choices whose kind fits the item.
TEST(ItemMenu, SpecialPasteOptionsByTypeAndGroup)
{
    FakeSource source;
    ClipboardItem color = menu_item(1, "text", "color", "#FF8000");
    color.color = QColor(255, 128, 0);
    source.store.insert(1, color);
    source.store.insert(2, menu_item(2, "file", "", R"({"files":["/nowhere/a.txt"]})"));
    source.variants = {"rgb(255, 128, 0)", "hsl(30, 100%, 50%)"};
    // Neighbours with the same fourth value form a block. For the colour item, plain and trim stay
    // together, upper starts a new block and so does the SQL list. Lower Case is left out because
    // its last value is false, File Names because it is meant for files.
    source.choices = {
        {"special_paste_plain", "Plain Text", ContentKind::Text, "plain", true},
        {"transform_trim", "Trim", ContentKind::Text, "plain", true},
        {"transform_upper", "Upper Case", ContentKind::Text, "case", true},
        {"transform_lower", "Lower Case", ContentKind::Text, "case", false},
        {"file_paste_names", "File Names", ContentKind::File, "names", true},
        {"transform_sql_in", "SQL List", ContentKind::Text, "order", true},
    };
    const QList<MenuAction> color_menu = item_menu(source, 1);
    const MenuAction* special = find(color_menu, "special_paste_menu");
    ASSERT_TRUE(special);
    EXPECT_EQ(ids(special->children), (QStringList{"color_paste_0", "color_paste_1", "-", "special_paste_plain",
                                                   "transform_trim", "-", "transform_upper", "-", "transform_sql_in"}));
    // This separator divides the colour entries from the general choices. The one at index 5 is
    // named after the entry it precedes, transform_upper.
    EXPECT_EQ(special->children[2].id, "sep_sp_sub_kind");
    EXPECT_EQ(special->children[5].id, "sep_sp_transform_upper");
    EXPECT_EQ(special->children[0].label, "rgb(255, 128, 0)");
    // A colour value reads the same in each language, so it is not translated, unlike the named
    // choices such as Plain Text.
    EXPECT_FALSE(special->children[0].translate);
    EXPECT_TRUE(special->children[3].translate);
    const QList<MenuAction> file_menu = item_menu(source, 2);
    const MenuAction* file_special = find(file_menu, "special_paste_menu");
    ASSERT_TRUE(file_special);
    // One matching choice and no entries before it, hence no separator either.
    EXPECT_EQ(ids(file_special->children), QStringList{"file_paste_names"});
    EXPECT_FALSE(find(item_menu(source, 2), "pin_image")->enabled) << "its only file is missing";
}

TEST(ItemMenu, OrderRowsFollowTheShownGroup)
{
    FakeSource source;
    source.store.insert(1, menu_item(1, "text"));
    // Only Notes appears as a move target below. Filter is not offered, even while it is the shown
    // group.
    source.group_list = {make_group(3, "Notes", 0), make_group(4, "Filter", 3)};
    // In an ordinary group the rows are there and the position merely enables them: an only item
    // has both moves disabled. In the filter group the position {true, true} must have no effect,
    // because the rows are absent.
    const struct {
        const char* what;
        bool unordered;
        std::pair<bool, bool> position;
        bool rows;
        bool up;
        bool down;
    } cases[] = {
        {"first item of an ordinary group", false, {false, true}, true, false, true},
        {"only item", false, {false, false}, true, false, false},
        {"middle item", false, {true, true}, true, true, true},
        {"filter group", true, {true, true}, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        source.unordered = c.unordered;
        source.shown_group = c.unordered ? std::optional<qint64>(4) : std::optional<qint64>(3);
        source.position = c.position;
        const QList<MenuAction> menu = item_menu(source, 1);
        EXPECT_EQ(find(menu, "edit_item") != nullptr, c.rows);
        // ASSERT, since the lines below dereference what find returns.
        ASSERT_EQ(find(menu, "move_item_up") != nullptr, c.rows);
        if (c.rows) {
            EXPECT_EQ(find(menu, "move_item_up")->enabled, c.up);
            EXPECT_EQ(find(menu, "move_item_down")->enabled, c.down);
        }
        const MenuAction* move = find(menu, "move_group_menu");
        ASSERT_TRUE(move) << "the shown group is a target like any other";
        // Removing from the group makes sense only while an ordinary group is shown, so that entry
        // and its separator go away with the order rows.
        EXPECT_EQ(ids(move->children),
                  c.rows ? QStringList({"move_to_group_3", "-", "remove_from_group"}) : QStringList{"move_to_group_3"});
    }
}

TEST(MenuTidy, SeparatorsAndEmptySubmenus)
{
    // Short makers for the two sorts of action, so that the lists below read like a menu.
    const auto sep = [](const char* id) { return separator_action(QLatin1String(id)); };
    const auto item = [](const char* id) {
        MenuAction a;
        a.id = QLatin1String(id);
        return a;
    };
    MenuAction empty_sub = item("sub");
    // A submenu that holds nothing but a separator. It must vanish, whereas an entry that had no
    // children from the start, such as "one", stays.
    empty_sub.children = {sep("only")};
    MenuAction full_sub = item("full");
    full_sub.children = {sep("lead"), item("child"), sep("trail")};
    // Separator a leads and goes; b stays; c follows b directly and goes; the emptied submenu
    // goes; d trails and goes. That leaves one, b, two, full, and full's own children are tidied
    // the same way.
    const QList<MenuAction> tidy =
        tidy_separators({sep("a"), item("one"), sep("b"), sep("c"), empty_sub, item("two"), full_sub, sep("d")});
    EXPECT_EQ(ids(tidy), (QStringList{"one", "-", "two", "full"}));
    // Of two separators in a row the first survives.
    EXPECT_EQ(tidy[1].id, "b");
    EXPECT_EQ(ids(tidy[3].children), QStringList{"child"});
    EXPECT_TRUE(tidy_separators({sep("x"), sep("y")}).isEmpty());
}

// Order here is the place in the list, not the group's type: the first cannot go up, the last
// cannot go down. Group 42 is not in the list, so both moves are off, but the menu keeps its rows.
TEST(GroupMenu, MovesFollowThePlaceInTheList)
{
    FakeSource source;
    source.group_list = {make_group(1, "A", 0), make_group(2, "B", 1), make_group(3, "C", 3)};
    const struct {
        qint64 group;
        bool up;
        bool down;
    } cases[] = {{1, false, true}, {2, true, true}, {3, true, false}, {42, false, false}};
    for (const auto& c : cases) {
        const QList<MenuAction> menu = ItemMenuBuilder(&source).group_menu(c.group);
        // ASSERT guards the indexes below, which rely on up being at 1 and down at 2.
        ASSERT_EQ(menu_lines(menu),
                  expected_menu(GROUP_MENU, {"edit_group", "move_group_up", "move_group_down", "delete_group"}));
        EXPECT_EQ(menu[1].enabled, c.up) << c.group;
        EXPECT_EQ(menu[2].enabled, c.down) << c.group;
    }
    // A single group is first and last at once, so both moves are off.
    source.group_list = {make_group(1, "A", 0)};
    const QList<MenuAction> single = ItemMenuBuilder(&source).group_menu(1);
    EXPECT_FALSE(single[1].enabled);
    EXPECT_FALSE(single[2].enabled);
    EXPECT_EQ(single[4].label, "Delete Group");
}

// The choice of paste rows depends on the whole selection: images alone can be joined vertically
// or horizontally, and any other tested selection gets the ordinary paste and the plain one.
TEST(MarkedMenu, EntriesFollowTheMarkedKinds)
{
    QTemporaryDir dir;
    FakeSource source;
    source.store.insert(1, menu_item(1, "image"));
    source.store.insert(2, menu_item(2, "image"));
    source.store.insert(3, menu_item(3, "image"));
    source.store.insert(4, menu_item(4, "text"));
    // The path lies in the temporary folder but is never created, so this file counts as missing.
    source.store.insert(5, menu_item(5, "file", "", QStringLiteral(R"({"files":["%1"]})").arg(dir.filePath("gone"))));
    source.store.insert(6, menu_item(6, "text"));
    source.loaded = {1, 2, 3, 4, 5, 6};
    source.group_list = {make_group(8, "Everything", 0)};
    // Like item_menu above, reports a missing menu and goes on with an empty list.
    const auto marked = [&](const QList<qint64>& marked_ids) {
        const auto menu = ItemMenuBuilder(&source).marked_menu(marked_ids);
        EXPECT_TRUE(menu.has_value());
        return menu ? menu->actions : QList<MenuAction>{};
    };
    const QStringList images = {
        "paste_marked_vertical", "paste_marked_horizontal", "pin_marked", "move_group_menu", "clear_marks",
        "delete_marked"};
    // Also the rows for texts alone: one item that is not an image is enough to lose the joining
    // rows.
    const QStringList mixed = {"paste_marked",    "paste_marked_plain", "pin_marked",
                               "move_group_menu", "clear_marks",        "delete_marked"};
    EXPECT_EQ(menu_lines(marked({1, 2, 3})), expected_menu(MARKED_MENU, images));
    EXPECT_EQ(menu_lines(marked({1, 4})), expected_menu(MARKED_MENU, mixed));
    EXPECT_EQ(menu_lines(marked({1, 2, 5})), expected_menu(MARKED_MENU, mixed));
    EXPECT_EQ(menu_lines(marked({4, 6})), expected_menu(MARKED_MENU, mixed));
    EXPECT_FALSE(find(marked({5}), "pin_marked")->enabled) << "every marked file is missing";

    source.group_list = {make_group(9, "Files", 1)}; // takes the file but not the image
    // No group is left that takes images, so the move submenu disappears instead of standing there
    // empty.
    EXPECT_EQ(menu_lines(marked({1, 2, 3})),
              expected_menu(MARKED_MENU, {"paste_marked_vertical", "paste_marked_horizontal", "pin_marked",
                                          "clear_marks", "delete_marked"}));
    EXPECT_FALSE(find(marked({5, 1}), "move_group_menu")) << "a group must take every marked item";
    ASSERT_TRUE(find(marked({5}), "move_group_menu"));

    // Id 77 is unknown and skipped. The menu belongs to the first marked item that is found, in
    // the order given, so to 4 and not to the lower id 1.
    const auto first_found = ItemMenuBuilder(&source).marked_menu({77, 4, 1});
    ASSERT_TRUE(first_found);
    EXPECT_EQ(first_found->item_id, 4);
    EXPECT_FALSE(ItemMenuBuilder(&source).marked_menu({77, 78})) << "none of them loaded";
}
