#pragma once
// Framed ellipses; only the outline hits.

#include "canvas/items/drawing_item_mixin.h"

#include <QGraphicsEllipseItem>

namespace velqa {

class EllipseItem : public QGraphicsEllipseItem, public DrawingItemMixin {
  public:
    EllipseItem(const QRectF& rect, const QPen& pen);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void set_rect(const QRectF& rect);
    void set_pen(const QPen& pen);

    void set_stroke_width(double width) override;
    bool scale_stroke_width(double factor) override;
    bool set_opacity(double value) override;
    std::optional<double> stroke_width() const override { return pen().widthF(); }
    std::optional<double> opacity() const override;

    mutable std::optional<QPainterPath> cached_shape;

  protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override { handle_hover_move(event); }
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override { handle_hover_move(event); }
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override { handle_hover_leave(event); }
};

} // namespace velqa
