#pragma once
// The annotation toolbar of a pin: the shared toolbar with the pin's layout, a tool window of
// its own that sits right-aligned below the pin (above it when the screen ends), and the wiring
// of its signals to the pin's canvas and outputs. GUI thread.

#include "toolbar/toolbar.h"

#include <QPointer>

namespace velqa {

class PinOutput;
class PinToolbarPartHost;
class PinWindowTranslation;

class PinToolbar : public Toolbar {
  public:
    // pin: the window the toolbar sits under; the connections live as long as it.
    PinToolbar(QWidget* pin, PinToolbarPartHost& host, PinOutput& output, PinWindowTranslation& translation);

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
    void connect_outputs(PinOutput& output, PinWindowTranslation& translation);

    QPointer<QWidget> pin_;
    PinToolbarPartHost& host_;
};

} // namespace velqa
