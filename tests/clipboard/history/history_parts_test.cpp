// The history window's parts without the window: the group bar, the selection bar and the emoji
// page over a recording host, and the search row serving the emoji page. Each reaches the window
// only through what the host is asked and what the row signals.
#include "../manager_fixture.h"
#include "clipboard/emoji/emoji_grid.h"
#include "clipboard/emoji/emoji_page.h"
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/group_bar.h"
#include "clipboard/history/history_part_hosts.h"
#include "clipboard/history/history_search_row.h"
#include "clipboard/history/history_window_parts.h"
#include "clipboard/history/selection_bar.h"
#include "clipboard/history/selection_manager.h"
#include "clipboard/theme/theme_manager.h"
#include "ui/kit/inputs.h"

#include <QBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>

#include <functional>

using namespace velqa::clipboard;

namespace history_parts_test {

// Every call in order, with its argument where it has one.
class RecordingPartsHost : public HistoryPartsHost {
  public:
    void paste_marked() override { calls << QStringLiteral("paste_marked"); }
    void save_marked() override { calls << QStringLiteral("save_marked"); }
    void show_marked_menu(QPoint global) override
    {
        // The position goes to menu_at and not into the recorded string, so the call list compares
        // with a fixed name wherever the button lies.
        calls << QStringLiteral("show_marked_menu");
        menu_at = global;
    }
    void clear_marks() override { calls << QStringLiteral("clear_marks"); }
    void open_manage_groups() override { calls << QStringLiteral("open_manage_groups"); }
    void hide_window() override { calls << QStringLiteral("hide_window"); }
    void group_shown() override { calls << QStringLiteral("group_shown"); }
    // The bool is formatted as a number, so showing the page records "emoji_page_shown 1" and
    // leaving it "emoji_page_shown 0".
    void emoji_page_shown(bool shown) override { calls << QStringLiteral("emoji_page_shown %1").arg(shown); }

    // Grows until a test clears it; tests clear it before a step to compare just the calls that
    // step caused.
    QStringList calls;
    QPoint menu_at;
};

// The window's frame as the parts see it: a stack with the list, the content's column ending
// with the search row, the row beside it for the group bar.
class PartsOverAHost : public velqa::test::ManagerTest {
  protected:
    void SetUp() override
    {
        // The base fixture comes first: the settings and the manager used below are reached
        // through it.
        ManagerTest::SetUp();
        // Set before the parts are built below, so the bar's position is already settled when they
        // are constructed.
        world().settings->set_value(QStringLiteral("clipboard_group_bar_position"), QStringLiteral("top"));
        auto* row = new QHBoxLayout(&frame);
        auto* content = new QWidget(&frame);
        auto* column = new QVBoxLayout(content);
        stack = new QStackedWidget(content);
        list = new QListWidget(stack);
        stack->addWidget(list);
        auto* search_row = new QWidget(content);
        search_edit = new velqa::LineEdit(search_row, false);
        // The stretch of 1 gives the stack the spare height; the search row below it has none.
        column->addWidget(stack, 1);
        column->addWidget(search_row);
        row->addWidget(content, 1);
        controller = new ClipboardController(&manager(), &frame);
        parts = new HistoryWindowParts(host, controller, ThemeManager::instance()->theme(),
                                       {stack, list, row, content, column, search_row, search_edit}, &frame);
    }

