#pragma once
// A pin window as the host of the toolbar visibility rule: the rule asks the window about its
// modes and shows or hides its toolbar and its two hover buttons. GUI thread.

#include "pin/pin_toolbar_auto_hide.h"

namespace velqa {

class PinWindow;

class PinToolbarAutoShow final : public PinToolbarHost {
  public:
    explicit PinToolbarAutoShow(PinWindow& window);

    PinToolbarAutoHide& rule() { return rule_; }

    bool closing() const override;
    bool drawing_mode() const override;
    bool thumbnail_mode() const override;
    bool click_through() const override;
    bool has_animation() const override { return false; }
    bool toolbar_visible() const override;
    void show_toolbar() override;
    void hide_toolbar() override;
    void set_hover_buttons(bool close_shown, bool toolbar_button_shown) override;
    bool pointer_over_window() const override;
    ToolSettingsManager* settings() const override;

  private:
    PinWindow& window_;
    PinToolbarAutoHide rule_;
};

} // namespace velqa
