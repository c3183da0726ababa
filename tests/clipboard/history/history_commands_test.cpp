// The history window's command table walked whole: every command is reached by a menu, a key or
// a mouse binding and reaches its host; every entry the menus build has the command that runs it;
// every key the settings offer for the window and every clipboard mouse action has its command.
#include "clipboard/history/history_commands.h"
#include "settings/action_tables.h"
#include "tests/clipboard/history/menu_items.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace velqa::clipboard::history_commands_test {

// Writes down every call a command makes of the window.
class RecordingHost final : public HistoryCommandHost {
  public:
    QStringList calls;
    std::optional<ClipboardItem> cursor;
    bool history_order = true;
    bool marks = false;
    int loaded_rows = 3;

    std::optional<ClipboardItem> cursor_item() const override { return cursor; }
    bool shows_history_order() const override { return history_order; }
    void paste_chosen(qint64 id) override { note("paste_chosen", id); }
    void paste_picked(qint64 id) override { note("paste_picked", id); }
    void paste_cursor_or_marked(bool plain) override { note("paste_cursor_or_marked", plain); }
    void paste_path_as_files(qint64 id) override { note("paste_path_as_files", id); }
    void paste_special_text(qint64 id, const QString& option) override { note("paste_special_text " + option, id); }
    void paste_special_file(qint64 id, const QString& option) override { note("paste_special_file " + option, id); }
    void paste_colour_format(qint64 id, int format) override { note("paste_colour_format", id, format); }
    void start_marking_at(qint64 id) override { note("start_marking_at", id); }
    void pin_to_screen(qint64 id) override { note("pin_to_screen", id); }
    void save_image_to_file(qint64 id) override { note("save_image_to_file", id); }
    void save_item_to_file(qint64 id) override { note("save_item_to_file", id); }
    void show_file_location(qint64 id) override { note("show_file_location", id); }
    void open_link_of(qint64 id) override { note("open_link_of", id); }
    void toggle_pinned_on_top(qint64 id) override { note("toggle_pinned_on_top", id); }
    void quick_edit_of(qint64 id) override { note("quick_edit_of", id); }
    void full_edit_of(qint64 id) override { note("full_edit_of", id); }
    void move_in_shown_group(qint64 id, int direction) override { note("move_in_shown_group", id, direction); }
    void move_item_to(qint64 id, std::optional<qint64> group) override { note("move_item_to", id, group.value_or(0)); }
    void delete_item_asked(qint64 id) override { note("delete_item_asked", id); }
    void show_item_menu_at(qint64 id, const QPoint& at) override { note("show_item_menu_at", id, at.x()); }
    void paste_marked(const QList<qint64>& ids, bool plain, const QString& direction) override
    {
        note("paste_marked " + direction, ids.size(), plain);
    }
    void pin_marked(const QList<qint64>& ids) override { note("pin_marked", ids.size()); }
    void move_marked_to(const QList<qint64>& ids, std::optional<qint64> group) override
    {
        note("move_marked_to", ids.size(), group.value_or(0));
    }
    void delete_marked_asked(const QList<qint64>& ids) override { note("delete_marked_asked", ids.size()); }
    bool drop_marks() override
    {
        note("drop_marks");
        return std::exchange(marks, false);
    }
    void edit_group_of(qint64 group) override { note("edit_group_of", group); }
    void move_group_by(qint64 group, int direction) override { note("move_group_by", group, direction); }
    void delete_group_asked(qint64 group) override { note("delete_group_asked", group); }
    void toggle_search_focus() override { note("toggle_search_focus"); }
    void close_history_window() override { note("close_history_window"); }
    bool marks_held() const override { return marks; }
    std::optional<qint64> loaded_id_at(int row) const override
    {
        return row < loaded_rows ? std::optional<qint64>(100 + row) : std::nullopt;
    }
    std::optional<ClipboardItem> clicked_item(qint64 id) const override { return test::menu_item(id, "text", "", "x"); }
    void drag_item_out(qint64 id) override { note("drag_item_out", id); }

