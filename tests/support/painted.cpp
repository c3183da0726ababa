#include "tests/support/painted.h"

#include "platform/integration.h"
#include "platform/screen_grabber.h"
#include "tests/support/wait_until.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace velqa::test {

namespace {

// Gathers what has been painted of the widget: its own paints and its children's, which cover
// what an opaque child takes out of its own. Forgotten when the widget or its window is shown or
// resized again, or the widget moved in its window: a paint counts only at the size and place
// the widget has now.
class PaintWatch : public QObject {
  public:
    explicit PaintWatch(QWidget* widget) : widget_(widget), window_(widget->window())
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PaintWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool painted() const { return widget_ && (widget_->visibleRegion() - painted_).isEmpty(); }
    // Grows on every paint of the widget and every forgetting of them.
    int changes() const { return changes_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!widget_ || !watched->isWidgetType())
            return false;
        auto* target = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Paint:
            if (target == widget_ || widget_->isAncestorOf(target)) {
                painted_ += static_cast<QPaintEvent*>(event)->region().translated(target->mapTo(widget_, QPoint()));
                ++changes_;
            }
            break;
        case QEvent::Show:
        case QEvent::Resize:
            if (target == widget_ || target == window_)
                forget();
            break;
        case QEvent::Move:
            // The window's own move leaves its drawing as it is.
            if (target == widget_ && widget_ != window_)
                forget();
            break;
        default:
            break;
        }
        return false;
    }

  private:
    void forget()
    {
        painted_ = QRegion();
        ++changes_;
    }

    QPointer<QWidget> widget_;
    QPointer<QWidget> window_;
    QRegion painted_;
    int changes_ = 0;
};

// A fade or a glide of the window still running: a picture taken now catches it on its way. One
// without end (a busy bar's) never comes to rest and is pictured wherever it is.
bool animating(const QWidget* window)
{
    const QList<QAbstractAnimation*> animations = window->findChildren<QAbstractAnimation*>();
    return std::any_of(animations.cbegin(), animations.cend(), [](const QAbstractAnimation* animation) {
        return animation->state() == QAbstractAnimation::Running && animation->totalDuration() >= 0;
    });
}

// Runs now what the loop would run later and would paint the window again: the layouts that
// move or resize its widgets, then its queued repaint.
void send_queued_paints(QWidget* window)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
}

bool shown(const QWidget* widget)
{
    return widget->isVisible() && widget->window()->windowHandle() && widget->window()->windowHandle()->isExposed();
}

void present()
{
    platform::integration().screen_grabber()->flush_before_grab(platform::ScreenGrabber::Wait::presented);
}

} // namespace

bool wait_painted(QWidget* widget, int limit_ms)
{
    QPointer<QWidget> guarded(widget);
    const PaintWatch watch(widget);
    // A widget drawn before the call may already be at rest and never paint again: asked for
    // once more, the paint waited for comes after this point, whatever drew it before.
    widget->update();
    // A widget that goes while it is waited for has nothing left to paint.
    const bool done = wait_until(
        [&] {
            if (!guarded)
                return true;
            QWidget* window = guarded->window();
            send_queued_paints(window);
            // Once more: what the first layouts and paints queued in turn. When that paints or
            // moves nothing of the widget, nothing queued would.
            const int before = watch.changes();
            send_queued_paints(window);
            return !guarded || (watch.changes() == before && shown(guarded) && watch.painted() && !animating(window));
        },
        limit_ms);
    return done && guarded;
}

QImage painted_grab(QWidget* widget, int limit_ms)
{
    wait_painted(widget, limit_ms);
    return widget->grab().toImage();
}

bool wait_presented(QWidget* widget, int limit_ms)
{
    const bool painted = wait_painted(widget, limit_ms);
    present();
    return painted;
}

bool wait_screen_presented(int limit_ms)
{
    const QDeadlineTimer deadline(limit_ms);
    bool painted = true;
    // Guarded: a wait runs the loop, which may close a window.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows << window;
    for (const QPointer<QWidget>& window : windows) {
        if (window && shown(window))
            painted = wait_painted(window, int(std::max<qint64>(deadline.remainingTime(), 0))) && painted;
    }
    present();
    return painted;
}

} // namespace velqa::test
