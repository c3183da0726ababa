#include "canvas/smart_selection_animator.h"

#include <algorithm>

namespace velqa {

namespace {

bool has_area(const QRectF& r)
{
    return r.width() > 0 && r.height() > 0;
}

QPointF towards(QPointF from, QPointF to, double e)
{
    return from + (to - from) * e;
}

} // namespace

SmartSelectionAnimator::SmartSelectionAnimator(std::function<void(const QRectF&)> apply, QObject* parent)
    : QObject(parent), apply_(std::move(apply))
{
    tick_.setTimerType(Qt::PreciseTimer);
    connect(&tick_, &QTimer::timeout, this, &SmartSelectionAnimator::frame);
}

double SmartSelectionAnimator::progress() const
{
    if (!clock_.isValid())
        return 1.0;
    return std::clamp(clock_.elapsed() / kDurationMs, 0.0, 1.0);
}

void SmartSelectionAnimator::stop()
{
    tick_.stop();
    start_ = {};
    target_ = {};
    progress_at_start_ = 0.0;
}

void SmartSelectionAnimator::jump_to(const QRectF& target)
{
    stop();
    if (has_area(target))
        apply_(target);
}

void SmartSelectionAnimator::animate_to(const QRectF& current, const QRectF& target)
{
    if (!has_area(target)) {
        stop();
        return;
    }
    if (target == target_ && (tick_.isActive() || current == target))
        return;
    if (!has_area(current) || current == target) {
        stop();
        apply_(target);
        return;
    }
    start_ = current;
    target_ = target;
    if (tick_.isActive()) {
        progress_at_start_ = progress();
        if (progress_at_start_ >= 1.0) {
            stop();
            apply_(target);
        }
        return;
    }
    progress_at_start_ = 0.0;
    clock_.restart();
    tick_.start(kFrameMs);
}

void SmartSelectionAnimator::frame()
{
    const double p = progress();
    const double s = progress_at_start_;
    const double t = s >= 1.0 ? 1.0 : std::clamp((p - s) / (1.0 - s), 0.0, 1.0);
    const QRectF start = start_;
    const QRectF target = target_;
    if (p >= 1.0)
        stop();
    const double e = 1.0 - (1.0 - t) * (1.0 - t);
    if (t >= 1.0) {
        apply_(target);
        return;
    }
    apply_(
        QRectF(towards(start.topLeft(), target.topLeft(), e), towards(start.bottomRight(), target.bottomRight(), e)));
}

} // namespace velqa
