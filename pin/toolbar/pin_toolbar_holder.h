#pragma once
// A pin's annotation toolbar and its two hover buttons ("Close (ESC)", "Show toolbar") in the
// pin's top-right corner, shown as its toolbar rule decides. The toolbar is made when it first
// shows and let go once the pin was left alone with it hidden; the context names it while it is
// there. Owned by its pin window. GUI thread.

#include "pin/pin_commands.h"
#include "pin/toolbar/pin_toolbar_auto_hide.h"

class QPushButton;
class QTimer;

namespace velqa {

class PinContext;
class PinToolbar;
struct PinParts;

class PinToolbarHolder : public PinToolbarHost {
  public:
    // Over the parts made before it (its toolbar's buttons run their commands).
    explicit PinToolbarHolder(PinParts& parts);
    ~PinToolbarHolder();
    // The row of the toolbar's switch.
    static std::span<const PinCommand> commands();
    PinToolbarHolder(const PinToolbarHolder&) = delete;
    PinToolbarHolder& operator=(const PinToolbarHolder&) = delete;

    PinToolbarAutoHide& rule() { return rule_; }
    QPushButton* close_button() const { return close_button_; }
    QPushButton* toolbar_button() const { return toolbar_button_; }

    // The buttons in the corner of the window's size.
    void place_buttons();
    // The pin closes: the toolbar goes for good.
    void close();

    // What the rule asks and shows and hides.
    bool pointer_over() const override;
    bool animated() const override;
    bool toolbar_visible() const override;
    void show_toolbar() override;
    void hide_toolbar() override;
    void set_hover_buttons(bool close_shown, bool toolbar_shown) override;

  private:
    void release_hidden_toolbar();

    PinParts& parts_;
    PinContext& context_;
    PinToolbar* toolbar_ = nullptr;
    // Lets a hidden toolbar go once the pin is left alone (see release_hidden_toolbar).
    QTimer* release_ = nullptr;
    QPushButton* close_button_ = nullptr;
    QPushButton* toolbar_button_ = nullptr;
    PinToolbarAutoHide rule_;
};

} // namespace velqa
