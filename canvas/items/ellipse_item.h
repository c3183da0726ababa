/*
 * Joins Qt's ellipse item, which holds the rectangle and pen, to the drawing mixin, through which
 * editors restyle, resize and copy it without knowing its class. Qt's hover events are passed on
 * to the mixin, whose outline pen paint() then uses.
 */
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

    // Use these two instead of Qt's setRect and setPen, which are not virtual and do not clear
    // cached_shape.
    void set_rect(const QRectF& rect);
    void set_pen(const QPen& pen);

    void set_stroke_width(double width) override;
    bool scale_stroke_width(double factor) override;
    bool set_opacity(double value) override;
    std::optional<double> stroke_width() const override { return pen().widthF(); }
    std::optional<double> opacity() const override;

    QString type_name() const override { return QStringLiteral("EllipseItem"); }
    std::optional<QString> tool_id() const override { return QStringLiteral("ellipse"); }
    ItemCategory category() const override { return ItemCategory::box; }
    bool erasable() const override { return true; }
    std::optional<QRectF> own_rect() const override { return rect(); }
    void set_own_rect(const QRectF& r) override { set_rect(r); }
    bool recolour(const QColor& colour) override;
    bool set_line_style(const QString& style) override;
    QGraphicsItem* clone() const override;

    // Filled by shape() and emptied by set_rect and set_pen; mutable because shape() is const.
    mutable std::optional<QPainterPath> cached_shape;

  protected:
    // Entering is handled like moving, so the outline and cursor appear before the first move.
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override { handle_hover_move(event); }
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override { handle_hover_move(event); }
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override { handle_hover_leave(event); }
};

} // namespace velqa