  private:
    void note(const QString& call, qint64 a = 0, qint64 b = 0)
    {
        calls << QStringLiteral("%1 %2 %3").arg(call).arg(a).arg(b);
    }
};

// A store of one item of every kind the menus tell apart, shown inside an ordinary group.
class RichSource : public ItemMenuSource {
  public:
    std::optional<ClipboardItem> find_item(qint64 id) const override
    {
        return items.contains(id) ? std::optional(items.value(id)) : std::nullopt;
    }
    std::optional<ClipboardItem> loaded_item(qint64 id) const override { return find_item(id); }
    bool is_unordered_view() const override { return false; }
    std::optional<qint64> shown_group_id() const override { return 5; }
    std::pair<bool, bool> item_position_in_group(qint64) const override { return {true, true}; }
    QList<ClipboardGroup> groups() const override { return group_list; }
    QStringList color_paste_variants(const ClipboardItem& item) const override
    {
        return item.color ? QStringList{"rgb(1, 2, 3)"} : QStringList{};
    }
    QList<SpecialPasteChoice> special_paste_choices() const override
    {
        return {{"special_paste_plain", "Plain Text", ContentKind::Text, "plain", true},
                {"transform_upper", "Upper Case", ContentKind::Text, "case", true},
                {"file_paste_names", "File Names", ContentKind::File, "names", true}};
    }

    QHash<qint64, ClipboardItem> items;
    QList<ClipboardGroup> group_list;
};

// Every entry a menu shows that runs something, submenus' entries included.
void leaves(const QList<MenuAction>& actions, QStringList& out)
{
    for (const MenuAction& action : actions) {
        if (!action.children.isEmpty())
            leaves(action.children, out);
        else if (!action.separator)
            out << action.id;
    }
}

bool reached_by_a_key(const HistoryCommand& c)
{
    return c.key.has_value() || !c.fixed_keys.empty() || c.key_set.has_value();
}

bool in_menu(const HistoryCommand& c, HistoryMenu menu)
{
    return c.menu == int(menu);
}

TEST(HistoryCommands, EveryCommandIsReachedAndReachesItsHost)
{
    QSet<QString> names;
    for (const HistoryCommand& c : history_commands()) {
        const QString name = QStringLiteral("%1 %2").arg(int(c.menu)).arg(QLatin1String(c.id));
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(names.contains(name)) << "one id twice in one menu";
        names.insert(name);
        EXPECT_TRUE(!in_menu(c, HistoryMenu::none) || reached_by_a_key(c) || c.mouse) << "reached by nothing";
        EXPECT_EQ(c.key_scopes != history_key_scope::none, reached_by_a_key(c)) << "a key without a scope or back";
        EXPECT_TRUE(!c.mouse || in_menu(c, HistoryMenu::none) || c.label) << "a mouse action on a hidden menu row";
        EXPECT_FALSE(c.takes_rest && !c.family) << "a rest rule on a row that is no family";
        // The menus show a separator as a row of its own.
        EXPECT_FALSE(c.label && c.separator_before) << "a separator before a row with a text";
        if (c.separator_before || c.submenu) {
            EXPECT_EQ(c.run, nullptr) << "a separator or a submenu runs nothing";
            continue;
        }
        ASSERT_NE(c.run, nullptr) << "a command that runs nothing";
        RecordingHost host;
        host.cursor = test::menu_item(9, "text", "", "cursor");
        HistoryCommandCall call;
        call.ids = {7, 8};
        call.id = QLatin1String(c.id) + (c.family ? QStringLiteral("3") : QString());
        call.pick_row = 1;
        const bool taken = c.run(host, call);
        // A key row may take its key and do nothing else (Delete).
        EXPECT_TRUE(!host.calls.isEmpty() || (taken && !c.fixed_keys.empty())) << "reaches no host call";
    }
    EXPECT_EQ(find_history_command(HistoryMenu::item, u"no_such_command"), nullptr);
    EXPECT_EQ(find_history_mouse_command(u"no_such_action"), nullptr);
}

