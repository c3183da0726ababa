// The settings search box driven by real keys and clicks on the test desktop: when the popup
// shows and hides, the row keys, choosing by Return and by click, waiting for page loading
// before "No matching settings", keeping the chosen row through a refresh, outside clicks, and
// the popup's place inside its window through a resize.
#include "settings_dialog/search/settings_search_box.h"
#include "settings_dialog/search/settings_search_popup.h"
#include "tests/support/placed.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include "ui/kit/inputs.h"
#include "ui/ui_scale_manager.h"

#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <memory>

namespace velqa {
namespace {

using test::wait_until;

// A window with the box at the top of a narrow left panel and a plain area beside it.
class Host : public QWidget {
  public:
    // The panel has a fixed 246 pixel width and the host has no layout of its own, so resizing the
    // window moves neither the box nor the outside area.
    Host()
    {
        panel = new QWidget(this);
        panel->setGeometry(0, 0, 246, 600);
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        box = new SettingsSearchBox(panel);
        layout->addWidget(box);
        layout->addStretch(1);
        outside = new QWidget(this);
        outside->setGeometry(300, 200, 200, 200);
        setGeometry(100, 100, 900, 600);
    }

    QWidget* panel = nullptr;
    SettingsSearchBox* box = nullptr;
    QWidget* outside = nullptr;
};

// Drives a real window through the X server and records what the box reports as chosen. Input
// arrives as events, so tests wait for an effect with wait_until before they check it. Members are
// destroyed in reverse order, which makes the driver outlive the host.
class SearchBoxDesktop : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(driver.ok());
        host = std::make_unique<Host>();
        // The lambda reads entries whenever it is called, so entries that a test adds later, even
        // in the middle of loading, reach the box without setting the source again.
        host->box->entry_source = [this] { return entries; };
        host->box->on_entry_chosen = [this](const SettingsSearchEntry& entry) { chosen.push_back(entry); };
    }

    // Shows the window, gives it the keyboard and puts the focus in the field.
    void open()
    {
        host->show();
        host->activateWindow();
        ASSERT_TRUE(wait_until([&] { return host->isActiveWindow(); }));
        // The clicks are reckoned from where Qt has the window.
        ASSERT_TRUE(test::wait_placed(host.get())) << test::places_seen(host.get());
        edit()->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(wait_until([&] { return edit()->hasFocus(); }));
        // Qt can call the window active before the window manager has moved the server's input
        // focus to it; keys typed in between go to the window that had it.
        ASSERT_TRUE(wait_until([&] { return driver.input_focus() == host->winId(); }));
    }

    // Titles run from "Capture option 0" upwards, so the query "cap" finds them all and the index
    // tells them apart. Each entry points to its own hidden widget, which lets tests compare
    // targets as identities. With described set, the rows also carry a description.
    void add_entries(int count, bool described)
    {
        for (int i = 0; i < count; ++i) {
            // The entry keeps a raw pointer. The widget sits on the heap behind a unique_ptr, so
            // the pointer stays valid when the vector grows.
            targets.push_back(std::make_unique<QWidget>());
            SettingsSearchEntry e;
            e.kind = SettingsSearchEntry::setting;
            e.page_key = QStringLiteral("general");
            e.title = QStringLiteral("Capture option %1").arg(i);
            e.description = described ? QStringLiteral("What option %1 does").arg(i) : QString();
            e.path = QStringLiteral("General / Capture");
            e.target = targets.back().get();
            entries.push_back(e);
        }
    }

    // Takes only lower-case letters and spaces: the keysyms of a to z are consecutive, so 'c'
    // becomes XK_a + 2, which is XK_c. Another character would give the keysym of some other key.
    void type(const char* text)
    {
        for (const char* c = text; *c; ++c)
            driver.tap(*c == ' ' ? XK_space : XK_a + (*c - 'a'));
        driver.sync();
    }

    void tap(std::uint32_t keysym)
    {
        driver.tap(keysym);
        driver.sync();
    }

    void click_at(QWidget* widget, QPoint local)
    {
        const QPoint at = widget->mapToGlobal(local);
        driver.move_to(at.x(), at.y());
        driver.button(1, true);
        driver.button(1, false);
        driver.sync();
    }

    LineEdit* edit() const { return host->box->line_edit(); }
    SettingsSearchPopup* popup() const { return host->box->popup(); }
    bool popup_shown() const { return popup() && popup()->isVisible(); }
    // Gives -2 when there is no popup, because the list itself answers -1 when it has no current
    // row; a failed check can then tell the two cases apart.
    int current_row() const { return popup() ? popup()->list->currentRow() : -2; }

