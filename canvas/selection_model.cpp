#include "canvas/selection_model.h"

#include <algorithm>

namespace velqa {

void SelectionModel::set_rect(const QRectF& rect)
{
    if (rect == rect_)
        return;
    QRectF widened = rect;
    widened.setWidth(std::max(widened.width(), minimum_width));
    widened.setHeight(std::max(widened.height(), minimum_height));
    rect_ = widened;
    emit rectChanged(rect_);
}

void SelectionModel::confirm(const QRectF& rect)
{
    rect_ = rect;
    emit rectChanged(rect_);
    drawn_ = false;
    confirmed_ = true;
    emit confirmed(rect_);
}

void SelectionModel::confirm_current()
{
    if (!drawn_ || (rect_.width() == 0 && rect_.height() == 0))
        return;
    confirmed_ = true;
    emit confirmed(rect_);
}

void SelectionModel::clear()
{
    drawn_ = false;
    rect_ = QRectF(0, 0, 0, 0);
    emit rectChanged(QRectF());
}

void SelectionModel::begin_drag()
{
    if (dragging_)
        return;
    dragging_ = true;
    emit draggingChanged(true);
}

void SelectionModel::end_drag()
{
    if (!dragging_)
        return;
    dragging_ = false;
    emit draggingChanged(false);
}

} // namespace velqa
