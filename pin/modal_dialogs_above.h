#pragma once
// Lifts every modal dialog of the program into the layer of the windows that stay on top: pins,
// their toolbars and panels stay on top, so a dialog the window manager keeps in the ordinary
// layer would open under them (a pin's save dialog under its toolbar, a form under a pin that
// could not be moved away while the form blocked it). A dialog is lifted each time it shows,
// once the window manager has it, and stays above them while it is open. GUI thread only.

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <vector>

namespace velqa {

class ModalDialogsAbove : public QObject {
  public:
    // Watches the whole application for as long as it lives (parent: its owner).
    explicit ModalDialogsAbove(QObject* parent);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void lift(QWindow* dialog);

    // Shown and not yet exposed: its state is the window manager's to set once it has it.
    std::vector<QPointer<QWindow>> shown_;
};

} // namespace velqa
