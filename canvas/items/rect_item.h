#pragma once
// Framed or filled rectangles with rounded corners; also the highlighter's rectangle mark and
// the base of the spotlight.

#include "canvas/items/drawing_item_mixin.h"

#include <QGraphicsRectItem>

namespace velqa {

class RectItem : public QGraphicsRectItem, public DrawingItemMixin {
  public:
    RectItem(const QRectF& rect, const QPen& pen, double corner_radius = 0);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void set_rect(const QRectF& rect);
    void set_pen(const QPen& pen);
    void set_corner_radius(double radius);

    void set_stroke_width(double width) override;
    bool scale_stroke_width(double factor) override;
    bool set_opacity(double value) override;
    std::optional<double> stroke_width() const override { return pen().widthF(); }
    std::optional<double> opacity() const override;

    bool highlighter = false;
    bool filled = false;
    double corner_radius = 0;
    mutable std::optional<QPainterPath> cached_shape;

  protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override { handle_hover_move(event); }
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override { handle_hover_move(event); }
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override { handle_hover_leave(event); }
    QPainterPath outline_path() const;
};

// The bounding rectangle rule of rectangles and ellipses: the Qt rectangle grown by half the
// pen width plus 4.
QRectF shape_item_bounds(const QRectF& qt_bounds, const QPen& pen);

} // namespace velqa