TEST(HistoryCommands, EveryEntryTheMenusBuildHasItsCommandAndEveryMenuCommandIsBuilt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("here.txt");
    QFile(file).open(QIODevice::WriteOnly);
    RichSource source;
    ClipboardItem colour = test::menu_item(1, "text", "color", "#010203");
    colour.color = QColor(1, 2, 3);
    source.items = {{1, colour},
                    {2, test::menu_item(2, "text", "url", "https://example.org")},
                    {3, test::menu_item(3, "text", "path", file)},
                    {4, test::menu_item(4, "image", "", "[4x4]")},
                    {5, test::menu_item(5, "file", "", QStringLiteral(R"({"files":["%1"]})").arg(file))}};
    ClipboardGroup group;
    group.id = 5;
    group.name = "Everything";
    source.group_list = {group};
    const ItemMenuBuilder builder(&source);

    // What each menu builds, for one item or a marked set.
    struct Built {
        HistoryMenu menu;
        QList<qint64> ids;
        QList<MenuAction> actions;
    };
    QList<Built> built;
    for (const qint64 id : source.items.keys())
        built << Built{HistoryMenu::item, {id}, builder.item_menu(id)->actions};
    for (const QList<qint64>& marked : QList<QList<qint64>>{{4, 4}, {1, 5}})
        built << Built{HistoryMenu::marked, marked, builder.marked_menu(marked)->actions};

    QSet<const HistoryCommand*> reached;
    for (const Built& menu : built) {
        QStringList ids;
        leaves(menu.actions, ids);
        for (const QString& id : ids) {
            SCOPED_TRACE(id.toStdString());
            RecordingHost host;
            const std::function<void()> handler = history_menu_handler(host, menu.menu, menu.ids, id);
            ASSERT_TRUE(handler) << "an entry no command runs";
            handler();
            EXPECT_FALSE(host.calls.isEmpty());
            reached.insert(find_history_command(menu.menu, id));
        }
    }
    for (const HistoryCommand& c : history_commands()) {
        if ((in_menu(c, HistoryMenu::item) || in_menu(c, HistoryMenu::marked)) && c.run) {
            EXPECT_TRUE(reached.contains(&c)) << c.id << ": a menu command no menu builds";
        }
    }

    // The group bar's menu is the group rows, in their order.
    QStringList group_ids;
    for (const MenuAction& action : builder.group_menu(5))
        group_ids << action.id;
    QStringList group_rows;
    for (const HistoryCommand& c : history_commands())
        if (in_menu(c, HistoryMenu::group))
            group_rows << QLatin1String(c.id);
    EXPECT_EQ(group_ids, group_rows);
}

