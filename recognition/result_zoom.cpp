/*
 * Turns Ctrl with the wheel or keys into a clamped zoom percentage for a scroll area. The event
 * filter passes both kinds of input to request(), which stores the value before it signals the
 * change; other events go on to the widget.
 */
#include "recognition/result_zoom.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QWheelEvent>

#include <algorithm>

namespace velqa {

namespace {

constexpr int kWheelStep = 120;

} // namespace

ResultZoom::ResultZoom(QAbstractScrollArea* area) : QObject(area)
{
    area->installEventFilter(this);
    // Wheel events arrive at the viewport and keys normally at the area, so both are watched.
    area->viewport()->installEventFilter(this);
}

void ResultZoom::request(int percent)
{
    const int clamped = std::clamp(percent, MIN_PERCENT, MAX_PERCENT);
    // At a limit nothing changes, so no signal goes out.
    if (clamped == percent_)
        return;
    percent_ = clamped;
    emit changed();
}

bool ResultZoom::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        wheel->accept();
        return handle_wheel(wheel->angleDelta().y());
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & Qt::ControlModifier) || !handle_key(key))
            return false;
        key->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool ResultZoom::handle_wheel(int angle_delta)
{
    // Small deltas add up across events: three of 50 give one step and leave 30. Negative sums
    // keep their sign, so -150 is one step down with -30 left.
    const int sum = wheel_remainder_ + angle_delta;
    const int steps = sum / kWheelStep; // C++ division truncates toward zero
    wheel_remainder_ = sum % kWheelStep;
    if (steps != 0)
        request(percent_ + STEP * steps);
    return true; // a part step is still the zoom's, not a scroll
}

bool ResultZoom::handle_key(const QKeyEvent* event)
{
    if (event->matches(QKeySequence::ZoomIn) || event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal) {
        request(percent_ + STEP);
        return true;
    }
    if (event->matches(QKeySequence::ZoomOut)) {
        request(percent_ - STEP);
        return true;
    }
    if (event->key() == Qt::Key_0) {
        request(100);
        return true;
    }
    // Other Ctrl shortcuts, such as copy, stay with the widget.
    return false;
}

} // namespace velqa
