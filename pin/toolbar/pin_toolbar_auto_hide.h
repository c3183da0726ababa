#pragma once
// When a pin's annotation toolbar and its two hover buttons ("Close (ESC)", "Show toolbar") show:
// with "pin/auto_toolbar" on, the toolbar follows the pointer over the pin and goes 2000 ms after
// it left; with "pin/hover_buttons" on, the buttons follow the pointer. A toggle overrides the
// automatic rule. It reads the pin's modes and store; the pin feeds pointer and interaction
// changes in, and the rule asks and shows and hides through PinToolbarHost.

#include <QTimer>

class QObject;

namespace velqa {

struct PinModes;
class ToolSettingsManager;

// What the rule asks of the pin and shows and hides.
class PinToolbarHost {
  public:
    // The top-level window under the pointer is the pin.
    virtual bool pointer_over() const = 0;
    // The pin plays an animation, which takes no annotations.
    virtual bool animated() const = 0;
    virtual bool toolbar_visible() const = 0; // exists and is visible
    virtual void show_toolbar() = 0;          // creates it on first use
    virtual void hide_toolbar() = 0;
    virtual void set_hover_buttons(bool close_shown, bool toolbar_button_shown) = 0;

  protected:
    ~PinToolbarHost() = default;
};

class PinToolbarAutoHide {
  public:
    static constexpr int kHideDelayMs = 2000;
    static constexpr int kRecheckMs = 300;

    // timer_parent: the pin window's object, parent of both timers. A pin without a store behaves
    // as if "pin/auto_toolbar" were on and "pin/hover_buttons" off.
    PinToolbarAutoHide(const PinModes& modes, const ToolSettingsManager* settings, PinToolbarHost& host,
                       QObject* timer_parent);

    void set_pointer_inside(bool inside);
    void recheck_pointer();
    void set_toolbar_engaged(bool engaged);
    void set_operation_active(bool active);
    void toggle_toolbar();
    void update();
    void stop_timers();

    bool pointer_inside() const { return pointer_inside_; }
    bool toolbar_wanted() const { return toolbar_wanted_; }
    bool forced() const { return forced_; }
    const QTimer& hide_timer() const { return *hide_timer_; }
    const QTimer& recheck_timer() const { return *recheck_timer_; }

  private:
    void on_hide_timeout();
    void apply();
    bool auto_toolbar() const;
    bool hover_buttons() const;
    bool engaged() const { return pointer_inside_ || toolbar_engaged_ || operation_active_; }

    bool blocked() const;

    const PinModes& modes_;
    const ToolSettingsManager* const settings_;
    PinToolbarHost& host_;
    bool pointer_inside_ = false;
    bool toolbar_engaged_ = false;
    bool operation_active_ = false;
    bool toolbar_wanted_ = false;
    bool forced_visible_ = false;
    bool forced_ = false;
    QTimer* hide_timer_;
    QTimer* recheck_timer_;
};

} // namespace velqa
