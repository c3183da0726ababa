#include "canvas/smart_selection_animator.h"

namespace velqa {

SmartSelectionAnimator::SmartSelectionAnimator(std::function<void(const QRectF&)> callback, QObject* parent)
    : callback_(std::move(callback)), animation_(new QVariantAnimation(parent))
{
    animation_->setDuration(120);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(animation_, &QVariantAnimation::valueChanged, parent,
                     [this](const QVariant& value) { callback_(value.toRectF()); });
}

void SmartSelectionAnimator::animate(const QRectF& from, const QRectF& to)
{
    animation_->stop();
    if (to.isEmpty())
        return;
    if (from.isEmpty() || from == to) {
        callback_(to);
        return;
    }
    animation_->setStartValue(from);
    animation_->setEndValue(to);
    animation_->start();
}

void SmartSelectionAnimator::show_now(const QRectF& rect)
{
    animation_->stop();
    if (rect.width() > 0 && rect.height() > 0)
        callback_(rect);
}

void SmartSelectionAnimator::stop()
{
    animation_->stop();
}

} // namespace velqa
