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

// A store of one item of every kind the menus tell apart, shown inside an ordinary group.
class RichSource : public ItemMenuSource {
  public:
    std::optional<ClipboardItem> find_item(qint64 id) const override
    {
        return items.contains(id) ? std::optional(items.value(id)) : std::nullopt;
    }
    std::optional<ClipboardItem> loaded_item(qint64 id) const override { return find_item(id); }
    bool is_unordered_view() const override { return !in_group; }
    std::optional<qint64> shown_group_id() const override { return in_group ? std::optional<qint64>(5) : std::nullopt; }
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
    // The view shows group 5 in its own order; otherwise the history.
    bool in_group = true;
};

// Writes down every call a command makes of the window; its items, groups and view are a
// RichSource's, and its states are those the menus are built over.
class RecordingHost final : public HistoryCommandHost {
  public:
    QStringList calls;
    std::optional<qint64> cursor;
    QList<qint64> marked;
    bool marks = false;
    int loaded_rows = 3;
    RichSource source;

    RecordingHost() { source.in_group = false; }
    // The cursor on an item the source holds (replacing one of that id).
    void set_cursor(const ClipboardItem& item)
    {
        source.items.insert(item.id, item);
        cursor = item.id;
    }

    std::optional<qint64> cursor_item_id() const override { return cursor; }
    std::optional<ItemMenuState> item_menu_state(qint64 id) const override
    {
        return ItemMenuBuilder(&source).item_state(id);
    }
    QList<qint64> marked_item_ids() const override { return marked; }
    std::optional<ItemMenuState> marked_menu_state(const QList<qint64>& ids) const override
    {
        return ItemMenuBuilder(&source).marked_state(ids);
    }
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
    void drag_item_out(qint64 id) override { note("drag_item_out", id); }

  private:
    void note(const QString& call, qint64 a = 0, qint64 b = 0)
    {
        calls << QStringLiteral("%1 %2 %3").arg(call).arg(a).arg(b);
    }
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

// A store of one item of every kind the menus tell apart, and the group 5 they may move into.
void fill_with_every_kind(RichSource& source, const QTemporaryDir& dir)
{
    const QString file = dir.filePath("here.txt");
    QFile(file).open(QIODevice::WriteOnly);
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
}

TEST(HistoryCommands, EveryRowIsWellFormed)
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
        if (c.separator_before || c.submenu)
            EXPECT_EQ(c.run, nullptr) << "a separator or a submenu runs nothing";
        else
            EXPECT_NE(c.run, nullptr) << "a command that runs nothing";
    }
    EXPECT_EQ(find_history_command(HistoryMenu::item, u"no_such_command"), nullptr);
    EXPECT_EQ(find_history_mouse_command(u"no_such_action"), nullptr);
}

// What one way of reaching a row did to the window.
struct Reached {
    bool taken = false;
    QStringList calls;
};

// The press of a row's key: its setting's binding, its first fixed key or a pick key.
HistoryKeyPress press_of(const HistoryCommand& c)
{
    HistoryKeyPress press;
    if (c.key) {
        press.key = Qt::Key_F9;
        press.matches = [key = *c.key](SettingKeyId pressed) { return pressed == key; };
    } else if (!c.fixed_keys.empty()) {
        press.key = c.fixed_keys.front();
    } else {
        press.key = Qt::Key_2;
        press.pick_row = 1;
    }
    if (!press.matches)
        press.matches = [](SettingKeyId) { return false; };
    return press;
}

unsigned scope_of(const HistoryCommand& c)
{
    return (c.key_scopes & history_key_scope::list) ? history_key_scope::list : history_key_scope::emoji;
}