    QWidget frame;
    RecordingPartsHost host;
    // The widgets and objects below hang under the frame through their Qt parents, so the frame
    // deletes them and the test must not.
    QStackedWidget* stack = nullptr;
    QListWidget* list = nullptr;
    velqa::LineEdit* search_edit = nullptr;
    ClipboardController* controller = nullptr;
    HistoryWindowParts* parts = nullptr;
};

TEST_F(PartsOverAHost, EachBarButtonAsksTheHostForItsCommand)
{
    // The lambdas look the buttons up when pressed, not when the table is built, and capture the
    // fixture by reference.
    const struct {
        const char* name;
        std::function<void()> press;
        const char* call;
    } cases[] = {
        {"paste", [&] { parts->selection_bar()->paste_button()->click(); }, "paste_marked"},
        {"save", [&] { parts->selection_bar()->save_button()->click(); }, "save_marked"},
        {"more", [&] { parts->selection_bar()->more_button()->click(); }, "show_marked_menu"},
        {"exit", [&] { parts->selection_bar()->exit_button()->click(); }, "clear_marks"},
        {"new group", [&] { parts->group_bar()->new_group_button()->click(); }, "open_manage_groups"},
        {"close", [&] { parts->group_bar()->close_button()->click(); }, "hide_window"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the calls of earlier cases would pile up and the comparison of the whole
        // list would fail from the second case on.
        host.calls.clear();
        c.press();
        // Comparing the whole list also catches a button that asks twice or asks for something
        // else besides.
        EXPECT_EQ(host.calls, QStringList{QString::fromLatin1(c.call)});
    }
    // Still the point from the "more" case: clearing the calls leaves menu_at alone, and no other
    // case opens the menu. The point is the button's top left corner in global coordinates.
    EXPECT_EQ(host.menu_at, parts->selection_bar()->more_button()->mapToGlobal(QPoint(0, 0)))
        << "the marked menu opens at the button";
}

TEST_F(PartsOverAHost, TheEmojiPageDropsTheMarksAndTellsTheHostWhileItHoldsTheStack)
{
    // Gives the box something to lose; otherwise the check for an empty search would pass without
    // any clearing.
    search_edit->setText(QStringLiteral("typed before"));
    parts->enter_emoji_page();
    ASSERT_TRUE(parts->emoji_mode());
    EXPECT_EQ(stack->currentWidget(), parts->emoji_page());
    // The marks are dropped before the host hears of the page, and the request is made even though
    // nothing is marked here.
    EXPECT_EQ(host.calls, (QStringList{"clear_marks", "emoji_page_shown 1"}));
    EXPECT_TRUE(search_edit->text().isEmpty()) << "the page starts with an empty search";

    parts->set_emoji_search(QStringLiteral("cat"));
    // Fatal on purpose: front() on an empty list is undefined, so the next line may run only with
    // a section there.
    ASSERT_FALSE(parts->emoji_page()->grid()->sections().isEmpty());
    EXPECT_EQ(parts->emoji_page()->grid()->sections().front().key, "search");

    // Another group leaves the page before it shows.
    host.calls.clear();
    // Emitted by hand in place of a click on a group button, so no group has to exist; nullopt
    // stands for the history itself.
    emit parts->group_bar()->group_switched(std::nullopt);
    EXPECT_FALSE(parts->emoji_mode());
    EXPECT_EQ(stack->currentWidget(), list);
    EXPECT_EQ(host.calls, (QStringList{"emoji_page_shown 0", "group_shown"}));

    host.calls.clear();
    // The page was already left above, so a second "emoji_page_shown 0" here would be a repeated
    // notice.
    parts->on_hidden();
    EXPECT_TRUE(host.calls.isEmpty()) << "hiding with the list shown changes nothing";
}

class SearchRowAlone : public velqa::test::ManagerTest {
  protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        controller = new ClipboardController(&manager(), &frame);
        list = new QListWidget(&frame);
        // The lookup finds no item for any id, which is enough here because the test marks no
        // rows.
        selection = new SelectionManager(
            list, [](qint64) { return std::optional<ClipboardItem>(); }, nullptr);
        selection->setParent(&frame);
        // Built last, since it takes the controller's pages and the selection as pointers.
        search = new HistorySearchRow(&frame, &controller->pages(), selection);
    }

    QWidget frame;
    ClipboardController* controller = nullptr;
    QListWidget* list = nullptr;
    SelectionManager* selection = nullptr;
    HistorySearchRow* search = nullptr;
};

TEST_F(SearchRowAlone, InEmojiModeTheBoxAndTheTogglesServeThePageAndNeverTheHistory)
{
    // The spies are attached before the first action, so their counts cover the whole test and are
    // never reset.
    QSignalSpy typed(search, &HistorySearchRow::emoji_search_changed);
    QSignalSpy strip(search, &HistorySearchRow::strip_toggled);
    QSignalSpy toggled(search, &HistorySearchRow::emoji_toggled);

    // setText emits textChanged just as typing does, which starts the delayed search.
    search->edit()->setText(QStringLiteral("history"));
    ASSERT_TRUE(search->search_pending());
    search->set_emoji_mode(true);
    EXPECT_FALSE(search->search_pending()) << "the history search typed before never runs";
    EXPECT_TRUE(search->emoji_toggle()->isChecked());
    EXPECT_EQ(search->edit()->placeholderText(), "Search emoji");
    EXPECT_FALSE(selection->search_keys_enabled) << "the box's arrows are the page's";

    search->edit()->setText(QStringLiteral("cat"));
    EXPECT_FALSE(search->search_pending());
    // Exactly one also shows that neither the "history" text nor entering the mode was signalled
    // as an emoji search.
    ASSERT_EQ(typed.count(), 1);
    // The first front() is the first emission, the second its first argument.
    EXPECT_EQ(typed.front().front().toString(), "cat");

    search->filter_toggle()->click();
    ASSERT_EQ(strip.count(), 1);
    EXPECT_FALSE(search->filters_open()) << "on the page the toggle is the category strip's";

    // Nobody answers the click here: the toggle stays as checked as the page is shown.
    search->emoji_toggle()->click();
    ASSERT_EQ(toggled.count(), 1);
    // The click on a checked toggle asks for the opposite state, so the signal carries false: a
    // request to leave the page, not a report that it was left.
    EXPECT_FALSE(toggled.front().front().toBool());
    EXPECT_TRUE(search->emoji_toggle()->isChecked());

    // The answer the click above did not get: only this call moves the row out of emoji mode and
    // unchecks the toggle.
    search->set_emoji_mode(false);
    EXPECT_FALSE(search->emoji_toggle()->isChecked());
    EXPECT_TRUE(selection->search_keys_enabled);
    search->edit()->setText(QStringLiteral("history again"));
    EXPECT_TRUE(search->search_pending());
    // Still the single "cat" signal: the new text went to the history search, and leaving the mode
    // sent nothing to the page.
    EXPECT_EQ(typed.count(), 1);
}

} // namespace history_parts_test
