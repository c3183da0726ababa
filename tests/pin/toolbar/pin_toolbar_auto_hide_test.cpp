// When a pin's toolbar and hover buttons show, against a pin window double: the automatic
// toolbar with its hide delay, toggles, drawing mode, click-through and toolbar engagement.
#include "pin/pin_context.h"
#include "pin/toolbar/pin_toolbar_auto_hide.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/wait_until.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace velqa {
namespace {

// A window that does nothing it is asked: the rule asks it nothing.
class StillFrame : public PinFrame {
  public:
    void begin_drag(QPoint) override {}
    void drag_to(QPoint) override {}
    void end_drag() override {}
    void reset_size() override {}
    void set_image_transform(const ImageTransform&) override {}
    void replace_base_image(const QImage&) override {}
    void refresh_background_for_scale() override {}
    void set_locked(bool) override {}
    void set_click_through(bool) override {}
    void set_click_through_opacity(double) override {}
    void set_border(bool) override {}
    void set_annotations_hidden(bool) override {}
    void thumbnail_changed(bool) override {}
    void show_context_menu(QPoint) override {}
    void recheck_pointer() override {}
    void close_pin() override {}
};

// What the rule shows and hides.
class FakeToolbar : public PinToolbarHost {
  public:
    bool toolbar_visible() const override { return toolbar; }
    void show_toolbar() override { toolbar = true; }
    void hide_toolbar() override { toolbar = false; }
    void set_hover_buttons(bool close, bool toggle) override
    {
        close_button = close;
        toggle_button = toggle;
    }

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
    QWidget window;
    StillFrame frame;
    PinContext context{window, &manager_, frame};
    // The pin's modes as the rule reads them.
    PinModes& modes = context.modes;
    FakeToolbar pin;
    PinToolbarAutoHide hide{context, pin, &window};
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

TEST_F(PinToolbar, ClickThroughShowsNothingAndIgnoresToggles)
{
    use(true, true);
    modes.click_through = true;
    hide.set_pointer_inside(true);
    EXPECT_FALSE(pin.toolbar);
    EXPECT_FALSE(pin.close_button);
    hide.toggle_toolbar();
    EXPECT_FALSE(pin.toolbar);
    EXPECT_FALSE(hide.forced());
}

TEST_F(PinToolbar, APinWithoutSettingsUsesTheAutomaticToolbarWithoutButtons)
{
    PinContext bare{window, nullptr, frame};
    FakeToolbar toolbar;
    PinToolbarAutoHide rule{bare, toolbar, &window};
    rule.set_pointer_inside(true);
    EXPECT_TRUE(toolbar.toolbar);
    EXPECT_FALSE(toolbar.close_button);
    bare.modes.closing = true;
    rule.set_operation_active(false); // closing: nothing more happens
    EXPECT_TRUE(rule.pointer_inside());
}

} // namespace
} // namespace velqa
