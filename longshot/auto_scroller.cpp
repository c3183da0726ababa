#include "longshot/auto_scroller.h"

#include "platform/integration.h"
#include "platform/scroll_input.h"

#include <QCursor>
#include <QPointer>

#include <cstdlib>

namespace velqa {

namespace {

platform::ScrollInput& scroll_input()
{
    return *platform::integration().scroll_input();
}

} // namespace

void send_wheel(int delta, bool horizontal)
{
    scroll_input().send_wheel(delta, horizontal);
}

void focus_window_at(int x, int y)
{
    scroll_input().focus_window_at(QPoint(x, y));
}

bool wheel_needs_focus()
{
    return scroll_input().wheel_needs_focus();
}

AutoScroller::AutoScroller(CaptureFunction capture, WheelFunction wheel, CursorAccess cursor, QObject* parent)
    : QObject(parent), capture_(std::move(capture)), wheel_(std::move(wheel)), cursor_(std::move(cursor)),
      capture_timer_(this), step_timer_(this), mouse_timer_(this)
{
    if (!cursor_.read)
        cursor_.read = [] { return QCursor::pos(); };
    if (!cursor_.move)
        cursor_.move = [](QPoint p) { QCursor::setPos(p); };
    clock_.start();
    capture_timer_.setSingleShot(true);
    step_timer_.setSingleShot(true);
    mouse_timer_.setInterval(kMouseCheckMs);
    connect(&capture_timer_, &QTimer::timeout, this, &AutoScroller::capture_frame);
    connect(&step_timer_, &QTimer::timeout, this, &AutoScroller::wheel_step);
    connect(&mouse_timer_, &QTimer::timeout, this, &AutoScroller::check_mouse);
}

void AutoScroller::start(QPoint point, bool horizontal, std::optional<bool> forward)
{
    if (running_)
        return;
    const bool ahead = forward.value_or(last_forward_);
    running_ = true;
    horizontal_ = horizontal;
    still_count_ = 0;
    pending_.reset();
    // A negative vertical delta scrolls down, a positive horizontal one scrolls right.
    sign_ = (ahead == horizontal) ? 1 : -1;
    cursor_.move(point);
    anchor_ = cursor_.read();
    mouse_timer_.start();
    wheel_step();
}

void AutoScroller::stop(const QString& reason)
{
    if (!running_)
        return;
    running_ = false;
    mouse_timer_.stop();
    step_timer_.stop();
    pending_.reset();
    emit stopped(reason);
}

void AutoScroller::stop_by_user()
{
    capture_timer_.stop();
    stop(QStringLiteral("user"));
}

void AutoScroller::capture_now()
{
    if (!capture_timer_.isActive())
        return;
    capture_timer_.stop();
    capture_frame();
}

void AutoScroller::reset_direction()
{
    last_position_.reset();
    last_forward_ = true;
}

void AutoScroller::wheel_step()
{
    wheel_(sign_ * kNotch, horizontal_);
    clock_.restart();
    capture_timer_.start(kCaptureDelayMs);
}

void AutoScroller::capture_frame()
{
    QPointer<AutoScroller> self(this);
    capture_([self](std::optional<int> id) {
        if (!self || !self->running_)
            return;
        if (!id) {
            self->stop(QStringLiteral("failed"));
            return;
        }
        self->pending_ = id;
    });
}

void AutoScroller::check_mouse()
{
    const QPoint now = cursor_.read();
    if (std::abs(now.x() - anchor_.x()) + std::abs(now.y() - anchor_.y()) >= 3)
        stop(QStringLiteral("mouse"));
}

void AutoScroller::on_frame_result(const FrameResult& result)
{
    std::optional<int> movement;
    if (result.ok) {
        if (last_position_) {
            movement = result.position - *last_position_ - result.shift;
            if (*movement != 0)
                last_forward_ = *movement > 0;
        }
        last_position_ = result.position;
    }
    if (!running_ || !pending_ || result.id != *pending_)
        return;
    pending_.reset();
    if (!result.ok) {
        stop(QStringLiteral("failed"));
        return;
    }
    if (movement && *movement != 0) {
        still_count_ = 0;
    } else if (++still_count_ >= kStillResults) {
        stop(QStringLiteral("end"));
        return;
    }
    const qint64 remaining = kStepIntervalMs - clock_.elapsed();
    if (remaining > 0)
        step_timer_.start(static_cast<int>(remaining));
    else
        wheel_step();
}

} // namespace velqa
