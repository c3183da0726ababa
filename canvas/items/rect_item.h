/*
 * Combines Qt's rectangle item with the interface that the canvas uses for its drawings. The
 * setters here change the Qt state and drop the cached hit shape in one step, and the overrides
 * for width, opacity, colour and style build on them. Calling Qt's own setRect() or setPen() would
 * leave the old hit shape in place.
 */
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
    // Hides Qt's function of similar purpose by a different name; use this one once shape() may
    // have been called.
    void set_pen(const QPen& pen);
    // Negative values become 0, which means square corners. The upper limit is kept by the drag,
    // not here.
    void set_corner_radius(double radius);

    void set_stroke_width(double width) override;
    bool scale_stroke_width(double factor) override;
    bool set_opacity(double value) override;
    std::optional<double> stroke_width() const override { return pen().widthF(); }
    std::optional<double> opacity() const override;

    QString type_name() const override { return QStringLiteral("RectItem"); }
    std::optional<QString> tool_id() const override;
    ItemCategory category() const override { return ItemCategory::box; }
    bool erasable() const override { return true; }
    std::optional<QRectF> own_rect() const override { return rect(); }
    // Goes through set_rect(), so a resize from outside also renews the hit shape.
    void set_own_rect(const QRectF& r) override { set_rect(r); }
    void save_state(QVariantMap& state) const override;
    void restore_state(const QVariantMap& state) override;
    // The four corner-radius handles inside the corners.
    void add_box_handles(std::vector<EditHandle>& handles, const HandleMetrics& metrics) const override;
    std::unique_ptr<ItemHandleDrag> begin_handle_drag(const EditHandle& handle) override;
    bool recolour(const QColor& colour) override;
    bool set_line_style(const QString& style) override;
    QGraphicsItem* clone() const override;

    // Selects the blending in paint(): multiplied or, if the canvas says so, translucent.
    bool highlighter = false;
    // Decides whether the inside can be hit, whether recolouring and opacity reach the brush, and
    // which tool the item reports. The cached shape depends on it, so set it before shape() is
    // first called or reset the cache.
    bool filled = false;
    double corner_radius = 0;
    // Empty until shape() is asked; mutable because that function is const.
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