TEST(HistoryCommands, EveryKeyTheSettingsOfferRunsItsCommandInTableOrder)
{
    const QStringList key_ids = command_key_ids(history_commands());
    // The keys and the key set the In-App Shortcuts page offers for the window, each run by a row
    // of the list's or the emoji page's key handling.
    for (const ShortcutRow& offered : history_shortcut_rows()) {
        const bool run =
            std::any_of(history_commands().begin(), history_commands().end(), [&](const HistoryCommand& c) {
                const std::optional<SettingKeyId> key = offered.key_set ? c.key_set : c.key;
                return key == offered.key && c.key_scopes != history_key_scope::none;
            });
        EXPECT_TRUE(run) << command_key_id(offered.key).toStdString() << ": offered, but no command runs it";
    }
    for (const QString& id : key_ids)
        EXPECT_TRUE(id.startsWith(QLatin1String("inapp_clipboard_"))) << id.toStdString();

    const QString quick_edit = command_key_id(SettingKeyId::inapp_clipboard_quick_edit);
    const QString search = command_key_id(SettingKeyId::inapp_clipboard_search);
    using namespace history_key_scope;
    struct Case {
        const char* what;
        int key = 0;
        unsigned scope = list;
        QStringList bound = {}; // the in-app shortcuts the press matches
        bool shift = false;
        int pick_row = -1;
        bool marks = false;
        const char* cursor_type = nullptr;
        bool history_order = true;
        bool taken = true;
        QStringList calls = {};
    };
    const Case cases[] = {
        {.what = "quick edit on a text",
         .key = Qt::Key_Tab,
         .bound = {quick_edit},
         .cursor_type = "text",
         .calls = {"quick_edit_of 9 0"}},
        {.what = "quick edit on an image in a group",
         .key = Qt::Key_Tab,
         .bound = {quick_edit},
         .cursor_type = "image",
         .history_order = false,
         .calls = {"full_edit_of 9 0"}},
        {.what = "quick edit on an image in the history goes on",
         .key = Qt::Key_Tab,
         .bound = {quick_edit},
         .cursor_type = "image",
         .taken = false},
        {.what = "a quick edit key that passes goes on to Enter",
         .key = Qt::Key_Return,
         .bound = {quick_edit},
         .shift = true,
         .calls = {"paste_cursor_or_marked 1 0"}},
        {.what = "search", .key = Qt::Key_F, .bound = {search}, .calls = {"toggle_search_focus 0 0"}},
        {.what = "search on the emoji page",
         .key = Qt::Key_F,
         .scope = emoji,
         .bound = {search},
         .calls = {"toggle_search_focus 0 0"}},
        {.what = "Escape on the emoji page is the page's", .key = Qt::Key_Escape, .scope = emoji, .taken = false},
        {.what = "Escape with marks", .key = Qt::Key_Escape, .marks = true, .calls = {"drop_marks 0 0"}},
        {.what = "Escape without marks",
         .key = Qt::Key_Escape,
         .calls = {"drop_marks 0 0", "close_history_window 0 0"}},
        {.what = "Enter", .key = Qt::Key_Enter, .calls = {"paste_cursor_or_marked 0 0"}},
        {.what = "Delete is taken", .key = Qt::Key_Delete},
        {.what = "a pick key", .key = Qt::Key_2, .pick_row = 1, .calls = {"paste_picked 101 0"}},
        {.what = "a pick key beyond the rows", .key = Qt::Key_9, .pick_row = 8, .taken = false},
        {.what = "a pick key while marked", .key = Qt::Key_2, .pick_row = 1, .marks = true},
        {.what = "another key", .key = Qt::Key_F5, .taken = false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingHost host;
        host.marks = c.marks;
        host.history_order = c.history_order;
        if (c.cursor_type)
            host.cursor = test::menu_item(9, c.cursor_type, "", "x");
        HistoryKeyPress press;
        press.key = c.key;
        press.shift = c.shift;
        press.pick_row = c.pick_row;
        press.matches = [&c](SettingKeyId key) { return c.bound.contains(command_key_id(key)); };
        EXPECT_EQ(run_history_key_commands(host, c.scope, press), c.taken);
        EXPECT_EQ(host.calls, c.calls);
    }
}

TEST(HistoryCommands, EveryClipboardMouseActionRunsItsCommandWhereItApplies)
{
    for (const MouseActionSpec& row : clipboard_mouse_action_specs().rows) {
        SCOPED_TRACE(row.id.toStdString());
        EXPECT_EQ(row.kind, QStringLiteral("click"));
        ASSERT_NE(find_history_mouse_command(row.id), nullptr) << "a binding that runs nothing";
        RecordingHost host;
        run_history_mouse_command(host, row.id, 7, QPoint(11, 12));
        EXPECT_EQ(host.calls.size(), 1);
    }
    QTemporaryDir dir;
    const ClipboardItem text = test::menu_item(1, "text", "", "x");
    const ClipboardItem image = test::menu_item(2, "image", "", "[4x4]");
    const ClipboardItem gone =
        test::menu_item(3, "file", "", QStringLiteral(R"({"files":["%1"]})").arg(dir.filePath("gone")));
    const struct {
        const char* action;
        const ClipboardItem& item;
        bool applies;
    } cases[] = {
        {"paste", gone, true}, {"menu", image, true}, {"quick_edit", text, true},      {"quick_edit", image, false},
        {"pin", image, true},  {"pin", gone, false},  {"no_such_action", text, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(history_mouse_action_applies(QString::fromLatin1(c.action), c.item), c.applies)
            << c.action << " on item " << c.item.id;
}

} // namespace velqa::clipboard::history_commands_test
