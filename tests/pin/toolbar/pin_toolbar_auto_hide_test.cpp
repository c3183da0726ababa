// When a pin's toolbar and hover buttons show, against a pin window double: the automatic
// toolbar with its hide delay, toggles, drawing mode, click-through and toolbar engagement.
#include "pin/toolbar/pin_toolbar_auto_hide.h"

#include "pin/pin_context.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/wait_until.h"

#include <QObject>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velqa {
namespace {

// What the rule asks and shows and hides: a pin the pointer is not over.
class FakeToolbar : public PinToolbarHost {
  public:
    bool pointer_over() const override { return false; }
    bool animated() const override { return animation; }
    bool toolbar_visible() const override { return toolbar; }
    void show_toolbar() override { toolbar = true; }
    void hide_toolbar() override { toolbar = false; }
    void set_hover_buttons(bool close, bool toggle) override
    {
        close_button = close;
        toggle_button = toggle;
    }

    bool animation = false;
    bool toolbar = false, close_button = false, toggle_button = false;
};

class PinToolbar : public ::testing::Test {
  protected:
    void use(bool auto_toolbar, bool hover_buttons)
    {
        store_.setValue("pin/auto_toolbar", auto_toolbar);
        store_.setValue("pin/hover_buttons", hover_buttons);
    }

    QTemporaryDir dir_;
    QSettings store_{dir_.filePath("settings.ini"), QSettings::IniFormat};
    ToolSettingsManager manager_{&store_, nullptr};
    QObject timers;
    // The pin's modes as the rule reads them.
    PinModes modes;
    FakeToolbar pin;
    PinToolbarAutoHide hide{modes, &manager_, pin, &timers};
};

TEST_F(PinToolbar, TheAutomaticToolbarFollowsThePointerAndGoesAfterTheDelay)
{
    use(true, true);
    hide.set_pointer_inside(true);
    EXPECT_TRUE(pin.toolbar);
    EXPECT_TRUE(pin.close_button);
    EXPECT_FALSE(pin.toggle_button); // the automatic toolbar needs no "Show toolbar"
    hide.set_toolbar_engaged(true);  // onto the toolbar: the pin reports a leave
    hide.set_pointer_inside(false);
    EXPECT_FALSE(hide.hide_timer().isActive());
    hide.set_toolbar_engaged(false);
    EXPECT_TRUE(hide.hide_timer().isActive());
    EXPECT_TRUE(pin.toolbar);
    EXPECT_TRUE(pin.close_button); // the short recheck keeps the buttons
    ASSERT_TRUE(test::wait_until([&] { return !pin.close_button; }, 3000));
    ASSERT_TRUE(test::wait_until([&] { return !pin.toolbar; }, 5000));
    EXPECT_FALSE(hide.toolbar_wanted());
}

TEST_F(PinToolbar, DrawingKeepsTheToolbarUntilItEnds)
{
    use(true, false);
    hide.set_pointer_inside(true);
    modes.drawing = true;
    hide.set_pointer_inside(false);
    ASSERT_TRUE(test::wait_until([&] { return !hide.hide_timer().isActive(); }, 5000));
    EXPECT_TRUE(pin.toolbar); // the delay ended during drawing and did nothing
    modes.drawing = false;
    hide.update(); // drawing ended: the delay starts again
    EXPECT_TRUE(pin.toolbar);
    EXPECT_TRUE(hide.hide_timer().isActive());
    ASSERT_TRUE(test::wait_until([&] { return !pin.toolbar; }, 5000));
}

TEST_F(PinToolbar, WithoutTheAutomaticToolbarOnlyAToggleOrDrawingShowsIt)
{
    use(false, true);
    hide.set_pointer_inside(true);
    EXPECT_FALSE(pin.toolbar);
    EXPECT_TRUE(pin.toggle_button);
    hide.toggle_toolbar();
    EXPECT_TRUE(pin.toolbar);
    EXPECT_TRUE(hide.forced());
    hide.toggle_toolbar();
    EXPECT_FALSE(pin.toolbar);
    modes.drawing = true;
    hide.toggle_toolbar(); // forced visible
    modes.drawing = false;
    hide.update();
    EXPECT_TRUE(pin.toolbar); // a toggle lasts until the next one
}

// Click-through, a thumbnail and an animation each keep the toolbar away and ignore toggles; only
// click-through, where the pin takes no pointer input, takes the close button away too.
TEST_F(PinToolbar, BlockingStatesShowNoToolbarAndIgnoreToggles)
{
    use(true, true);
    struct Case {
        const char* name;
        void (*block)(PinModes&, FakeToolbar&);
        bool close_button;
    };
    const Case cases[] = {
        {"click-through", [](PinModes& m, FakeToolbar&) { m.click_through = true; }, false},
        {"thumbnail", [](PinModes& m, FakeToolbar&) { m.thumbnail = true; }, true},
        {"animation", [](PinModes&, FakeToolbar& p) { p.animation = true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PinModes blocked_modes;
        FakeToolbar blocked;
        PinToolbarAutoHide rule{blocked_modes, &manager_, blocked, &timers};
        c.block(blocked_modes, blocked);
        rule.set_pointer_inside(true);
        EXPECT_FALSE(blocked.toolbar);
        EXPECT_EQ(blocked.close_button, c.close_button);
        rule.toggle_toolbar();
        EXPECT_FALSE(blocked.toolbar);
        EXPECT_FALSE(rule.forced());
    }
}

TEST_F(PinToolbar, APinWithoutSettingsUsesTheAutomaticToolbarWithoutButtons)
{
    PinModes bare;
    FakeToolbar toolbar;
    PinToolbarAutoHide rule{bare, nullptr, toolbar, &timers};
    rule.set_pointer_inside(true);
    EXPECT_TRUE(toolbar.toolbar);
    EXPECT_FALSE(toolbar.close_button);
    bare.closing = true;
    rule.set_operation_active(false); // closing: nothing more happens
    EXPECT_TRUE(rule.pointer_inside());
}

} // namespace
} // namespace velqa
