#include "canvas/selection_model.h"

#include <algorithm>

namespace velqa {

void SelectionModel::set_rect(const QRectF& rect)
{
    if (rect == rect_)
        return;
    QRectF widened = rect;
    widened.setWidth(std::max(widened.width(), minimum_size.width()));
    widened.setHeight(std::max(widened.height(), minimum_size.height()));
    rect_ = widened;
    emit rectChanged(rect_);
}

void SelectionModel::confirm(const QRectF& rect)
{
    rect_ = rect;
    emit rectChanged(rect_);
    confirmed_ = true;
    dragging_ = false;
    emit confirmed(rect_);
}

void SelectionModel::confirm_current()
{
    if (!active || (rect_.width() == 0 && rect_.height() == 0))
        return;
    confirmed_ = true;
    emit confirmed(rect_);
}

void SelectionModel::set_dragging(bool dragging)
{
    if (dragging == dragging_)
        return;
    dragging_ = dragging;
    emit draggingChanged(dragging);
}

} // namespace velqa
