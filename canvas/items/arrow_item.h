/*
 * Declares an arrow whose look follows from a few public fields: end points, control, optional
 * bend points, width, colour and style. Writing a field does not redraw anything by itself, so the
 * editing code assigns the fields it needs and then calls update_geometry(). Saving, copying,
 * recolouring and point handles come in through the mixin's overrides, while the path item base
 * does the drawing side.
 */
#pragma once
// Arrows in nine styles: one filled outline made of a body (tapered, even or a line) between two
// heads, all sized from the stroke width and limited by the arrow's length; optionally bent.

#include "canvas/items/drawing_item_mixin.h"

#include <QGraphicsPathItem>
#include <QStringList>

#include <optional>
#include <utility>

namespace velqa {

enum class ArrowHead { none = 0, triangle = 1, barbed = 2, open_v = 3, bar = 4, bar_triangle = 5 };
enum class ArrowBody { tapered = 0, even = 1, line = 2 };

struct ArrowStyleSpec {
    const char* name;
    ArrowBody body;
    ArrowHead start;
    ArrowHead end;
    bool hollow;
};

// The known styles, in their fixed order.
const std::vector<ArrowStyleSpec>& arrow_styles();
const ArrowStyleSpec* find_arrow_style(const QString& name);
QString normalize_arrow_style(const QString& name);

// Starts out invalid and with zero length, so a value that was never filled in can be told from a
// computed one.
struct ArrowGeometry {
    QPointF start_tip;
    QPointF end_tip;
    QPointF bend;
    QPointF start_direction;
    QPointF end_direction;
    double length = 0;
    bool valid = false;
};

struct ArrowHeadMetrics {
    double line_width = 0;
    double head_half_width = 0;
    double head_length = 0;
    double v_arm_length = 0;
    double v_arm_thickness = 0;
    double v_inner_offset = 0;
    double bar_half_length = 0;
    double neck_offset = 0;
    double barb_offset = 0;
    double neck_half_width = 0;
    double neck_width = 0;
    double tail_width = 0;
    double rim_width = 0;
};

// A pair that may be absent: present starts false, and clone() sets it together with both points.
struct BendPointsRecord {
    QPointF first;
    QPointF second;
    bool present = false;
};

class ArrowItem : public QGraphicsPathItem, public DrawingItemMixin {
  public:
    ArrowItem(QPointF start, QPointF end, const QPen& pen, const QString& style);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    bool set_arrow_style(const QString& style);
    void set_endpoints(QPointF start, QPointF end);
    void set_control(QPointF point);
    // The point that saving, copying and the handles use in place of the raw control field.
    QPointF effective_control() const;
    std::pair<QPointF, QPointF> current_bend_points() const;
    // The index is 0 for the first point and 1 for the second; a handle drag derives it from the
    // handle's id.
    bool set_bend_point(int index, QPointF point);
    void restore_bend_points(const BendPointsRecord& record);
    // Has to follow direct writes to the fields; a drag's restore(), restore_state() and
    // recolour() each end their changes with it.
    void update_geometry();

    ArrowGeometry curve_geometry() const;
    ArrowHeadMetrics head_metrics(double length, ArrowHead start_head, ArrowHead end_head) const;
    static double head_inset(ArrowHead kind, const ArrowHeadMetrics& metrics);

    void set_stroke_width(double width) override;
    bool scale_stroke_width(double factor) override;
    bool set_opacity(double value) override;
    std::optional<double> stroke_width() const override { return width; }
    std::optional<double> opacity() const override;

    QString type_name() const override { return QStringLiteral("ArrowItem"); }
    std::optional<QString> tool_id() const override { return QStringLiteral("arrow"); }
    ItemCategory category() const override { return ItemCategory::arrow; }
    bool erasable() const override { return true; }
    void save_state(QVariantMap& state) const override;
    void restore_state(const QVariantMap& state) override;
    // End points and control; the two bend points once the curve is bent, where they do not
    // crowd the others on screen.
    std::optional<std::vector<EditHandle>> edit_handles(const HandleMetrics& metrics) const override;
    std::unique_ptr<ItemHandleDrag> begin_handle_drag(const EditHandle& handle) override;
    bool recolour(const QColor& colour) override;
    QGraphicsItem* clone() const override;

    QPointF start;
    QPointF end;
    QPointF control;
    // While false, the arrow offers no bend handles and clone() does not pass its control on.
    bool control_modified = false;
    // Empty until a pair is stored; current_bend_points() still answers then, which gives the
    // handles a place to appear.
    std::optional<std::pair<QPointF, QPointF>> bend_points;
    double width = 1;
    QColor color;
    // May be empty, in which case clone() falls back to "single".
    QString arrow_style;
    std::optional<QPainterPath> base_path;
    // Mutable so that const methods can fill it.
    mutable std::optional<QPainterPath> cached_shape;

  protected:
    // Entering is handled as a move, so hover feedback does not wait for the next movement.
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override { handle_hover_move(event); }
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override { handle_hover_move(event); }
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override { handle_hover_leave(event); }
};

} // namespace velqa
