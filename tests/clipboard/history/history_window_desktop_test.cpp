// The history window driven through XTest on the test desktop, as a user's pointer and keys
// reach it: the selection bar's buttons and its place between the filter row and the search row,
// a right click on marked rows, the setting panel's "Add Content" row and transparency slider, the
// filter toggle on the emoji page and the emoji chosen there, Left and Right between groups, and
// the type-filter menu as the X server shows it.
#include "clipboard/emoji/emoji_category_strip.h"
#include "clipboard/emoji/emoji_grid.h"
#include "clipboard/emoji/emoji_images.h"
#include "clipboard/emoji/emoji_page.h"
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/clipboard_item_delegate.h"
#include "clipboard/history/clipboard_window.h"
#include "clipboard/history/group_bar.h"
#include "clipboard/history/history_search_row.h"
#include "clipboard/history/history_window_parts.h"
#include "clipboard/history/selection_bar.h"
#include "clipboard/history/selection_manager.h"
#include "clipboard/history/setting_panel.h"
#include "clipboard/history/setting_panel_controls.h"
#include "clipboard/manage/manage_content_form.h"
#include "clipboard/manage/manage_dialog.h"
#include "clipboard/system_clipboard_link.h"
#include "clipboard/theme/theme_manager.h"
#include "input/shortcut_manager.h"
#include "platform/integration.h"
#include "tests/clipboard/manager_fixture.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/file_dialog_choice.h"
#include "tests/support/gallery_page.h"
#include "tests/support/placed.h"
#include "tests/support/x11_driver.h"
#include "ui/ui_scale_manager.h"
#include "wait_until.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <X11/keysym.h>

#include <functional>
#include <memory>

namespace {

using namespace velqa::clipboard;
using velqa::test::wait_until;

class HistoryWindowDesktop : public velqa::test::ManagerTest {
  protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        ASSERT_TRUE(driver.ok());
        settings()->set_value(QStringLiteral("clipboard_auto_paste"), false);
        settings()->set_value(QStringLiteral("clipboard_close_after_paste"), false);
        settings()->set_value(QStringLiteral("clipboard_emoji_strip_open"), true);
        settings()->store_value(QStringLiteral("clipboard/emoji_recent"), QStringList{});
        ThemeManager::instance()->set_theme(QStringLiteral("light"));
        // One place for every showing, wherever the last test left the pointer: a window that
        // opens beside the pointer may still move while a click is aimed at it.
        settings()->set_value(QStringLiteral("clipboard_open_position"), QStringLiteral("previous"));
        QSettings geometry(settings()->store()->fileName(), QSettings::IniFormat);
        geometry.remove(QStringLiteral("clipboard_window"));
        geometry.setValue(QStringLiteral("clipboard_window/window/x"), 160);
        geometry.setValue(QStringLiteral("clipboard_window/window/y"), 120);
        velqa::ShortcutManager::instance()->candidate_windows_source = [this] {
            return window ? QList<QWidget*>{window.get()} : QList<QWidget*>{};
        };
    }

    void TearDown() override
    {
        window.reset();
        settings()->set_value(QStringLiteral("clipboard_open_position"), QStringLiteral("cursor"));
        settings()->set_value(QStringLiteral("clipboard_move_to_top_on_paste"), true);
        settings()->set_value(QStringLiteral("inapp_clipboard_pick_mode"), QStringLiteral("both"));
        velqa::UIScaleManager::instance()->set_percent(100);
        ManageDialog::destroy_instance();
        ManagerTest::TearDown();
    }

    static velqa::ToolSettingsManager* settings() { return world().settings; }

    ClipboardWindow& open(int rows)
    {
        window = std::make_unique<ClipboardWindow>();
        window->show();
        window->activateWindow();
        EXPECT_TRUE(wait_until([&] { return window->windowHandle() && window->windowHandle()->isActive(); }));
        EXPECT_TRUE(wait_until([&] { return window->list()->count() == rows; }));
        return *window;
    }

    // What the pointer is over instead, for a click that never reached its widget.
    static std::string under_pointer(QPoint at)
    {
        const QWidget* over = QApplication::widgetAt(at);
        if (!over)
            return "no widget of this program";
        return std::string(over->metaObject()->className()) + " '" + over->objectName().toStdString() + "' in " +
               over->window()->metaObject()->className();
    }

