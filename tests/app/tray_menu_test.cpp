// The tray menu's rows, their hotkey column and switches, the right button that triggers
// nothing, and the style sheet of both themes.
#include "app/tray_menu.h"

#include "ui/ui_theme_tokens.h"
#include "ui/widget_helpers.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace velqa {
namespace {

// The tests build a menu from a TrayMenuState and a TrayMenuActions, then read its rows or trigger
// them and look at what the callbacks recorded. The helper here makes a state whose hotkey lookup
// answers from a fixed map, with an empty list for a function that is not in it; the lambda holds
// its own copy of the map, so it outlives the call. Two further helpers find rows and the submenu.
// The last tests check the style sheet, first as text and then by the pixels of a menu on screen.
TrayMenuState state_with(std::map<QString, QStringList> bindings)
{
    TrayMenuState state;
    state.hotkey_slots = [bindings](const QString& function) {
        auto it = bindings.find(function);
        return it == bindings.end() ? QStringList{} : it->second;
    };
    return state;
}

// Separators are left out, so the positions the tests use count rows alone: at(3) is the clipboard
// row however the menu is divided.
QList<QAction*> items(QMenu& menu)
{
    QList<QAction*> out;
    for (QAction* action : menu.actions())
        if (!action->isSeparator())
            out << action;
    return out;
}

// The pins row moves as other rows come and go; it is the menu's one submenu.
QMenu* pins_submenu(QMenu& menu)
{
    for (QAction* action : items(menu))
        if (action->menu())
            return action->menu();
    return nullptr;
}

TEST(TrayMenu, RowsCarryTheFirstUsableBindingOfTheirFunction)
{
    // The usable binding sits in a different slot for every function, from the first to the
    // fourth, so a lookup that stopped at slot one would lose three of the four hotkeys.
    TrayMenuState state = state_with({{"screenshot", {"ctrl+1", "", "", ""}},
                                      {"clipboard", {"", "ctrl+shift+v", "", ""}},
                                      {"translation", {"", "", "ctrl+4", ""}},
                                      {"screen_annotation", {"", "", "", "ctrl+shift+a"}}});
    state.annotation_active = true;
    state.clipboard_recording = true;
    std::unique_ptr<CustomTrayMenu> menu(create_tray_menu(state, {}));
    QStringList texts;
    QStringList checked;
    for (QAction* action : items(*menu)) {
        texts << action->text();
        if (action->isChecked())
            checked << action->text();
    }
    // The tab splits a row's label from its hotkey, which QMenu shows in a column of its own. A
    // row without a binding has no tab at all.
    EXPECT_EQ(texts, (QStringList{"Screenshot\tCtrl+1", "Delayed Screenshot", "Screen Recording",
                                  "Clipboard\tCtrl+Shift+V", "Translation\tCtrl+4", "Screen Annotation\tCtrl+Shift+A",
                                  "Disable Global Hotkeys", "Pause Hotkeys While Gaming", "Record Clipboard",
                                  "Current pinned windows: 0", "Settings", "Exit"}));
    EXPECT_EQ(checked, (QStringList{"Screen Annotation\tCtrl+Shift+A", "Record Clipboard"}));
}

TEST(TrayMenu, SwitchesPassTheirNewStateAndOnlyTheLeftButtonTriggers)
{
    int exits = 0;
    int translations = 0;
    QList<bool> disabled;
    TrayMenuActions actions;
    actions.exit = [&] { ++exits; };
    actions.translation = [&] { ++translations; };
    actions.disable_global_hotkeys = [&](bool on) { disabled << on; };
    QList<bool> recording;
    actions.record_clipboard = [&](bool on) { recording << on; };
    int clipboard_toggles = 0;
    actions.clipboard = [&] { ++clipboard_toggles; };
    // With no bindings the row texts are bare labels, which is why the text checks below compare
    // without a tab.
    std::unique_ptr<CustomTrayMenu> menu(create_tray_menu(state_with({}), actions));
    QAction* exit_action = items(*menu).last();
    QAction* clipboard_action = items(*menu).at(3);
    ASSERT_EQ(clipboard_action->text(), "Clipboard");
    EXPECT_FALSE(clipboard_action->isCheckable());
    clipboard_action->trigger();
    EXPECT_EQ(clipboard_toggles, 1);
    QAction* disable_action = items(*menu).at(6);
    disable_action->trigger();
    EXPECT_EQ(disabled, QList<bool>{true});
    QAction* record_action = items(*menu).at(8);
    ASSERT_EQ(record_action->text(), "Record Clipboard");
    // Triggering a checkable action flips it first and then reports the new state. The row starts
    // unticked, so two triggers report true and then false.
    record_action->trigger();
    record_action->trigger();
    EXPECT_EQ(recording, (QList<bool>{true, false}));
    items(*menu).at(4)->trigger();
    EXPECT_EQ(translations, 1);

    // The menu is shown and its events are run before a row's position is asked for, since the
    // click needs the geometry of the laid-out menu.
    menu->popup(QPoint(100, 100));
    QApplication::processEvents();
    const QPoint at = menu->actionGeometry(exit_action).center();
    // Makes Exit the current row without moving the real pointer.
    menu->setActiveAction(exit_action);
    // A plain QMenu triggers an item on the release of any button after a press on it.
    const auto click = [&](Qt::MouseButton button) {
        // The two button arguments differ by design: a press counts its own button among those
        // held, a release no longer does.
        QMouseEvent press(QEvent::MouseButtonPress, at, menu->mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(menu.get(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, menu->mapToGlobal(at), button, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(menu.get(), &release);
    };
    // The right click goes first, so the left click after it also shows that the menu is still
    // open to a normal choice.
    click(Qt::RightButton);
    EXPECT_EQ(exits, 0);
    click(Qt::LeftButton);
    EXPECT_EQ(exits, 1);
}

TEST(TrayMenu, ThePinsSubmenuCountsThePinsAndActsOnAllOfThem)
{
    TrayMenuState state = state_with({});
    // The pin count is left at its default here, and the submenu is then present but disabled.
    std::unique_ptr<CustomTrayMenu> empty(create_tray_menu(state, {}));
    QMenu* none = pins_submenu(*empty);
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->isEnabled());

    state.pin_count = 3;
    state.pins_hidden = true;
    QStringList calls;
    TrayMenuActions actions;
    actions.center_pins = [&] { calls << "center"; };
    // One callback serves two rows, told apart by the flag: true comes from the thumbnail row,
    // false from the restore row. The hide callback works on one row that is a switch.
    actions.thumbnail_pins = [&](bool on) { calls << (on ? "thumbnail" : "restore"); };
    actions.hide_pins = [&](bool on) { calls << (on ? "hide" : "show"); };
    actions.close_pins = [&] { calls << "close"; };
    actions.save_pins = [&] { calls << "save"; };
    std::unique_ptr<CustomTrayMenu> menu(create_tray_menu(state, actions));
    QMenu* pins = pins_submenu(*menu);
    ASSERT_NE(pins, nullptr);
    EXPECT_EQ(pins->title(), QStringLiteral("Current pinned windows: 3"));
    EXPECT_TRUE(pins->isEnabled());
    QStringList texts;
    // Labels and calls are gathered in the same pass, so the two lists line up: entry 3 is the
    // label "Hide all pins" and the call "show".
    for (QAction* action : items(*pins)) {
        texts << action->text();
        action->trigger();
    }
    EXPECT_EQ(texts, (QStringList{"Move all pins to center", "Thumbnail all pins", "Restore all pin thumbnails",
                                  "Hide all pins", "Close all pins", "Save all pins as..."}));
    // The hide row was ticked: triggering it unticks it and shows the pins.
    EXPECT_EQ(calls, (QStringList{"center", "thumbnail", "restore", "show", "close", "save"}));
}

TEST(TrayMenu, StyleSheetTakesTheThemeTokens)
{
    // Both sheets get the same accent, so the differences looked for below come from the theme
    // tokens.
    const QString light = tray_menu_style_sheet(UIThemeTokens::light(), "#0067c0");
    const QString dark = tray_menu_style_sheet(UIThemeTokens::dark(), "#0067c0");
    for (const char* part :
         {"background-color: #FFFFFF", "border: 1px solid rgba(0, 0, 0, 0.162)", "color: rgba(0, 0, 0, 0.894)",
          "color: rgba(0, 0, 0, 0.361)", "background: rgba(0, 0, 0, 0.0578)", "background-color: #0067c0"})
        EXPECT_TRUE(light.contains(part)) << part;
    for (const char* part :
         {"background-color: #2C2C2C", "border: 1px solid rgba(255, 255, 255, 0.0698)", "color: #FFFFFF",
          "color: rgba(255, 255, 255, 0.363)", "background: rgba(255, 255, 255, 0.0837)"})
        EXPECT_TRUE(dark.contains(part)) << part;
    EXPECT_TRUE(light.contains("font-family: \"Microsoft YaHei UI\", \"Segoe UI\", sans-serif"));
}

// The highlighted row reads on the accent the user picked, the default turquoise among them, in
// either theme: measured on the menu's own pixels.
TEST(TrayMenu, TheHighlightedRowReadsOnAnyAccentInEitherTheme)
{
    for (const bool dark : {false, true})
        for (const char* accent : {"#40E0D0", "#0067c0", "#FFD700", "#202020"}) {
            // Names the theme and accent in a failure, as eight combinations run through the same
            // checks.
            SCOPED_TRACE(std::string(dark ? "dark " : "light ") + accent);
            TrayMenuState state = state_with({});
            state.style_sheet = tray_menu_style_sheet(dark ? UIThemeTokens::dark() : UIThemeTokens::light(), accent);
            std::unique_ptr<CustomTrayMenu> menu(create_tray_menu(state, {}));
            QAction* first = nullptr;
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && action->isEnabled() && !first)
                    first = action;
            ASSERT_NE(first, nullptr);
            menu->popup(QPoint(40, 40));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
            menu->setActiveAction(first);
            const QRect row = menu->actionGeometry(first);
            QImage shown;
            // The highlight may be painted a little later, so the row is grabbed again until a
            // pixel 3 from its right edge, at half height, has the accent colour. The last grab
            // stays in shown and is the one measured below.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                shown = menu->grab(row).toImage();
                return shown.pixelColor(shown.width() - 3, shown.height() / 2) == QColor(accent);
            })) << "the row is highlighted";
            const QColor ground(accent);
            // A ratio of 1 means equal colours, the lowest there is. Smoothed glyph edges blend
            // into the ground, so the pixel that differs most stands for the text colour; 4.5 is
            // the usual WCAG minimum for normal text.
            double best = 1;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    best = std::max(best, contrast_ratio(shown.pixelColor(x, y), ground));
            EXPECT_GE(best, 4.5);
            menu->hide();
        }
}

} // namespace
} // namespace velqa
