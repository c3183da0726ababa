// When a pin's toolbar and hover buttons show, against a pin window double: the automatic
// toolbar with its hide delay, toggles, drawing mode, click-through and toolbar engagement.
#include "pin/pin_toolbar_auto_hide.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/wait_until.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velqa {
namespace {

// Stands in for the pin window so that the tests need none. The state queries return plain fields
// that a test sets by hand, and the show, hide and hover button calls write to fields that it
// reads back. The toolbar field is used both ways: show_toolbar and hide_toolbar set it and
// toolbar_visible reports it, so the code under test sees the effect of its own calls.
class FakePin : public PinToolbarHost {
  public:
    bool closing() const override { return is_closing; }
    bool drawing_mode() const override { return drawing; }
    bool thumbnail_mode() const override { return thumbnail; }
    bool click_through() const override { return through; }
    bool has_animation() const override { return animation; }
    bool toolbar_visible() const override { return toolbar; }
    void show_toolbar() override { toolbar = true; }
    void hide_toolbar() override { toolbar = false; }
    void set_hover_buttons(bool close, bool toggle) override
    {
        close_button = close;
        toggle_button = toggle;
    }
    bool pointer_over_window() const override { return pointer_over; }
    ToolSettingsManager* settings() const override { return manager; }

    bool is_closing = false, drawing = false, thumbnail = false, through = false, animation = false;
    bool toolbar = false, close_button = false, toggle_button = false, pointer_over = false;
    ToolSettingsManager* manager = nullptr;
};

// The order of the members matters. The store needs the folder's path, the manager needs the
// store, and hide takes the addresses of pin and window, so it is built last and destroyed first.
class PinToolbar : public ::testing::Test {
  protected:
    // Call this before the first event is sent to hide: until then the pin's manager is null,
    // which is the case of a pin without settings.
    void use(bool auto_toolbar, bool hover_buttons)
    {
        store_.setValue("pin/auto_toolbar", auto_toolbar);
        store_.setValue("pin/hover_buttons", hover_buttons);
        pin.manager = &manager_;
    }

    QTemporaryDir dir_;
    QSettings store_{dir_.filePath("settings.ini"), QSettings::IniFormat};
    ToolSettingsManager manager_{&store_, nullptr};
    QObject window;
    FakePin pin;
    PinToolbarAutoHide hide{&pin, &window};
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
    // The pointer has left the pin, yet no hide delay runs while the toolbar is engaged. It starts
    // only when the engagement ends.
    EXPECT_FALSE(hide.hide_timer().isActive());
    hide.set_toolbar_engaged(false);
    EXPECT_TRUE(hide.hide_timer().isActive());
    EXPECT_TRUE(pin.toolbar);
    EXPECT_TRUE(pin.close_button); // the short recheck keeps the buttons
    // The buttons and the toolbar go at different times, so each has its own wait. The limits are
    // ceilings for a slow machine, not the delays themselves.
    ASSERT_TRUE(test::wait_until([&] { return !pin.close_button; }, 3000));
    ASSERT_TRUE(test::wait_until([&] { return !pin.toolbar; }, 5000));
    EXPECT_FALSE(hide.toolbar_wanted());
}

TEST_F(PinToolbar, DrawingKeepsTheToolbarUntilItEnds)
{
    use(true, false);
    hide.set_pointer_inside(true);
    pin.drawing = true;
    hide.set_pointer_inside(false);
    // Waits for the timer and not for the toolbar, because the toolbar has to be there still when
    // the delay has run out.
    ASSERT_TRUE(test::wait_until([&] { return !hide.hide_timer().isActive(); }, 5000));
    EXPECT_TRUE(pin.toolbar); // the delay ended during drawing and did nothing
    pin.drawing = false;
    // Changing a field of the double tells nobody, so update() has to follow for the new state to
    // count.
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
    pin.drawing = true;
    hide.toggle_toolbar(); // forced visible
    pin.drawing = false;
    // The automatic toolbar is off and drawing has ended, so only the toggle can still hold the
    // toolbar up.
    hide.update();
    EXPECT_TRUE(pin.toolbar); // a toggle lasts until the next one
}

TEST_F(PinToolbar, ClickThroughShowsNothingAndIgnoresToggles)
{
    use(true, true);
    pin.through = true;
    hide.set_pointer_inside(true);
    EXPECT_FALSE(pin.toolbar);
    EXPECT_FALSE(pin.close_button);
    hide.toggle_toolbar();
    EXPECT_FALSE(pin.toolbar);
    // The ignored toggle is not remembered either, so it cannot bring the toolbar up later.
    EXPECT_FALSE(hide.forced());
}

TEST_F(PinToolbar, APinWithoutSettingsUsesTheAutomaticToolbarWithoutButtons)
{
    pin.manager = nullptr;
    hide.set_pointer_inside(true);
    EXPECT_TRUE(pin.toolbar);
    EXPECT_FALSE(pin.close_button);
    // The double now says the pointer is elsewhere, while hide last heard that it was inside. If
    // the call took over the double's answer, pointer_inside() would turn false, so its staying
    // true shows that closing came first.
    pin.is_closing = true;
    pin.pointer_over = false;
    hide.set_operation_active(false); // closing: nothing more happens
    EXPECT_TRUE(hide.pointer_inside());
}

} // namespace
} // namespace velqa