    // A left click of the desktop's pointer at the widget's centre.
    void click(const QWidget* widget) { click_at(widget, widget->rect().center()); }

    // Pressed only once the X server has the widget under the pointer, aimed again while the
    // window manager still moves the window: a click aimed too early would land elsewhere.
    // x_button: 1 left, 3 right.
    void click_at(const QWidget* widget, QPoint local, int x_button = 1)
    {
        // A pointer already resting there when the window mapped sends no move: each try moves
        // it off and back. The window's own position, which follows the window manager's
        // notices; its platform window's mapping lagged behind at times.
        QPoint at;
        EXPECT_TRUE(wait_until([&] {
            at = widget->window()->geometry().topLeft() + widget->mapTo(widget->window(), local);
            driver.move_to(at.x() + 1, at.y() + 1);
            driver.move_to(at.x(), at.y());
            driver.sync();
            return widget->underMouse();
        })) << "the pointer never reached the widget at "
            << at.x() << "," << at.y() << ", window at " << widget->window()->x() << "," << widget->window()->y()
            << "; under the pointer: " << under_pointer(at);
        driver.button(x_button, true);
        driver.button(x_button, false);
        driver.sync();
    }

    // The texts of a menu's entries, its separators left out.
    static QStringList entry_texts(const QMenu* menu)
    {
        QStringList texts;
        for (const QAction* action : menu->actions())
            if (!action->isSeparator())
                texts << action->text();
        return texts;
    }

    // What the marked items' menu shows for these marks.
    static QStringList marked_menu_texts(const ClipboardWindow& shown, const QList<qint64>& ids)
    {
        QStringList texts;
        for (const MenuAction& action : shown.controller()->menus().marked_menu_actions(ids))
            if (!action.separator)
                texts << ClipboardWindow::translate_menu_text(action.label);
        return texts;
    }

    // Runs handle on each turn of the event loop, also inside a menu's or dialog's own loop,
    // until it returns true.
    static void on_every_turn(QTimer& timer, std::function<bool()> handle)
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&timer, handle] {
            if (handle())
                timer.stop();
        });
        timer.start();
    }

    velqa::test::X11Driver driver;
    SystemClipboardLink link{velqa::platform::integration().clipboard()};
    std::unique_ptr<ClipboardWindow> window;
};

int top_in(const QWidget* widget, const QWidget* window)
{
    return widget->mapTo(window, QPoint(0, 0)).y();
}

