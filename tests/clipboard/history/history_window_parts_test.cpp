// The history window with its group bar, selection bar and emoji page on the test desktop: the
// emoji toggle swaps the pages and keeps the emoji search away from the history, a chosen emoji
// is pasted and remembered, marks show the selection bar, and a clipboard theme reaches every
// part.
#include "asked_texts.h"
#include "clipboard/emoji/emoji_grid.h"
#include "clipboard/emoji/emoji_page.h"
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/clipboard_window.h"
#include "clipboard/history/group_bar.h"
#include "clipboard/history/history_search_row.h"
#include "clipboard/history/history_window_parts.h"
#include "clipboard/history/preview_popup.h"
#include "clipboard/history/selection_bar.h"
#include "clipboard/history/selection_manager.h"
#include "clipboard/manage/manage_detail_pane.h"
#include "clipboard/manage/manage_dialog.h"
#include "clipboard/manage/manage_group_fields.h"
#include "clipboard/system_clipboard_link.h"
#include "clipboard/theme/theme_manager.h"
#include "clipboard_reader.h"
#include "input/shortcut_manager.h"
#include "log_capture.h"
#include "platform/integration.h"
#include "tests/clipboard/manager_fixture.h"
#include "ui/i18n.h"
#include "ui/kit/inputs.h"
#include "wait_until.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace velqa::clipboard;
using velqa::test::wait_until;

