/*
 * Draws an ellipse whose pen carries its colour, width, line style and opacity together. Each
 * restyling method builds a changed pen and hands it to set_pen, which also drops the cached hit
 * shape for shape() to rebuild on the next query. Changes of geometry go through set_rect for the
 * same reason: Qt's own setRect would leave the old hit area behind.
 */
#include "canvas/items/ellipse_item.h"

#include "canvas/items/rect_item.h"
#include "canvas/items/stroke_item.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>

namespace velqa {

EllipseItem::EllipseItem(const QRectF& rect, const QPen& pen)
    : QGraphicsEllipseItem(rect, nullptr), DrawingItemMixin(this)
{
    QGraphicsEllipseItem::setPen(pen);
    setBrush(Qt::NoBrush);
    // Above mosaics, which sit at 5.
    setZValue(20);
}

QRectF EllipseItem::boundingRect() const
{
    return shape_item_bounds(QGraphicsEllipseItem::boundingRect(), pen());
}

QPainterPath EllipseItem::shape() const
{
    if (cached_shape)
        return *cached_shape;
    QPainterPath path;
    path.addEllipse(rect());
    QPainterPathStroker stroker;
    // The hit band reaches 4 units past each edge of the line: a pen of 3 gives a band of 11, and
    // a click well inside the ellipse misses.
    stroker.setWidth(pen().widthF() + 8);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    cached_shape = stroker.createStroke(path);
    return *cached_shape;
}

void EllipseItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen());
    painter->setBrush(brush());
    painter->drawEllipse(rect());
    if (const std::optional<QPen> outline = selection_outline_pen()) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(*outline);
        painter->drawEllipse(rect());
    }
}

void EllipseItem::set_rect(const QRectF& r)
{
    setRect(r);
    cached_shape.reset();
}

void EllipseItem::set_pen(const QPen& p)
{
    QGraphicsEllipseItem::setPen(p);
    cached_shape.reset();
}

void EllipseItem::set_stroke_width(double width)
{
    set_pen(pen_with_width(pen(), width));
    update();
}

bool EllipseItem::scale_stroke_width(double factor)
{
    // The width stops at 1, so scaling is not always reversible: 4 scaled by 0.1 becomes 1, and
    // scaling that by 10 gives 10.
    set_stroke_width(pen().widthF() * factor);
    return true;
}

bool EllipseItem::set_opacity(double value)
{
    set_pen(pen_with_alpha(pen(), value));
    // The opacity now lives in the pen's alpha. An item opacity left below 1 would fade the
    // ellipse twice, and opacity() would go on reporting it.
    setOpacity(1.0);
    update();
    return true;
}

std::optional<double> EllipseItem::opacity() const
{
    return colour_carried_opacity(this, pen().color());
}

bool EllipseItem::recolour(const QColor& colour)
{
    set_pen(pen_with_colour(pen(), colour));
    update();
    return true;
}

bool EllipseItem::set_line_style(const QString& style)
{
    set_pen(line_styled_pen(pen(), style));
    update();
    return true;
}

QGraphicsItem* EllipseItem::clone() const
{
    return new EllipseItem(rect(), pen());
}

} // namespace velqa