TEST_F(HistoryWindowDesktop, TheSelectionBarSitsAboveTheSearchRowAndItsButtonsSaveAndOpenTheMarkedMenu)
{
    const qint64 older = add(QStringLiteral("older text"));
    const qint64 newer = add(QStringLiteral("newer text"));
    ClipboardWindow& shown = open(2);
    shown.search()->set_filters_open(true);
    shown.selection()->toggle_mark(newer);
    shown.selection()->toggle_mark(older);
    SelectionBar* bar = shown.parts()->selection_bar();
    ASSERT_TRUE(wait_until([&] { return bar->isVisible(); }));
    EXPECT_TRUE(bar->save_button()->isVisible());
    EXPECT_TRUE(bar->more_button()->isVisible());
    // Top to bottom: the list, the filter row, the selection bar, the search row.
    const QWidget* search_row = shown.search()->edit()->parentWidget()->parentWidget();
    EXPECT_LT(top_in(shown.list(), &shown), top_in(shown.search()->filter_row(), &shown));
    EXPECT_LT(top_in(shown.search()->filter_row(), &shown), top_in(bar, &shown));
    EXPECT_LT(top_in(bar, &shown), top_in(search_row, &shown));

    // "···" opens the marked items' menu.
    QStringList shown_labels;
    QTimer menu_driver;
    on_every_turn(menu_driver, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return false;
        shown_labels = entry_texts(menu);
        menu->close();
        return true;
    });
    click(bar->more_button());
    ASSERT_TRUE(wait_until([&] { return !shown_labels.isEmpty(); }));
    EXPECT_EQ(shown_labels, marked_menu_texts(shown, {newer, older}));
    EXPECT_EQ(shown.selection()->mark_count(), 2) << "the menu closed without a choice";

    // "Save" writes the marked items into the folder the user picks and leaves multi-select.
    QTemporaryDir target;
    QTimer dialog_driver;
    on_every_turn(dialog_driver, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return false;
        velqa::test::choose_in_file_dialog(dialog, target.path());
        static_cast<QDialog*>(dialog)->accept();
        return true;
    });
    click(bar->save_button());
    EXPECT_TRUE(wait_until([&] { return QDir(target.path()).entryList(QDir::Files).size() == 2; }))
        << QDir(target.path()).entryList(QDir::Files).join(", ").toStdString();
    // With the mode a text saved through the save dialog gets.
    QTemporaryDir elsewhere;
    QSaveFile saved_as(elsewhere.filePath(QStringLiteral("saved as.txt")));
    ASSERT_TRUE(saved_as.open(QIODevice::WriteOnly) && saved_as.commit());
    const QFile::Permissions mode = QFileInfo(saved_as.fileName()).permissions();
    for (const QFileInfo& file : QDir(target.path()).entryInfoList(QDir::Files)) {
        SCOPED_TRACE(file.fileName().toStdString());
        EXPECT_EQ(file.permissions(), mode);
    }
    EXPECT_EQ(shown.selection()->mark_count(), 0);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(HistoryWindowDesktop, AddContentInTheSettingPanelOpensTheManageDialogsContentForm)
{
    ASSERT_TRUE(manager().create_group(QStringLiteral("notes"), std::nullopt, std::nullopt, 0, std::nullopt));
    ClipboardWindow& shown = open(0);
    click(shown.search()->menu_button());
    ASSERT_TRUE(wait_until([&] { return shown.setting_panel() && shown.setting_panel()->isVisible(); }));
    PanelActionButton* add_content = nullptr;
    for (PanelActionButton* row : shown.setting_panel()->findChildren<PanelActionButton*>())
        if (row->text() == QLatin1String("Add Content"))
            add_content = row;
    ASSERT_TRUE(add_content) << "the panel has no Add Content row";
    click(add_content);
    ASSERT_TRUE(
        wait_until([] { return ManageDialog::existing_instance() && ManageDialog::existing_instance()->isVisible(); }));
    ManageDialog* dialog = ManageDialog::existing_instance();
    EXPECT_EQ(dialog->context().selection.detail_mode, "content");
    EXPECT_TRUE(dialog->parts().content_form->content_edit()) << "the form to type the new content into";
    EXPECT_FALSE(shown.setting_panel()) << "the panel closes before the dialog opens";
}

TEST_F(HistoryWindowDesktop, OnTheEmojiPageTheFilterToggleShowsAndHidesTheCategories)
{
    ClipboardWindow& shown = open(0);
    QToolButton* filter_toggle = shown.search()->filter_toggle();
    ASSERT_EQ(filter_toggle->toolTip(), "Open filters");
    click(shown.search()->emoji_toggle());
    ASSERT_TRUE(wait_until([&] { return shown.parts()->emoji_mode(); }));
    EmojiPage* page = shown.parts()->emoji_page();
    ASSERT_TRUE(wait_until([&] { return page->strip()->isVisible(); }));
    EXPECT_TRUE(filter_toggle->isChecked());
    EXPECT_EQ(filter_toggle->toolTip(), "Hide categories");

    click(filter_toggle);
    ASSERT_TRUE(wait_until([&] { return !page->strip()->isVisible(); }));
    EXPECT_FALSE(settings()->clipboard_emoji_strip_open());
    EXPECT_FALSE(filter_toggle->isChecked());
    EXPECT_EQ(filter_toggle->toolTip(), "Show categories");
    EXPECT_FALSE(shown.search()->filter_row()->isVisible()) << "the history's filters stay away from the emoji page";
    EXPECT_FALSE(shown.search()->filters_open());

    click(filter_toggle);
    ASSERT_TRUE(wait_until([&] { return page->strip()->isVisible(); }));
    EXPECT_TRUE(settings()->clipboard_emoji_strip_open());
    EXPECT_EQ(filter_toggle->toolTip(), "Hide categories");

    // Back in the history the toggle is the filter row's again.
    click(shown.search()->emoji_toggle());
    ASSERT_TRUE(wait_until([&] { return !shown.parts()->emoji_mode(); }));
    EXPECT_FALSE(filter_toggle->isChecked());
    EXPECT_EQ(filter_toggle->toolTip(), "Open filters");
    click(filter_toggle);
    EXPECT_TRUE(wait_until([&] { return shown.search()->filter_row()->isVisible(); }));
}

