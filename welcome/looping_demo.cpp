#include "welcome/looping_demo.h"

#include "ui/ui_scale_manager.h"

#include <QPainter>

#include <algorithm>

namespace velqa::welcome_demo {
namespace {

bool& manual_clock_flag()
{
    static bool on = false;
    return on;
}

} // namespace

LoopingDemo::LoopingDemo(int duration, QWidget* parent) : QWidget(parent), duration_ms_(duration < 2 ? 1 : duration)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    timer_.setInterval(TICK_MS);
    connect(&timer_, &QTimer::timeout, this, &LoopingDemo::tick);
}

void LoopingDemo::set_duration(int duration)
{
    duration_ms_ = duration < 2 ? 1 : duration;
    elapsed_ms_ %= duration_ms_;
}

double LoopingDemo::envelope(int fade_in_ms, int fade_out_ms) const
{
    return std::max(0.05, std::min(progress(elapsed_ms_, 0, fade_in_ms),
                                   1.0 - progress(elapsed_ms_, duration_ms_ - fade_out_ms, duration_ms_)));
}

void LoopingDemo::tick()
{
    const int advanced = elapsed_ms_ + TICK_MS;
    elapsed_ms_ = std::max(advanced, 0) % duration_ms_;
    on_tick(elapsed_ms_, advanced);
    update();
}

void LoopingDemo::set_elapsed(int elapsed)
{
    elapsed_ms_ = std::max(elapsed, 0) % duration_ms_;
    on_tick(elapsed_ms_, elapsed_ms_);
    update();
}

QSizeF LoopingDemo::begin_frame(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const double factor = scale_factor();
    painter.scale(factor, factor);
    return {width() / factor, height() / factor};
}

void LoopingDemo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!manual_clock())
        timer_.start();
}

void LoopingDemo::hideEvent(QHideEvent* event)
{
    timer_.stop();
    QWidget::hideEvent(event);
}

void set_manual_clock(bool on)
{
    manual_clock_flag() = on;
}

bool manual_clock()
{
    return manual_clock_flag();
}

double progress(int t, int start, int end)
{
    if (start >= end)
        return t < end ? 0.0 : 1.0;
    return std::clamp(double(t - start) / double(end - start), 0.0, 1.0);
}

QPointF lerp(const QPointF& a, const QPointF& b, double t)
{
    return a + (b - a) * t;
}

double ease(QEasingCurve::Type type, double t)
{
    return QEasingCurve(type).valueForProgress(t);
}

double scale_factor()
{
    return DialogScaleManager::instance()->percent() / 100.0;
}

} // namespace velqa::welcome_demo