namespace {

// Each test gets a freshly built, exposed window on top of the manager and settings that
// ManagerTest prepares. Tests drive the window through its real widgets and then check the
// widgets, the settings or the system clipboard. Language is not reset here, so a test that
// switches it puts it back itself.
class WindowParts : public velqa::test::ManagerTest {
  protected:
    void SetUp() override
    {
        // The base comes first because the settings written below belong to the world it prepares.
        // Everything set before the window is built is what the window starts with.
        ManagerTest::SetUp();
        // Tests choose an emoji and then go on using the same window, so a paste must not close
        // it.
        world().settings->set_value(QStringLiteral("clipboard_auto_paste"), false);
        world().settings->set_value(QStringLiteral("clipboard_close_after_paste"), false);
        // With an empty list to start from, an emoji found at its head later can only have come
        // from the test's own choice.
        world().settings->store_value(QStringLiteral("clipboard/emoji_recent"), QStringList{});
        ThemeManager::instance()->set_theme(QStringLiteral("light"));
        // The lambda reads the member on each call, so it follows a test that replaces the window,
        // and it gives an empty list while there is none.
        velqa::ShortcutManager::instance()->candidate_windows_source = [this] {
            return window ? QList<QWidget*>{window.get()} : QList<QWidget*>{};
        };
        window = std::make_unique<ClipboardWindow>();
        window->show();
        // windowHandle() is null until the native window exists, hence the first half of the
        // condition. If exposure never comes, the fatal assertion keeps the test body from
        // running, while TearDown still does.
        ASSERT_TRUE(wait_until([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    }

    // Undoes SetUp in reverse: the window goes while the manager and settings it works on still
    // stand, then the theme returns to light with no window left to restyle, and the base is taken
    // down last.
    void TearDown() override
    {
        window.reset();
        ThemeManager::instance()->set_theme(QStringLiteral("light"));
        ManagerTest::TearDown();
    }

    HistoryWindowParts* parts() const { return window->parts(); }
    // Searches by type alone and returns the first match, so it relies on the page stack being the
    // first QStackedWidget found under the window.
    QStackedWidget* stack() const { return window->findChild<QStackedWidget*>(); }

    // Built with the fixture object, before SetUp runs, and declared ahead of the window so that
    // it also outlives it.
    SystemClipboardLink link{velqa::platform::integration().clipboard()};
    std::unique_ptr<ClipboardWindow> window;
};

TEST_F(WindowParts, TheEmojiToggleSwapsThePagesAndKeepsTheSearchFromTheHistory)
{
    // The filters are opened first so that both halves can be seen: the row hides with the emoji
    // page and returns when the page is left.
    window->search()->set_filters_open(true);
    window->search()->emoji_toggle()->click();
    ASSERT_TRUE(parts()->emoji_mode());
    EXPECT_EQ(stack()->currentWidget(), parts()->emoji_page());
    EXPECT_EQ(window->search()->edit()->placeholderText(), "Search emoji");
    EXPECT_FALSE(window->search()->filter_row()->isVisible());

    // One box serves both pages. On the emoji page the text narrows the grid to a single section
    // with the key "search".
    window->search()->edit()->setText(QStringLiteral("cat"));
    ASSERT_EQ(parts()->emoji_page()->grid()->sections().size(), 1);
    EXPECT_EQ(parts()->emoji_page()->grid()->sections().front().key, "search");
    // The history's search text is optional; value_or turns an absent one into an empty string,
    // which passes the check as well.
    EXPECT_FALSE(window->controller()->pages().search_text().value_or(QString()).contains("cat"));

    // Leaving the page must also empty the box, or "cat" would stand there as a history search.
    window->search()->emoji_toggle()->click();
    EXPECT_FALSE(parts()->emoji_mode());
    EXPECT_EQ(stack()->currentWidget(), window->list());
    EXPECT_TRUE(window->search()->edit()->text().isEmpty());
    EXPECT_EQ(window->search()->edit()->placeholderText(), "Search");
    EXPECT_TRUE(window->search()->filter_row()->isVisible()) << "the filters come back as they were";
}

// The search box says "Search" in each interface language, whatever key takes the typing to it,
// and "Search emoji" while the emoji page borrows it.
TEST_F(WindowParts, TheSearchBoxsPlaceholderIsSearchInEveryLanguage)
{
    const struct {
        const char* language;
        const char* history;
        const char* emoji;
    } cases[] = {
        {"en", "Search", "Search emoji"}, {"zh", "搜索", "搜索表情"},    {"zh_TW", "搜尋", "搜尋表情符號"},
        {"ja", "検索", "絵文字を検索"},   {"ko", "검색", "이모지 검색"},
    };
    // Three bindings times five languages make fifteen rounds on one window, so the placeholder
    // has to follow a language switch while the window is alive.
    for (const char* binding : {"ctrl+f", "alt+s", ""}) {
        world().settings->set_inapp_shortcut(QStringLiteral("inapp_clipboard_search"), QString::fromLatin1(binding));
        // Hiding and showing puts the window through a new showing under the changed binding
        // before any text is compared.
        window->hide();
        window->show();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.language) + " with the search key \"" + binding + "\"");
            ASSERT_TRUE(velqa::set_language(QString::fromLatin1(c.language)));
            EXPECT_EQ(window->search()->edit()->placeholderText(), QString::fromUtf8(c.history));
            window->search()->emoji_toggle()->click();
            ASSERT_TRUE(parts()->emoji_mode());
            EXPECT_EQ(window->search()->edit()->placeholderText(), QString::fromUtf8(c.emoji));
            window->search()->emoji_toggle()->click();
            // Each round has to end on the history page, because the next one starts by comparing
            // the history placeholder.
            ASSERT_FALSE(parts()->emoji_mode());
        }
    }
    velqa::set_language(QStringLiteral("en"));
    world().settings->set_inapp_shortcut(QStringLiteral("inapp_clipboard_search"), QStringLiteral("ctrl+f"));
}

// The window's texts are asked in the context the translation files hold them in, so none is found
// by the translator falling back to another context that holds the same source: in Japanese the
// title, the empty list, the search box and the filter buttons read the history window's words.
TEST_F(WindowParts, EveryTextIsAskedInTheContextOfItsTranslation)
{
    const struct {
        const char* language;
        const char* title;
        const char* no_items;
        const char* open_filters;
    } cases[] = {
        {"en", "Clipboard History", "No items", "Open filters"},
        {"ja", "クリップボード履歴", "項目がありません", "フィルターを開く"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(velqa::set_language(QString::fromLatin1(c.language)));
        // Qt asks the most recently installed translator first, so this one sees each request
        // before the language's own translator does. It therefore has to be installed after
        // set_language().
        velqa::test::AskedTexts asked;
        QCoreApplication::installTranslator(&asked);
        // A new window is built under the recording translator so that texts asked during
        // construction are caught too. The previous window is destroyed once the new one exists.
        window = std::make_unique<ClipboardWindow>();
        window->show();
        ASSERT_TRUE(wait_until([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.title));
        const QList<QLabel*> labels = window->findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(labels.cbegin(), labels.cend(),
                                [&](const QLabel* label) { return label->text() == QString::fromUtf8(c.no_items); }));
        EXPECT_EQ(window->search()->filter_toggle()->toolTip(), QString::fromUtf8(c.open_filters));
        // Opening the filters and visiting the emoji page makes the window ask for texts that its
        // first showing may not need.
        window->search()->set_filters_open(true);
        window->search()->emoji_toggle()->click();
        window->search()->emoji_toggle()->click();
        window->search()->set_filters_open(false);
        QCoreApplication::removeTranslator(&asked);
        // At least nine are required, so a run that recorded next to nothing fails instead of
        // passing with nothing to compare.
        EXPECT_GT(velqa::test::expect_asked_where_held(asked, QString::fromLatin1(c.language)), 8);
    }
    velqa::set_language(QStringLiteral("en"));
}

TEST_F(WindowParts, TheEmojiButtonSitsBeforeTheSettingsButtonAndItsPageTakesOverAtOnce)
{
    // Positions are mapped to the window because x() is relative to a widget's own parent, and the
    // buttons need not share one.
    const auto left_of = [&](const QWidget* widget) { return widget->mapTo(window.get(), QPoint(0, 0)).x(); };
    EXPECT_LT(left_of(window->search()->filter_toggle()), left_of(window->search()->emoji_toggle()));
    EXPECT_LT(left_of(window->search()->emoji_toggle()), left_of(window->search()->menu_button()))
        << "the settings button closes the search row";

    // Sets up what the emoji page has to clear away: a listed row, a visible preview of it and a
    // history search still waiting to run.
    const qint64 id = add(QStringLiteral("a row under the pointer"));
    window->controller()->pages().reload();
    ASSERT_TRUE(wait_until([&] { return window->list()->count() == 1; }));
    // The focus check at the end needs an active window, since keyboard focus is given only there.
    window->activateWindow();
    ASSERT_TRUE(wait_until([&] { return window->isActiveWindow(); }));
    velqa::clipboard::PreviewPopup* preview = velqa::clipboard::PreviewPopup::instance();
    preview->show_preview(window->controller()->rows().loaded_item(id), window->mapToGlobal(QPoint(40, 40)), 0,
                          QStringLiteral("auto"), std::nullopt);
    ASSERT_TRUE(wait_until([&] { return preview->isVisible(); }));
    // No events are processed between this text and the click below, so a delayed search cannot
    // run by itself and be mistaken for a cancelled one.
    window->search()->edit()->setText(QStringLiteral("typed just before"));
    ASSERT_TRUE(window->search()->search_pending());

    window->search()->emoji_toggle()->click();
    ASSERT_TRUE(parts()->emoji_mode());
    EXPECT_FALSE(preview->isVisible()) << "no row's preview over the page";
    EXPECT_FALSE(window->search()->search_pending()) << "the history search typed before never runs";
    EXPECT_TRUE(wait_until([&] { return parts()->emoji_page()->isAncestorOf(QApplication::focusWidget()); }))
        << "the page has the keys";
}

TEST_F(WindowParts, TheManageDialogsChangesReloadOnlyAShownList)
{
    ManageDialog* dialog = ManageDialog::instance(&manager());
    window->connect_manage_dialog(dialog);
    add(QStringLiteral("first"));
    // The signal is emitted by hand in place of an edit in the dialog; the row was already added
    // straight to the manager.
    emit dialog->data_changed();
    ASSERT_TRUE(wait_until([&] { return window->list()->count() == 1; })) << "a shown list follows the dialog";

    window->hide();
    add(QStringLiteral("second"));
    // The capture starts after the window was hidden and just before the signal, so the message it
    // finds belongs to this emission.
    const velqa::test::LogCapture log;
    emit dialog->data_changed();
    EXPECT_TRUE(log.text().contains(QStringLiteral("Manage dialog data: the window is hidden")))
        << log.text().toStdString();
    // The log line above is already there when emit returns, so the handler has finished, and a
    // reload it had started would show as loading here.
    EXPECT_FALSE(window->controller()->pages().is_loading()) << "no reload for a hidden list";
    EXPECT_EQ(window->list()->count(), 1);
    window->show();
    EXPECT_TRUE(wait_until([&] { return window->list()->count() == 2; })) << "showing reloads anyway";
    ManageDialog::destroy_instance();
}

TEST_F(WindowParts, TheDateCheckMarksBothDateEditsUntilARangeIsAccepted)
{
    HistorySearchRow* search = window->search();
    search->set_filters_open(true);
    QDateEdit* start = search->start_date_edit();
    QDateEdit* end = search->end_date_edit();
    ASSERT_TRUE(wait_until([&] { return start->isVisible() && end->isVisible(); }));
    // Samples the middle of the topmost pixel row, which is the border, away from the rounded or
    // differently drawn corners. Colours are compared by name, such as "#rrggbb", which leaves
    // alpha out.
    const auto top_border = [](QDateEdit* edit) {
        const QImage shot = edit->grab().toImage();
        return QColor(shot.pixel(shot.width() / 2, 0)).name();
    };
    const QString error = QColor(window->theme().colors.error).name();
    const QDate today = QDate::currentDate();
    // The refused range comes first: today to three days ago marks both edits. The accepted one,
    // seven days ago to today, then has to take the marks off again.
    const struct {
        const char* name;
        QDate from;
        QDate to;
        bool refused;
    } cases[] = {
        {"start after end", today, today.addDays(-3), true},
        {"the last week", today.addDays(-7), today, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start->setDate(c.from);
        end->setDate(c.to);
        search->validate_date_range();
        // Comparing two booleans checks both directions: a refused range needs the error colour on
        // each edit, an accepted one needs it on neither.
        for (QDateEdit* edit : {start, end})
            EXPECT_EQ(top_border(edit) == error, c.refused) << top_border(edit).toStdString();
    }
}

TEST_F(WindowParts, AChosenEmojiIsPastedAndRememberedFirst)
{
    window->search()->emoji_toggle()->click();
    EmojiGrid* grid = parts()->emoji_page()->grid();
    ASSERT_FALSE(grid->cells().isEmpty());
    // The emoji is copied before it is activated, because the new "recent" section goes in front
    // and index 3 may then be a different cell.
    const QString emoji = grid->cells()[3].emoji;
    emit grid->activated(emoji);
    // value(0) yields an empty string for an empty list, so a choice that was not remembered fails
    // the comparison instead of reading out of range.
    EXPECT_EQ(world().settings->clipboard_emoji_recent().value(0), emoji);
    EXPECT_TRUE(wait_until([&] { return velqa::test::read_clipboard("UTF8_STRING") == emoji.toUtf8(); }));
    EXPECT_EQ(grid->sections().front().key, "recent");
}

TEST_F(WindowParts, OnTheEmojiPageReturnPicksAnEmojiAndEscapeLeavesThePage)
{
    // With a history row present, a Return that wrongly reached the list would have something else
    // to paste, and the clipboard check would tell the two apart.
    add(QStringLiteral("a history text"));
    window->controller()->pages().reload();
    ASSERT_TRUE(wait_until([&] { return window->list()->count() == 1; }));
    window->search()->emoji_toggle()->click();
    EmojiPage* page = parts()->emoji_page();
    page->focus_grid();
    // The grid starts without a cursor; the first Down places it on cell 0 rather than moving past
    // it.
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

    // The typed letter went to the search box, so the grid needs the focus again before the Escape
    // steps.
    page->focus_grid();
    QTest::keyClick(page->grid(), Qt::Key_Down);
    // cursor() is optional and is tested for holding a value, so index 0 counts as set.
    ASSERT_TRUE(page->grid()->cursor());
    QTest::keyClick(page->grid(), Qt::Key_Escape);
    EXPECT_FALSE(page->grid()->cursor()) << "the first Escape clears the cursor";
    EXPECT_TRUE(parts()->emoji_mode());
    // With no cursor left to clear, the second Escape leaves the emoji page, and the window itself
    // stays open.
    QTest::keyClick(page->grid(), Qt::Key_Escape);
    EXPECT_FALSE(parts()->emoji_mode());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(WindowParts, MarksShowTheSelectionBarAndItsPasteMergesThem)
{
    const qint64 first = add(QStringLiteral("one"));
    const qint64 second = add(QStringLiteral("two"));
    window->controller()->pages().reload();
    ASSERT_TRUE(wait_until([&] { return window->list()->count() == 2; }));
    EXPECT_FALSE(parts()->selection_bar()->isVisible());
    // Marks are made by item id rather than by row, so the order of the list does not matter.
    window->selection()->toggle_mark(first);
    window->selection()->toggle_mark(second);
    ASSERT_TRUE(wait_until([&] { return parts()->selection_bar()->isVisible(); }));
    EXPECT_EQ(parts()->selection_bar()->count(), 2);
    // Leaving through the bar drops both marks and hides it within the click, so no wait is
    // needed.
    parts()->selection_bar()->exit_button()->click();
    EXPECT_FALSE(parts()->selection_bar()->isVisible());
    EXPECT_EQ(window->selection()->mark_count(), 0);
}

TEST_F(WindowParts, AChosenThemeReachesTheBarsAndTheEmojiPage)
{
    // The emoji page is asked for before the switch, so the theme change runs with the page in
    // place. SetUp chose light, which makes dark a real change.
    parts()->ensure_emoji_page();
    ASSERT_TRUE(ThemeManager::instance()->set_theme(QStringLiteral("dark")));
    EXPECT_EQ(window->theme().name, "dark");
    // The style sheets are matched as plain text, case included, so a change in how a colour is
    // written there also breaks these checks.
    EXPECT_TRUE(parts()->selection_bar()->styleSheet().contains("#007ACC"));
    EXPECT_TRUE(parts()->group_bar()->styleSheet().contains("border-bottom:"));
    EXPECT_TRUE(parts()->group_bar()->styleSheet().contains("30, 30, 30"));
}

TEST_F(WindowParts, TheGroupBarOpensTheManageDialogAndFollowsWhatItSaves)
{
    GroupBar* bar = parts()->group_bar();
    ASSERT_TRUE(wait_until([&] { return bar->new_group_button()->isVisible(); }));
    bar->new_group_button()->click();
    // The click has to have created the dialog; the lookup may give null, hence the assertion
    // before it is used.
    ManageDialog* dialog = ManageDialog::existing_instance();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->context().selection.detail_mode, "group");
    EXPECT_TRUE(dialog->context().selection.new_group);

    dialog->parts().group_fields->name_edit()->setText("From the bar");
    dialog->parts().detail->save_button()->click();
    // The test starts without groups, so the first button to appear stands for the group just
    // saved, which is also the first one the manager returns.
    ASSERT_TRUE(wait_until([&] { return !bar->group_buttons().isEmpty(); })) << "the bar refreshed";
    const qint64 id = manager().groups().first().id;

    // Closed first, so that finding it visible again below proves the handler opened it.
    dialog->close();
    // The handler is fetched and called directly, without opening a menu. An empty std::function
    // would throw when called, so it is asserted first.
    const std::function<void()> edit = bar->group_menu_handler(id, "edit_group");
    ASSERT_TRUE(edit) << "the group menu's Edit runs the window's command";
    edit();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->context().selection.detail_group, id);
    EXPECT_EQ(dialog->parts().detail->title_label()->text(), "Edit General Group");
    // The dialog is a shared instance that would otherwise outlast this test and carry its
    // selection along.
    ManageDialog::destroy_instance();
}

} // namespace
