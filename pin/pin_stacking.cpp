#include "pin/pin_stacking.h"

#include "platform/integration.h"
#include "platform/window_system.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace velqa {

namespace {

class BelowKeeper : public QObject {
  public:
    BelowKeeper(QWidget* pin, QWidget* front) : QObject(pin), pin_(pin), front_(front)
    {
        pin->installEventFilter(this);
        if (QWindow* native = pin->windowHandle())
            native->installEventFilter(this);
        restack();
    }

  protected:
    // The window manager raises a new window when it maps it and again when it activates it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Expose || type == QEvent::WindowActivate || type == QEvent::ActivationChange ||
            type == QEvent::Show)
            restack();
        return QObject::eventFilter(watched, event);
    }

  private:
    void restack()
    {
        if (!pin_ || !front_ || !front_->isVisible()) {
            deleteLater();
            return;
        }
        // The front widget may lie inside a window of its own; the stacking is that window's.
        QWidget* front = front_->window();
        platform::integration().window_system()->place_window_below(pin_->winId(), front->winId());
        front->raise();
    }

    QPointer<QWidget> pin_;
    QPointer<QWidget> front_;
};

} // namespace

void keep_pin_below(QWidget* pin, QWidget* front)
{
    if (pin && front)
        new BelowKeeper(pin, front);
}

} // namespace velqa