// A right click on one of two or more marked rows opens the marked items' menu and keeps every
// mark; on an unmarked row, or on the only marked one, it toggles that row's mark as a left click
// does while marking.
TEST_F(HistoryWindowDesktop, ARightClickOnOneOfSeveralMarkedRowsOpensTheMarkedMenu)
{
    const qint64 oldest = add(QStringLiteral("oldest text"));
    const qint64 older = add(QStringLiteral("older text"));
    const qint64 newest = add(QStringLiteral("newest text"));
    const struct {
        const char* what;
        QList<qint64> marked;
        qint64 clicked;
        bool menu;
        QList<qint64> marked_after; // in list order
    } cases[] = {
        {"a marked row of two", {newest, older}, older, true, {newest, older}},
        {"an unmarked row beside two marked", {newest, older}, oldest, false, {newest, older, oldest}},
        {"the only marked row", {older}, older, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClipboardWindow& shown = open(3);
        for (const qint64 id : c.marked)
            shown.selection()->toggle_mark(id);
        QStringList menu_labels;
        QList<qint64> marked_during_menu;
        QTimer menu_driver;
        on_every_turn(menu_driver, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return false;
            menu_labels = entry_texts(menu);
            marked_during_menu = shown.selection()->marked_ids();
            menu->close();
            return true;
        });
        const int row = shown.selection()->row_of(c.clicked);
        QListWidget* list = shown.list();
        click_at(list->viewport(), list->visualItemRect(list->item(row)).center(), 3);
        if (c.menu) {
            ASSERT_TRUE(wait_until([&] { return !menu_labels.isEmpty(); })) << "no menu opened";
            EXPECT_EQ(menu_labels, marked_menu_texts(shown, c.marked)) << "the marked items' menu";
            EXPECT_EQ(marked_during_menu, c.marked_after);
        } else {
            EXPECT_TRUE(wait_until([&] { return shown.selection()->marked_ids() == c.marked_after; }));
            EXPECT_TRUE(menu_labels.isEmpty()) << "a menu opened";
        }
        EXPECT_EQ(shown.selection()->marked_ids(), c.marked_after);
        menu_driver.stop();
        window.reset();
    }
}

