#pragma once
// The annotation toolbar of a pin: the shared toolbar with the pin's layout, a tool window of
// its own that sits right-aligned below the pin (above it when the screen ends), and the wiring
// of its signals to the pin's canvas and outputs. GUI thread.

#include "toolbar/toolbar.h"

namespace velqa {

class PinWindow;

class PinToolbar : public Toolbar {
  public:
    explicit PinToolbar(PinWindow* window);

    void reposition();
    void setVisible(bool visible) override;
    QWidget* host_widget() const override;
    void request_reposition() override;

  protected:
    // The pointer over the toolbar keeps it shown like the pointer over the pin.
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void connect_canvas();

    PinWindow* window_;
};

} // namespace velqa
