#pragma once
// The annotation toolbar of a pin: the shared toolbar with the pin's layout, a tool window of
// its own that sits right-aligned below the pin (above it when the screen ends), and the wiring
// of its tools to the pin's canvas; its action buttons run the pin's command rows. GUI thread.

#include "toolbar/toolbar.h"

#include <QPointer>

namespace velqa {

class PinContext;
class PinToolbarAutoHide;
struct PinParts;

class PinToolbar : public Toolbar {
  public:
    // Under the context's window; the connections live as long as it. The pointer over the
    // toolbar engages the rule like the pointer over the pin.
    // Its action buttons run the pin's command rows that answer them, over the parts.
    PinToolbar(PinParts& parts, PinToolbarAutoHide& rule);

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
    void connect_buttons(PinParts& parts);

    const PinContext& context_;
    QPointer<QWidget> pin_;
    PinToolbarAutoHide& rule_;
};

} // namespace velqa
