#include "canvas/mask_overlay_widget.h"

#include <QPainter>

namespace velqa {

MaskOverlayWidget::MaskOverlayWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void MaskOverlayWidget::set_crosshair_pos(std::optional<QPoint> pos)
{
    if (pos == crosshair_)
        return;
    crosshair_ = pos;
    update();
}

void MaskOverlayWidget::paintEvent(QPaintEvent*)
{
    if (!crosshair_)
        return;
    QPainter painter(this);
    QPen pen(QColor(0, 180, 255, 230), 1);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.drawLine(0, crosshair_->y(), width(), crosshair_->y());
    painter.drawLine(crosshair_->x(), 0, crosshair_->x(), height());
}

} // namespace velqa
