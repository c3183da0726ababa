#include "canvas/items/rect_item.h"

#include "canvas/canvas_scene.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>

namespace velqa {

QRectF shape_item_bounds(const QRectF& qt_bounds, const QPen& pen)
{
    const double grow = std::max(pen.widthF() / 2.0, 0.0) + 4;
    return qt_bounds.adjusted(-grow, -grow, grow, grow);
}

RectItem::RectItem(const QRectF& rect, const QPen& pen, double radius)
    : QGraphicsRectItem(rect, nullptr), DrawingItemMixin(this), corner_radius(std::max(radius, 0.0))
{
    QGraphicsRectItem::setPen(pen);
    setBrush(Qt::NoBrush);
    setZValue(20);
}

QRectF RectItem::boundingRect() const
{
    return shape_item_bounds(QGraphicsRectItem::boundingRect(), pen());
}

QPainterPath RectItem::outline_path() const
{
    QPainterPath path;
    if (corner_radius > 0)
        path.addRoundedRect(rect(), corner_radius, corner_radius, Qt::AbsoluteSize);
    else
        path.addRect(rect());
    return path;
}

QPainterPath RectItem::shape() const
{
    if (cached_shape)
        return *cached_shape;
    const QPainterPath path = outline_path();
    if (filled) {
        cached_shape = path;
        return path;
    }
    QPainterPathStroker stroker;
    stroker.setWidth(pen().widthF() + 8);
    stroker.setCapStyle(Qt::SquareCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    cached_shape = stroker.createStroke(path);
    return *cached_shape;
}

void RectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const double remembered = painter->opacity();
    auto draw_rect = [&](const QRectF& r, double radius) {
        if (radius > 0)
            painter->drawRoundedRect(r, radius, radius);
        else
            painter->drawRect(r);
    };
    bool fill_only = false;
    if (highlighter) {
        auto* canvas = dynamic_cast<CanvasScene*>(scene());
        if (!canvas || canvas->multiply_highlights) {
            painter->setCompositionMode(QPainter::CompositionMode_Multiply);
        } else {
            painter->setOpacity(remembered * 0.35);
            fill_only = filled;
        }
    }
    if (fill_only) {
        const double half = pen().widthF() / 2.0;
        painter->setPen(Qt::NoPen);
        painter->setBrush(brush());
        draw_rect(rect().adjusted(-half, -half, half, half), half + corner_radius);
        painter->setOpacity(remembered);
    } else {
        QPen stroke = pen();
        if (stroke.style() == Qt::DashLine || stroke.style() == Qt::CustomDashLine) {
            stroke.setCapStyle(Qt::RoundCap);
            stroke.setJoinStyle(Qt::RoundJoin);
        }
        painter->setPen(stroke);
        painter->setBrush(brush());
        draw_rect(rect(), corner_radius);
    }
    if (const std::optional<QPen> outline = selection_outline_pen()) {
        painter->setOpacity(remembered);
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(*outline);
        draw_rect(rect(), corner_radius);
    }
}

void RectItem::set_rect(const QRectF& r)
{
    setRect(r);
    cached_shape.reset();
}

void RectItem::set_pen(const QPen& p)
{
    QGraphicsRectItem::setPen(p);
    cached_shape.reset();
}

void RectItem::set_corner_radius(double radius)
{
    corner_radius = std::max(radius, 0.0);
    cached_shape.reset();
    update();
}

void RectItem::set_stroke_width(double width)
{
    set_pen(pen_with_width(pen(), width));
    update();
}

bool RectItem::scale_stroke_width(double factor)
{
    set_stroke_width(pen().widthF() * factor);
    return true;
}

bool RectItem::set_opacity(double value)
{
    const double alpha = std::clamp(value, 0.0, 1.0);
    set_pen(pen_with_alpha(pen(), alpha));
    if (filled) {
        QBrush fill = brush();
        QColor fill_color = fill.color();
        fill_color.setAlphaF(alpha);
        fill.setColor(fill_color);
        setBrush(fill);
    }
    setOpacity(1.0);
    update();
    return true;
}

std::optional<double> RectItem::opacity() const
{
    return colour_carried_opacity(this, pen().color());
}

} // namespace velqa