    test::X11Driver driver;
    std::unique_ptr<Host> host;
    std::vector<std::unique_ptr<QWidget>> targets;
    std::vector<SettingsSearchEntry> entries;
    std::vector<SettingsSearchEntry> chosen;
};

TEST_F(SearchBoxDesktop, SpacesShowTheClearButtonButNoPopup)
{
    add_entries(3, false);
    open();
    type("   ");
    ASSERT_TRUE(wait_until([&] { return host->box->clear_button()->isVisible(); }));
    EXPECT_EQ(edit()->text(), QStringLiteral("   "));
    EXPECT_FALSE(popup_shown());
    // No popup is open here, so a single Escape is enough to empty the field.
    tap(XK_Escape);
    ASSERT_TRUE(wait_until([&] { return edit()->text().isEmpty(); }));
    EXPECT_FALSE(host->box->clear_button()->isVisible());
}

TEST_F(SearchBoxDesktop, EscapeClosesThePopupThenClearsTheText)
{
    add_entries(3, false);
    open();
    type("cap");
    // The popup can show after the first letter, so the wait also asks for the whole text.
    // Otherwise the Escape could be judged while letters are still arriving.
    ASSERT_TRUE(wait_until([&] { return popup_shown() && edit()->text() == QLatin1String("cap"); }));
    EXPECT_EQ(popup()->list->count(), 3);
    tap(XK_Escape);
    ASSERT_TRUE(wait_until([&] { return !popup_shown(); }));
    EXPECT_EQ(edit()->text(), QStringLiteral("cap"));
    tap(XK_Escape);
    ASSERT_TRUE(wait_until([&] { return edit()->text().isEmpty(); }));
    EXPECT_TRUE(chosen.empty());
}

TEST_F(SearchBoxDesktop, RowKeysMoveWithinTheList)
{
    add_entries(12, true);
    // A window just tall enough for a popup whose list shows five 56-pixel rows.
    const int row = dialog_px(56);
    // Padding above and below, five rows and half a row: with dialog_px at 1:1 that is 12 + 280 +
    // 28 = 320. The window height then adds the 4 pixel gap over the popup and the 10 pixel margin
    // under it, so the twelve rows cannot all fit and the list has to scroll.
    const int popup_height = 2 * dialog_px(6) + 5 * row + row / 2;
    host->resize(900, host->box->height() + dialog_px(4) + popup_height + dialog_px(10));
    open();
    type("cap");
    ASSERT_TRUE(wait_until([&] { return popup_shown() && popup()->list->count() == 12; }));
    // The page keys below are reckoned with a page of five rows. The half row is lost in the
    // integer division, 308 / 56 = 5, so this stops the test early if the layout gives another
    // page size.
    ASSERT_EQ(popup()->list->viewport()->height() / row, 5);
    EXPECT_EQ(current_row(), 0);

    for (int i = 0; i < 3; ++i)
        tap(XK_Down);
    ASSERT_TRUE(wait_until([&] { return current_row() == 3; }));
    // A full page up from row 3 would pass the top, so the move must stop at row 0.
    tap(XK_Page_Up);
    ASSERT_TRUE(wait_until([&] { return current_row() == 0; }));
    tap(XK_Page_Down);
    ASSERT_TRUE(wait_until([&] { return current_row() == 5; }));
    // From row 5 the first press reaches row 10 and the second would pass the end, so it must stop
    // at row 11, the last of twelve.
    tap(XK_Page_Down);
    tap(XK_Page_Down);
    ASSERT_TRUE(wait_until([&] { return current_row() == 11; }));
    // Down on the last row stays there: the Up after it lands on the row above the last.
    tap(XK_Down);
    tap(XK_Up);
    ASSERT_TRUE(wait_until([&] { return current_row() == 10; }));
    EXPECT_TRUE(popup_shown());
    EXPECT_TRUE(chosen.empty());
}

