#pragma once
// A pen stroke or highlighter mark. The path is kept in short cached segments with their own
// rectangles, so a repaint draws only what is exposed and a growing stroke updates only its tail.

#include "canvas/items/drawing_item_mixin.h"

#include <QAbstractGraphicsShapeItem>
#include <QPainterPath>

#include <optional>
#include <utility>
#include <vector>

namespace velqa {

struct StrokeSegment {
    int start_index = 0;
    int end_index = 0;
    int command_count = 0;
    QPainterPath path;
    QRectF rect;
    double length_offset = 0;
    double length = 0;
    std::optional<QPainterPath> dashed_outline;
};

class StrokeItem : public QAbstractGraphicsShapeItem, public DrawingItemMixin {
  public:
    StrokeItem(const QPainterPath& path, const QPen& pen, bool highlighter);

    QRectF boundingRect() const override { return bounds; }
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void update_path(const QPainterPath& new_path, int first_changed);
    void finalize_bounds();
    void set_pen(const QPen& pen);
    QRectF exact_bounds() const;
    double pen_extent() const;

    bool shows_selection_outline() const override { return false; }
    void set_stroke_width(double width) override;
    bool scale_stroke_width(double factor) override;
    bool set_opacity(double value) override;
    std::optional<double> stroke_width() const override;
    std::optional<double> opacity() const override;

    QString type_name() const override { return QStringLiteral("StrokeItem"); }
    std::optional<QString> tool_id() const override;
    ItemCategory category() const override { return ItemCategory::stroke; }
    bool erasable() const override { return true; }
    bool resizes_by_transform() const override { return true; }
    bool recolour(const QColor& colour) override;
    bool set_line_style(const QString& style) override;
    QGraphicsItem* clone() const override;

    const bool highlighter;
    QPainterPath path;
    QRectF bounds;
    std::optional<std::vector<StrokeSegment>> segments;
    mutable std::optional<QPainterPath> cached_shape;

  protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override { handle_hover_move(event); }
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override { handle_hover_move(event); }
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override { handle_hover_leave(event); }

  private:
    void ensure_segments();
    QRectF build_segments(int from, double offset);
};

// Solid, "dashed" or "dashed_dense", case-sensitively; anything else is solid.
void apply_line_style_to_pen(QPen& pen, const QString& style);
// The pen a line-style choice gives an outline: round caps and joins, the named dash pattern.
QPen line_styled_pen(QPen pen, const QString& style);
// Copies source elements from first on into target (at most limit commands; -1 no limit).
// Returns the index after the last element copied and the number of commands copied.
std::pair<int, int> append_path_elements(QPainterPath& target, const QPainterPath& source, int first, int limit);

} // namespace velqa
