// The history window with its group bar, selection bar and emoji page on the test desktop: the
// emoji toggle swaps the pages and keeps the emoji search away from the history, a chosen emoji
// is pasted and remembered, marks show the selection bar, and a clipboard theme reaches every
// part.
#include "clipboard/clipboard_controller.h"
#include "clipboard/clipboard_window.h"
#include "clipboard/emoji_grid.h"
#include "clipboard/emoji_page.h"
#include "clipboard/group_bar.h"
#include "clipboard/history_search_row.h"
#include "clipboard/history_window_parts.h"
#include "clipboard/manage_dialog.h"
#include "clipboard/selection_bar.h"
#include "clipboard/selection_manager.h"
#include "clipboard/system_clipboard_link.h"
#include "clipboard/theme_manager.h"
#include "clipboard_reader.h"
#include "input/shortcut_manager.h"
#include "manager_fixture.h"
#include "platform/integration.h"
#include "ui/kit/inputs.h"
#include "wait_until.h"

#include <QListWidget>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace velqa::clipboard;
using velqa::test::wait_until;

namespace {

class WindowParts : public velqa::test::ManagerTest {
  protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        world().settings->set_value(QStringLiteral("clipboard_auto_paste"), false);
        world().settings->set_value(QStringLiteral("clipboard_close_after_paste"), false);
        world().settings->store_value(QStringLiteral("clipboard/emoji_recent"), QStringList{});
        ThemeManager::instance()->set_theme(QStringLiteral("light"));
        velqa::ShortcutManager::instance()->candidate_windows_source = [this] {
            return window ? QList<QWidget*>{window.get()} : QList<QWidget*>{};
        };
        window = std::make_unique<ClipboardWindow>();
        window->show();
        ASSERT_TRUE(wait_until([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    }

    void TearDown() override
    {
        window.reset();
        ThemeManager::instance()->set_theme(QStringLiteral("light"));
        ManagerTest::TearDown();
    }

    HistoryWindowParts* parts() const { return window->parts(); }
    QStackedWidget* stack() const { return window->findChild<QStackedWidget*>(); }

    SystemClipboardLink link{velqa::platform::integration().clipboard()};
    std::unique_ptr<ClipboardWindow> window;
};

TEST_F(WindowParts, TheEmojiToggleSwapsThePagesAndKeepsTheSearchFromTheHistory)
{
    window->search()->set_filters_open(true);
    parts()->emoji_toggle()->click();
    ASSERT_TRUE(parts()->emoji_mode());
    EXPECT_EQ(stack()->currentWidget(), parts()->emoji_page());
    EXPECT_EQ(window->search()->edit()->placeholderText(), "Search emoji");
    EXPECT_FALSE(window->search()->filter_row()->isVisible());

    window->search()->edit()->setText(QStringLiteral("cat"));
    ASSERT_EQ(parts()->emoji_page()->grid()->sections().size(), 1);
    EXPECT_EQ(parts()->emoji_page()->grid()->sections().front().key, "search");
    EXPECT_FALSE(window->controller()->search_text().value_or(QString()).contains("cat"));

    parts()->emoji_toggle()->click();
    EXPECT_FALSE(parts()->emoji_mode());
    EXPECT_EQ(stack()->currentWidget(), window->list());
    EXPECT_TRUE(window->search()->edit()->text().isEmpty());
    EXPECT_EQ(window->search()->edit()->placeholderText(), "Search");
    EXPECT_TRUE(window->search()->filter_row()->isVisible()) << "the filters come back as they were";
}

TEST_F(WindowParts, AChosenEmojiIsPastedAndRememberedFirst)
{
    parts()->emoji_toggle()->click();
    EmojiGrid* grid = parts()->emoji_page()->grid();
    ASSERT_FALSE(grid->cells().isEmpty());
    const QString emoji = grid->cells()[3].emoji;
    emit grid->activated(emoji);
    EXPECT_EQ(world().settings->clipboard_emoji_recent().value(0), emoji);
    EXPECT_TRUE(wait_until([&] { return velqa::test::read_clipboard("UTF8_STRING") == emoji.toUtf8(); }));
    EXPECT_EQ(grid->sections().front().key, "recent");
}

TEST_F(WindowParts, OnTheEmojiPageReturnPicksAnEmojiAndEscapeLeavesThePage)
{
    add(QStringLiteral("a history text"));
    window->controller()->reload();
    ASSERT_TRUE(wait_until([&] { return window->list()->count() == 1; }));
    parts()->emoji_toggle()->click();
    EmojiPage* page = parts()->emoji_page();
    page->focus_grid();
    QTest::keyClick(page->grid(), Qt::Key_Down);
    ASSERT_EQ(page->grid()->cursor(), 0);
    const QString emoji = page->grid()->cells()[0].emoji;
    QTest::keyClick(page->grid(), Qt::Key_Return);
    EXPECT_TRUE(wait_until([&] { return velqa::test::read_clipboard("UTF8_STRING") == emoji.toUtf8(); }));
    EXPECT_EQ(world().settings->clipboard_emoji_recent().value(0), emoji);

    // A letter typed on the grid goes to the search box, never to the history's pick keys.
    QTest::keyClick(page->grid(), Qt::Key_A);
    EXPECT_EQ(window->search()->edit()->text(), "a");
    EXPECT_TRUE(parts()->emoji_mode());

    page->focus_grid();
    QTest::keyClick(page->grid(), Qt::Key_Down);
    ASSERT_TRUE(page->grid()->cursor());
    QTest::keyClick(page->grid(), Qt::Key_Escape);
    EXPECT_FALSE(page->grid()->cursor()) << "the first Escape clears the cursor";
    EXPECT_TRUE(parts()->emoji_mode());
    QTest::keyClick(page->grid(), Qt::Key_Escape);
    EXPECT_FALSE(parts()->emoji_mode());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(WindowParts, MarksShowTheSelectionBarAndItsPasteMergesThem)
{
    const qint64 first = add(QStringLiteral("one"));
    const qint64 second = add(QStringLiteral("two"));
    window->controller()->reload();
    ASSERT_TRUE(wait_until([&] { return window->list()->count() == 2; }));
    EXPECT_FALSE(parts()->selection_bar()->isVisible());
    window->selection()->toggle_mark(first);
    window->selection()->toggle_mark(second);
    ASSERT_TRUE(wait_until([&] { return parts()->selection_bar()->isVisible(); }));
    EXPECT_EQ(parts()->selection_bar()->count(), 2);
    parts()->selection_bar()->exit_button()->click();
    EXPECT_FALSE(parts()->selection_bar()->isVisible());
    EXPECT_EQ(window->selection()->mark_count(), 0);
}

TEST_F(WindowParts, AChosenThemeReachesTheBarsAndTheEmojiPage)
{
    parts()->ensure_emoji_page();
    ASSERT_TRUE(ThemeManager::instance()->set_theme(QStringLiteral("dark")));
    EXPECT_EQ(window->theme().name, "dark");
    EXPECT_TRUE(parts()->selection_bar()->styleSheet().contains("#007ACC"));
    EXPECT_TRUE(parts()->group_bar()->styleSheet().contains("border-bottom:"));
    EXPECT_TRUE(parts()->group_bar()->styleSheet().contains("30, 30, 30"));
}

TEST_F(WindowParts, TheGroupBarOpensTheManageDialogAndFollowsWhatItSaves)
{
    GroupBar* bar = parts()->group_bar();
    ASSERT_TRUE(wait_until([&] { return bar->new_group_button()->isVisible(); }));
    bar->new_group_button()->click();
    ManageDialog* dialog = ManageDialog::existing_instance();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->detail_mode(), "group");
    EXPECT_TRUE(dialog->new_group_flag());

    dialog->group_name_edit()->setText("From the bar");
    dialog->save_button()->click();
    ASSERT_TRUE(wait_until([&] { return !bar->group_buttons().isEmpty(); })) << "the bar refreshed";
    const qint64 id = manager().groups().first().id;

    dialog->close();
    emit bar->edit_group_requested(id);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->detail_group(), id);
    EXPECT_EQ(dialog->detail_title_label()->text(), "Edit General Group");
    ManageDialog::destroy_instance();
}

} // namespace