TEST_F(SearchBoxDesktop, ReturnOpensAClosedPopupAndChoosesInAnOpenOne)
{
    add_entries(3, false);
    open();
    type("cap");
    ASSERT_TRUE(wait_until([&] { return popup_shown() && edit()->text() == QLatin1String("cap"); }));
    tap(XK_Escape);
    ASSERT_TRUE(wait_until([&] { return !popup_shown(); }));
    tap(XK_Return);
    ASSERT_TRUE(wait_until([&] { return popup_shown(); }));
    // The Return that opened the popup must not also choose the row it starts on.
    EXPECT_TRUE(chosen.empty());

    // The reopened popup starts at row 0, so one Down leads to entries[1]. Choosing a row other
    // than the first shows that Return takes the current row.
    tap(XK_Down);
    tap(XK_Return);
    ASSERT_TRUE(wait_until([&] { return !chosen.empty(); }));
    EXPECT_EQ(chosen.front().title, entries[1].title);
    EXPECT_EQ(chosen.front().target, entries[1].target);
    EXPECT_FALSE(popup_shown());
    EXPECT_EQ(edit()->text(), QStringLiteral("cap"));
}

TEST_F(SearchBoxDesktop, AClickedRowIsChosen)
{
    add_entries(3, true);
    open();
    type("cap");
    ASSERT_TRUE(wait_until([&] { return popup_shown() && popup()->list->count() == 3; }));
    QListWidget* list = popup()->list;
    // visualItemRect is given in viewport coordinates, so the point is mapped from the viewport
    // and not from the list, whose frame could shift it.
    click_at(list->viewport(), list->visualItemRect(list->item(2)).center());
    ASSERT_TRUE(wait_until([&] { return !chosen.empty(); }));
    EXPECT_EQ(chosen.front().title, entries[2].title);
    EXPECT_FALSE(popup_shown());
}