// Every row reached every way it can be (its menu entry, its key, its mouse action), each time
// over a real subject as the window would hand it: the item the menu is for, the cursor's row
// for a key, the clicked item, the marked items. Where a row has several ways, they do the same
// to the same subject; and without its subject (no cursor row, nothing marked) its key runs it
// not at all, so a menu row given a key can neither do nothing silently nor run on no item.
TEST(HistoryCommands, EveryRowActsOnItsSubjectThroughEachWayItIsReached)
{
    QTemporaryDir dir;
    for (const bool in_group : {false, true}) {
        for (const HistoryCommand& c : history_commands()) {
            if (!c.run || in_menu(c, HistoryMenu::group))
                continue; // the group bar's rows are its buttons' menu only, checked below
            SCOPED_TRACE(std::string(c.id) + (in_group ? " in a group" : " in the history"));
            const HistorySubject subject = history_subject(c);
            // The subjects to try: each item, or the marked sets, or the window once.
            QList<QList<qint64>> subjects = {{}};
            if (subject == HistorySubject::item)
                subjects = {{1}, {2}, {3}, {4}, {5}};
            else if (subject == HistorySubject::marked)
                subjects = {{4, 4}, {1, 5}};
            bool menu_acted = false, key_acted = false, mouse_acted = false;
            for (const QList<qint64>& ids : subjects) {
                const auto fresh_host = [&] {
                    auto host = std::make_unique<RecordingHost>();
                    fill_with_every_kind(host->source, dir);
                    host->source.in_group = in_group;
                    if (subject == HistorySubject::item)
                        host->cursor = ids.front();
                    if (subject == HistorySubject::marked) {
                        host->marked = ids;
                        host->marks = true;
                    }
                    return host;
                };
                const QString id = QLatin1String(c.id) + (c.family ? QStringLiteral("5") : QString());
                std::optional<Reached> by_menu, by_key, by_mouse;
                if (!in_menu(c, HistoryMenu::none)) {
                    auto host = fresh_host();
                    const std::optional<ItemMenuState> state = subject == HistorySubject::marked
                                                                   ? host->marked_menu_state(ids)
                                                                   : host->item_menu_state(ids.front());
                    // The menu offers the row only where it shows and is enabled.
                    if (state && (!c.shown || c.shown(*state)) && (!c.enabled || c.enabled(*state))) {
                        const std::function<void()> handler = history_menu_handler(*host, HistoryMenu(c.menu), ids, id);
                        ASSERT_TRUE(handler);
                        handler();
                        by_menu = Reached{true, host->calls};
                    }
                }
                if (reached_by_a_key(c)) {
                    auto host = fresh_host();
                    const bool taken = run_history_key_commands(*host, scope_of(c), press_of(c));
                    by_key = Reached{taken, host->calls};
                }
                if (c.mouse) {
                    auto host = fresh_host();
                    run_history_mouse_command(*host, QString::fromLatin1(c.mouse), ids.front(), QPoint(11, 12));
                    by_mouse = Reached{!host->calls.isEmpty(), host->calls};
                }
                // An item row's calls name its item first; a marked row's, how many.
                const auto acts_on_subject = [&](const Reached& r) {
                    if (r.calls.isEmpty())
                        return false;
                    if (subject == HistorySubject::item)
                        return r.calls.front().section(' ', -2, -2) == QString::number(ids.front());
                    return true;
                };
                menu_acted |= by_menu && acts_on_subject(*by_menu);
                // A key several rows share runs the first that applies to the subject: this row's
                // key acts where it does what this row's menu entry does.
                if (by_key && by_key->taken && by_menu && acts_on_subject(*by_key))
                    key_acted |= by_key->calls == by_menu->calls;
                if (by_key && by_key->taken && subject == HistorySubject::window)
                    key_acted = true; // Delete is taken and does nothing
                if (by_mouse && by_mouse->taken) {
                    if (by_menu) {
                        EXPECT_EQ(by_mouse->calls, by_menu->calls) << "the click does otherwise than the menu row";
                    }
                    mouse_acted |= acts_on_subject(*by_mouse);
                }
            }
            if (!in_group)
                continue; // a row may be for a group's own order only; judged once it is shown
            EXPECT_TRUE(in_menu(c, HistoryMenu::none) || menu_acted) << "its menu entry acts on no subject";
            EXPECT_TRUE(!reached_by_a_key(c) || key_acted) << "its key acts on no subject";
            EXPECT_TRUE(!c.mouse || mouse_acted) << "its mouse action acts on no subject";

            // Without a subject the key leaves the row alone and passes on.
            if (c.key && subject != HistorySubject::window) {
                RecordingHost host;
                fill_with_every_kind(host.source, dir);
                EXPECT_FALSE(run_history_key_commands(host, scope_of(c), press_of(c)));
                EXPECT_EQ(host.calls, QStringList{}) << "ran without its item";
            }
        }
    }
}

TEST(HistoryCommands, EveryEntryTheMenusBuildHasItsCommandAndEveryMenuCommandIsBuilt)
{
    QTemporaryDir dir;
    RichSource source;
    fill_with_every_kind(source, dir);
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
        host.source.in_group = !c.history_order;
        if (c.cursor_type)
            host.set_cursor(test::menu_item(9, c.cursor_type, "", "x"));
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
    QTemporaryDir dir;
    const ClipboardItem text = test::menu_item(1, "text", "", "x");
    const ClipboardItem image = test::menu_item(2, "image", "", "[4x4]");
    const ClipboardItem gone =
        test::menu_item(3, "file", "", QStringLiteral(R"({"files":["%1"]})").arg(dir.filePath("gone")));
    for (const MouseActionSpec& row : clipboard_mouse_action_specs().rows) {
        SCOPED_TRACE(row.id.toStdString());
        EXPECT_EQ(row.kind, QStringLiteral("click"));
        ASSERT_NE(find_history_mouse_command(row.id), nullptr) << "a binding that runs nothing";
        // Each action acts once on a text or on an image.
        qsizetype calls = 0;
        for (const ClipboardItem& item : {text, image}) {
            RecordingHost host;
            host.set_cursor(item);
            run_history_mouse_command(host, row.id, item.id, QPoint(11, 12));
            calls = std::max(calls, host.calls.size());
        }
        EXPECT_EQ(calls, 1);
    }
    const struct {
        const char* action;
        const ClipboardItem& item;
        bool applies;
    } cases[] = {
        {"paste", gone, true}, {"menu", image, true}, {"quick_edit", text, true},      {"quick_edit", image, false},
        {"pin", image, true},  {"pin", gone, false},  {"no_such_action", text, false},
    };
    for (const auto& c : cases) {
        RecordingHost host;
        host.set_cursor(c.item);
        EXPECT_EQ(history_mouse_action_applies(host, QString::fromLatin1(c.action), c.item.id), c.applies)
            << c.action << " on item " << c.item.id;
        // An item the list no longer holds takes no click.
        EXPECT_FALSE(history_mouse_action_applies(host, QString::fromLatin1(c.action), 99));
    }
}

} // namespace velqa::clipboard::history_commands_test