// The emoji chosen is the one pasted and put first among the recently used, by a click and by
// Enter, also when it is not first there: remembering it lays the grid out anew before the paste.
TEST_F(HistoryWindowDesktop, TheChosenEmojiIsPastedWhereverItStandsInTheGrid)
{
    // None of them opens the first group, so choosing that group's first emoji adds a recent one.
    const QStringList recent{QStringLiteral("🐶"), QStringLiteral("🍎"), QStringLiteral("🚗")};
    const struct {
        const char* what;
        int cell; // in grid order: the recently used first
        bool by_enter;
    } cases[] = {
        {"the second recent emoji, clicked", 1, false},
        {"the first group's first emoji, clicked", 3, false},
        {"the second recent emoji, by Enter", 1, true},
        {"the first group's first emoji, by Enter", 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings()->store_value(QStringLiteral("clipboard/emoji_recent"), recent);
        ClipboardWindow& shown = open(0);
        click(shown.search()->emoji_toggle());
        ASSERT_TRUE(wait_until([&] { return shown.parts()->emoji_mode(); }));
        EmojiGrid* grid = shown.parts()->emoji_page()->grid();
        ASSERT_TRUE(wait_until([&] { return grid->cells().size() > c.cell && grid->hasFocus(); }));
        ASSERT_EQ(grid->sections().front().emojis, recent);
        const QString chosen = grid->cells()[c.cell].emoji;
        if (c.by_enter) {
            // Down puts the cursor on the first cell; Right walks on through the cells.
            driver.tap(XK_Down);
            for (int step = 0; step < c.cell; ++step)
                driver.tap(XK_Right);
            driver.sync();
            ASSERT_TRUE(wait_until([&] { return grid->cursor() == c.cell; }));
            driver.tap(XK_Return);
            driver.sync();
        } else {
            click_at(grid, grid->cells()[c.cell].rect.center());
        }
        EXPECT_TRUE(wait_until([&] { return velqa::test::read_clipboard("UTF8_STRING") == chosen.toUtf8(); }))
            << "pasted " << velqa::test::read_clipboard("UTF8_STRING").toStdString() << " for " << chosen.toStdString();
        EXPECT_EQ(settings()->clipboard_emoji_recent().value(0), chosen);
        EXPECT_EQ(grid->sections().front().emojis.value(0), chosen);
        window.reset();
    }
}

TEST_F(HistoryWindowDesktop, LeftAndRightInTheListSwitchGroups)
{
    const auto first = manager().create_group(QStringLiteral("first"), std::nullopt, std::nullopt, 0, std::nullopt);
    const auto second = manager().create_group(QStringLiteral("second"), std::nullopt, std::nullopt, 0, std::nullopt);
    ASSERT_TRUE(first && second);
    add(QStringLiteral("history text"));
    ClipboardWindow& shown = open(1);
    ASSERT_TRUE(wait_until([&] { return shown.parts()->group_bar()->group_buttons().size() == 2; }));
    shown.list()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(wait_until([&] { return shown.list()->hasFocus(); }));
    struct Step {
        std::uint32_t key;
        std::optional<qint64> group;
    };
    const Step steps[] = {{XK_Right, *first}, {XK_Right, *second}, {XK_Left, *first}, {XK_Left, std::nullopt}};
    for (const Step& step : steps) {
        driver.tap(step.key);
        driver.sync();
        EXPECT_TRUE(wait_until([&] { return shown.controller()->pages().current_group() == step.group; }))
            << (step.key == XK_Left ? "Left" : "Right") << " to " << step.group.value_or(0);
    }
}

// The search key typed in the search box hands the list the keyboard again: the next digit
// picks a row instead of going into the search.
TEST_F(HistoryWindowDesktop, TheSearchKeyInTheSearchBoxGivesTheListTheNextPickKey)
{
    settings()->set_value(QStringLiteral("clipboard_move_to_top_on_paste"), false);
    add(QStringLiteral("older text"));
    add(QStringLiteral("newer text"));
    ClipboardWindow& shown = open(2);
    click(shown.search()->edit());
    ASSERT_TRUE(wait_until([&] { return shown.search()->edit()->hasFocus(); }));
    driver.key(XK_Control_L, true);
    driver.tap(XK_f);
    driver.key(XK_Control_L, false);
    driver.sync();
    EXPECT_TRUE(wait_until([&] { return shown.list()->hasFocus(); }));
    driver.tap(XK_2);
    driver.sync();
    EXPECT_TRUE(wait_until([] { return velqa::test::read_clipboard(QStringLiteral("UTF8_STRING")) == "older text"; }));
    EXPECT_TRUE(shown.search()->edit()->text().isEmpty());

    // And back: the search key in the list gives the search box the keyboard.
    driver.key(XK_Control_L, true);
    driver.tap(XK_f);
    driver.key(XK_Control_L, false);
    driver.sync();
    EXPECT_TRUE(wait_until([&] { return shown.search()->edit()->hasFocus(); }));
}

// Each row is labelled with the key that picks it in the chosen mode.
TEST_F(HistoryWindowDesktop, TheRowLabelsAreThePickKeysOfTheMode)
{
    const struct {
        const char* mode;
        std::uint32_t second_key;
        QStringList first_labels;
    } modes[] = {
        {"letters", XK_b, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {"digits", XK_2, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
        {"both", XK_2, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
    };
    // The rows keep their places after a paste.
    settings()->set_value(QStringLiteral("clipboard_move_to_top_on_paste"), false);
    add(QStringLiteral("third row"));
    add(QStringLiteral("second row"));
    add(QStringLiteral("first row"));
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.mode);
        settings()->set_value(QStringLiteral("inapp_clipboard_pick_mode"), QString::fromLatin1(mode.mode));
        velqa::test::copy_as_other_program(QStringLiteral("elsewhere"));
        ClipboardWindow& shown = open(3);
        ASSERT_TRUE(wait_until([&] { return shown.list()->hasFocus(); }));
        EXPECT_EQ(shown.delegate()->labels().mid(0, 3), mode.first_labels);
        EXPECT_EQ(shown.delegate()->compute_layout(ClipboardItem{}, 1, 300, 40).label_text, mode.first_labels[1]);
        driver.tap(mode.second_key);
        driver.sync();
        EXPECT_TRUE(
            wait_until([] { return velqa::test::read_clipboard(QStringLiteral("UTF8_STRING")) == "second row"; }));
        window.reset();
    }
}

// An empty list says so, whether the history, the group or the date range holds nothing.
TEST_F(HistoryWindowDesktop, AnEmptyListShowsAWord)
{
    const auto empty_group =
        manager().create_group(QStringLiteral("empty"), std::nullopt, std::nullopt, 0, std::nullopt);
    ASSERT_TRUE(empty_group);
    add(QStringLiteral("only text"));
    ClipboardWindow& shown = open(1);
    const auto* word = shown.findChild<QLabel*>(QStringLiteral("emptyListWord"));
    ASSERT_TRUE(word);
    EXPECT_FALSE(word->isVisible());

    shown.controller()->pages().set_current_group(*empty_group);
    EXPECT_TRUE(wait_until([&] { return shown.list()->count() == 0 && word->isVisible(); }));
    EXPECT_EQ(word->text(), QStringLiteral("No items"));
    EXPECT_TRUE(word->geometry().contains(shown.list()->viewport()->rect().center()));

    shown.controller()->pages().set_current_group(std::nullopt);
    EXPECT_TRUE(wait_until([&] { return shown.list()->count() == 1 && !word->isVisible(); }));

    // A date range long past holds nothing.
    shown.search()->set_filters_open(true);
    shown.search()->start_date_edit()->setDate(QDate(2001, 1, 1));
    shown.search()->end_date_edit()->setDate(QDate(2001, 1, 2));
    shown.search()->validate_date_range();
    EXPECT_TRUE(wait_until([&] { return shown.list()->count() == 0 && word->isVisible(); }));
}

// The calendar button at the right end of each date edit opens its calendar, as the X server
// shows it.
TEST_F(HistoryWindowDesktop, TheDateEditsCalendarButtonOpensTheCalendar)
{
    ClipboardWindow& shown = open(0);
    shown.search()->set_filters_open(true);
    for (QDateEdit* edit : {shown.search()->start_date_edit(), shown.search()->end_date_edit()}) {
        SCOPED_TRACE(edit->toolTip().toStdString());
        ASSERT_TRUE(wait_until([&] { return edit->isVisible(); }));
        click_at(edit, QPoint(edit->width() - velqa::ui_px(9), edit->height() / 2));
        const QWidget* popup = edit->calendarWidget()->window();
        EXPECT_TRUE(wait_until([&] {
            return popup != &shown && popup->isVisible() && popup->windowHandle() && popup->windowHandle()->isExposed();
        }));
        EXPECT_TRUE(shown.isVisible());
        if (QWidget* open_popup = QApplication::activePopupWidget())
            open_popup->close();
        EXPECT_TRUE(wait_until([&] { return !popup->isVisible(); }));
    }
}

// The default 20 % is not the least: the slider's first choice gives an opaque window.
TEST_F(HistoryWindowDesktop, TheTransparencySliderReachesAnOpaqueWindow)
{
    settings()->set_value(QStringLiteral("clipboard_window_opacity"), 20);
    ClipboardWindow& shown = open(0);
    // Where Qt believes the window is places its popups and the point read below: the place the
    // X server has it, not the one the window was mapped at before it moved into place.
    EXPECT_TRUE(velqa::test::wait_placed(&shown))
        << velqa::test::places_seen(&shown) << ", its widget at " << shown.x() << "," << shown.y();
    click(shown.search()->menu_button());
    ASSERT_TRUE(wait_until([&] { return shown.setting_panel() && shown.setting_panel()->isVisible(); }));
    auto* slider = shown.setting_panel()->findChild<QSlider*>();
    ASSERT_TRUE(slider) << "a compositor runs, so the panel offers the transparency";
    EXPECT_EQ(slider->maximum(), 5) << "six choices, 0 % to 60 %";
    EXPECT_EQ(slider->value(), 1);
    // Home takes the knob to the first choice, as Tab then Home would from the keyboard.
    slider->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(wait_until([&] { return slider->hasFocus(); }));
    driver.tap(XK_Home);
    driver.sync();
    ASSERT_TRUE(wait_until([&] { return slider->value() == 0; }));
    EXPECT_EQ(settings()->clipboard_window_opacity(), 0);
    shown.setting_panel()->close();
    // The X server shows the list's background as it is, not blended with the desktop.
    const QColor background(shown.theme().colors.background);
    // Near the corner: the empty list's word stands at its centre.
    const QPoint inside = shown.list()->viewport()->mapToGlobal(QPoint(velqa::ui_px(12), velqa::ui_px(12)));
    QColor seen;
    ASSERT_TRUE(shown.isVisible());
    EXPECT_TRUE(wait_until([&] {
        seen = QGuiApplication::primaryScreen()->grabWindow(0, inside.x(), inside.y(), 1, 1).toImage().pixelColor(0, 0);
        return std::abs(seen.red() - background.red()) + std::abs(seen.green() - background.green()) +
                   std::abs(seen.blue() - background.blue()) <=
               6;
    })) << seen.name().toStdString()
        << " where the background is " << background.name().toStdString() << " at " << inside.x() << "," << inside.y()
        << "; the window " << (shown.isVisible() ? "shown" : "hidden") << " at " << shown.frameGeometry().x() << ","
        << shown.frameGeometry().y() << " " << shown.frameGeometry().width() << "x" << shown.frameGeometry().height();
    settings()->set_value(QStringLiteral("clipboard_window_opacity"), 20);
}

// The menu is a popup of its own; what shows of it is what the X server has on screen there.
TEST_F(HistoryWindowDesktop, TheTypeFilterMenuPaintsEveryRow)
{
    ClipboardWindow& shown = open(0);
    shown.search()->set_filters_open(true);
    ASSERT_TRUE(wait_until([&] { return shown.search()->filter_type_button()->isVisible(); }));
    click(shown.search()->filter_type_button());
    QMenu* menu = shown.search()->filter_type_menu();
    ASSERT_TRUE(wait_until([&] { return menu->isVisible() && menu->windowHandle()->isExposed(); }));
    ASSERT_GE(menu->actions().size(), 7);
    // The last row is far from the pointer, which stays on the button.
    const QRect row = menu->actionGeometry(menu->actions().last()).translated(menu->mapToGlobal(QPoint(0, 0)));
    const QColor background(shown.theme().colors.background);
    QImage seen;
    const auto painted_share = [&] {
        seen = QGuiApplication::primaryScreen()
                   ->grabWindow(0, row.x(), row.y(), row.width(), row.height())
                   .toImage()
                   .convertToFormat(QImage::Format_RGB32);
        int near = 0;
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x) {
                const QColor c = seen.pixelColor(x, y);
                near += std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                                    std::abs(c.blue() - background.blue()) <
                                60
                            ? 1
                            : 0;
            }
        return seen.isNull() ? 0.0 : double(near) / (seen.width() * seen.height());
    };
    // Mostly background around the label's glyphs; black would be the unpainted popup.
    EXPECT_TRUE(wait_until([&] { return painted_share() > 0.6; }))
        << "share of background pixels " << painted_share() << ", first pixel "
        << seen.pixelColor(0, 0).name().toStdString();
    // What the menu itself paints, whatever composites it: every pixel opaque.
    const QImage own = menu->grab().toImage();
    bool opaque = true;
    for (int y = 0; y < own.height() && opaque; ++y)
        for (int x = 0; x < own.width() && opaque; ++x)
            opaque = own.pixelColor(x, y).alpha() == 255;
    EXPECT_TRUE(opaque);
    menu->close();
}

// What the X server shows of the window: its frame and, when one is open, its popup beside it.
QImage on_screen(const QWidget* window, const QWidget* popup = nullptr)
{
    QRect area = window->frameGeometry();
    if (popup)
        area = area.united(popup->frameGeometry());
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

TEST_F(HistoryWindowDesktop, PicturesLightAndDarkAtTwoScales)
{
    const QByteArray folder = qgetenv("VELQA_PICTURE_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELQA_PICTURE_DIR to write the pictures";
    QDir().mkpath(QString::fromLocal8Bit(folder));
    const QList<qint64> ids = {add(QStringLiteral("Meeting moved to Thursday 10:00")),
                               add(QStringLiteral("https://example.org/docs/start")),
                               add(QStringLiteral("{\"files\":[\"/home/user/invoice\u202Efdp.exe\"]}"), "file"),
                               add(QStringLiteral("hello world"))};
    for (const int percent : {100, 150}) {
        velqa::UIScaleManager::instance()->set_percent(percent);
        QList<velqa::test::GalleryShot> shots;
        for (const char* theme : {"light", "dark"}) {
            ThemeManager::instance()->set_theme(QString::fromLatin1(theme));
            ClipboardWindow& shown = open(int(ids.size()));
            shown.resize(velqa::ui_px(450), velqa::ui_px(520));
            shown.search()->set_filters_open(true);
            shown.selection()->toggle_mark(ids[0]);
            shown.selection()->toggle_mark(ids[3]);
            wait_until([&] { return shown.parts()->selection_bar()->isVisible(); });
            QCoreApplication::processEvents();
            shots.push_back({QStringLiteral("Marked items, filters open, %1").arg(theme), shown.grab().toImage()});

            click(shown.search()->filter_type_button());
            QMenu* menu = shown.search()->filter_type_menu();
            wait_until([&] { return menu->isVisible() && menu->windowHandle()->isExposed(); });
            // Once the compositor shows the menu's last row painted.
            const QRect area = shown.frameGeometry().united(menu->frameGeometry());
            const QPoint last_row = menu->mapToGlobal(menu->actionGeometry(menu->actions().last()).center());
            QImage picture;
            wait_until([&] {
                picture = on_screen(&shown, menu);
                const QPoint at = (last_row - area.topLeft()) * picture.devicePixelRatio();
                return picture.valid(at) && picture.pixelColor(at) != QColor(Qt::black);
            });
            shots.push_back({QStringLiteral("Type filter menu, %1").arg(theme), picture});
            menu->close();

            click(shown.search()->emoji_toggle());
            // The emoji page is made on its first opening: a missed click leaves none to picture.
            ASSERT_TRUE(wait_until([&] { return shown.parts()->emoji_mode(); })) << "the emoji page never opened";
            shown.search()->edit()->setText(QStringLiteral("heart"));
            EmojiPage* page = shown.parts()->emoji_page();
            ASSERT_NE(page, nullptr);
            wait_until([&] {
                const QList<EmojiCell>& cells = page->grid()->cells();
                return !cells.isEmpty() && std::all_of(cells.cbegin(), cells.cend(), [&](const EmojiCell& cell) {
                    return !page->images()->image(cell.emoji).isNull();
                });
            });
            page->grid()->repaint();
            shots.push_back({QStringLiteral("Emoji page, categories shown, %1").arg(theme), shown.grab().toImage()});
            click(shown.search()->filter_toggle());
            wait_until([&] { return !page->strip()->isVisible(); });
            shots.push_back({QStringLiteral("Emoji page, categories hidden, %1").arg(theme), shown.grab().toImage()});
            click(shown.search()->filter_toggle());
            wait_until([&] { return page->strip()->isVisible(); });
            window.reset();
        }
        const QImage page = velqa::test::compose_gallery_page(
            QStringLiteral("Clipboard history window on the desktop, %1 %").arg(percent), shots);
        EXPECT_TRUE(page.save(
            QStringLiteral("%1/history_window_desktop_%2.png").arg(QString::fromLocal8Bit(folder)).arg(percent)));
    }
    ThemeManager::instance()->set_theme(QStringLiteral("light"));
}

} // namespace