TEST_F(SearchBoxDesktop, NothingMatchingWaitsForLoadingBeforeSayingSo)
{
    add_entries(3, false);
    bool release = false;
    int steps_left = 3;
    std::vector<bool> shown_during_steps;
    // A step returns true while there is more to load. Until release is set it does nothing and
    // asks to be called again, which holds the box in the loading state for as long as the checks
    // need. After that, steps_left goes 2, 1, 0, and the third call ends the loading.
    host->box->load_step = [&] {
        if (!release)
            return true;
        shown_during_steps.push_back(popup_shown());
        return --steps_left > 0;
    };
    open();
    type("zzz");
    ASSERT_TRUE(wait_until([&] { return edit()->text() == QLatin1String("zzz"); }));
    EXPECT_TRUE(host->box->loading());
    EXPECT_FALSE(popup_shown());
    release = true;
    ASSERT_TRUE(wait_until([&] { return host->box->loaded(); }));
    ASSERT_TRUE(wait_until([&] { return popup_shown(); }));
    // One value for each of the three released steps: even when the last one ran, the popup had
    // not yet shown.
    EXPECT_EQ(shown_during_steps, (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(popup()->list->isVisible());
    EXPECT_TRUE(popup()->empty_label->isVisible());
    EXPECT_EQ(popup()->empty_label->text(), QStringLiteral("No matching settings"));
}

TEST_F(SearchBoxDesktop, TheFirstFocusStartsLoadingOnce)
{
    add_entries(3, false);
    int steps = 0;
    // Returns true, true, then false, so one full load costs exactly three calls. A second load
    // would push the count past 3, which the later checks would notice.
    host->box->load_step = [&] { return ++steps < 3; };
    host->outside->setFocusPolicy(Qt::StrongFocus);
    open();
    host->outside->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(wait_until([&] { return host->outside->hasFocus(); }));
    EXPECT_FALSE(host->box->loading());
    click_at(edit(), QPoint(edit()->width() / 2, edit()->height() / 2));
    ASSERT_TRUE(wait_until([&] { return host->box->loaded(); }));
    EXPECT_EQ(steps, 3);
    // Focus and finished loading do not open the popup while the field is empty.
    EXPECT_FALSE(popup_shown());
    // Loading never runs again.
    host->outside->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(wait_until([&] { return host->outside->hasFocus(); }));
    click_at(edit(), QPoint(edit()->width() / 2, edit()->height() / 2));
    // The window manager may hold the click while it handles it and let keys typed meanwhile
    // reach the widget that had the focus: type once the field has it.
    ASSERT_TRUE(wait_until([&] { return edit()->hasFocus(); }));
    type("cap");
    ASSERT_TRUE(wait_until([&] { return popup_shown(); }));
    EXPECT_EQ(steps, 3);
}

TEST_F(SearchBoxDesktop, ARefreshDuringLoadingKeepsTheSelectedEntry)
{
    add_entries(3, false);
    bool add_better = false;
    bool done = false;
    auto better_target = std::make_unique<QWidget>();
    host->box->load_step = [&] {
        // The step is called repeatedly, so the size check lets the insert happen once: afterwards
        // there are four entries and the condition is false.
        if (add_better && entries.size() == 3) {
            SettingsSearchEntry e;
            e.kind = SettingsSearchEntry::setting;
            e.page_key = QStringLiteral("general");
            e.title = QStringLiteral("Cap");
            e.target = better_target.get();
            entries.insert(entries.begin(), e);
        }
        return !done;
    };
    open();
    type("cap");
    ASSERT_TRUE(wait_until([&] { return popup_shown() && edit()->text() == QLatin1String("cap"); }));
    tap(XK_Down);
    ASSERT_TRUE(wait_until([&] { return current_row() == 1; }));
    add_better = true;
    ASSERT_TRUE(wait_until([&] { return host->box->results().size() == 4; }));
    EXPECT_EQ(host->box->results()[0].title, QStringLiteral("Cap"));
    // The selection follows the entry and not the row number. "Capture option 1" was at row 1, and
    // the new entry at the top pushes it to row 2; in entries it has moved to index 2 as well.
    EXPECT_EQ(current_row(), 2);
    EXPECT_EQ(host->box->results()[current_row()].target, entries[2].target);

    // A changed text starts from the top again.
    type("t");
    ASSERT_TRUE(wait_until([&] { return edit()->text() == QLatin1String("capt"); }));
    EXPECT_EQ(current_row(), 0);
    // The step holds references to locals of this test, so loading is brought to its end before
    // they go out of scope.
    done = true;
    ASSERT_TRUE(wait_until([&] { return host->box->loaded(); }));
}

TEST_F(SearchBoxDesktop, AnOutsideClickClosesThePopupAClickInTheFieldDoesNot)
{
    add_entries(3, false);
    open();
    type("cap");
    ASSERT_TRUE(wait_until([&] { return popup_shown() && edit()->text() == QLatin1String("cap"); }));
    click_at(edit(), QPoint(edit()->width() / 2, edit()->height() / 2));
    // The key after the click must arrive, and finds the popup still there.
    tap(XK_Down);
    ASSERT_TRUE(wait_until([&] { return current_row() == 1; }));
    EXPECT_TRUE(popup_shown());
    // This is (400, 350) in the window. The popup may reach 480 pixels across, so it is the low
    // position that keeps the click clear of three short rows.
    click_at(host->outside, QPoint(100, 150));
    ASSERT_TRUE(wait_until([&] { return !popup_shown(); }));
    EXPECT_TRUE(chosen.empty());
}

TEST_F(SearchBoxDesktop, ThePopupStaysUnderTheFieldAndInsideTheWindow)
{
    add_entries(20, true);
    open();
    type("cap");
    ASSERT_TRUE(wait_until([&] { return popup_shown() && popup()->list->count() == 20; }));
    // Measured in the window's coordinates, the same ones popup()->geometry() uses. It can be
    // taken once, since the box does not move when the window is resized.
    const QPoint origin = host->box->mapTo(host.get(), QPoint(0, host->box->height() + dialog_px(4)));
    // The popup wants 480 by 440 but gives way to the window, less a 10 pixel margin. With
    // dialog_px at 1:1 and the box at x 0, a 400 pixel wide window leaves 400 - 0 - 10 = 390.
    // Twenty described rows are far taller than 440, so the row count never sets the height here.
    auto fits = [&](int window_width, int window_height) {
        const QRect g = popup()->geometry();
        const int width =
            std::min(std::max(host->box->width(), dialog_px(480)), window_width - origin.x() - dialog_px(10));
        const int height = std::min(dialog_px(440), window_height - origin.y() - dialog_px(10));
        return g.topLeft() == origin && g.width() == width && g.height() == height;
    };
    EXPECT_TRUE(fits(host->width(), host->height()));
    EXPECT_EQ(popup()->width(), dialog_px(480));

    host->resize(400, 300);
    // The window takes its new size before the popup has necessarily followed, so the wait asks
    // for both.
    ASSERT_TRUE(wait_until([&] { return host->size() == QSize(400, 300) && fits(400, 300); }));
    EXPECT_LE(popup()->geometry().right(), 400 - dialog_px(10));
    EXPECT_LE(popup()->geometry().bottom(), 300 - dialog_px(10));

    host->resize(1000, 800);
    ASSERT_TRUE(wait_until([&] { return host->size() == QSize(1000, 800) && fits(1000, 800); }));
    // Growing the window again must bring back the full height, and no more than that, although
    // 800 pixels would leave room for a taller popup.
    EXPECT_EQ(popup()->height(), dialog_px(440));
}

} // namespace
} // namespace velqa
