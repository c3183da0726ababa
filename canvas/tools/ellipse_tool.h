/*
 * Supplies the ellipse side of a drag run by ShapeDragTool: the base handles press, move, release
 * and the size check, and calls the overrides here to create the item and to set and read its
 * rectangle.
 */
#pragma once
// Ellipses, circles while Shift is held.

#include "canvas/tools/shape_drag_tool.h"

namespace velqa {

class EllipseTool : public ShapeDragTool {
  public:
    explicit EllipseTool(QString line_style = QStringLiteral("solid")) : ShapeDragTool(std::move(line_style)) {}
    QString name() const override { return QStringLiteral("ellipse"); }
    ItemCategory edits_category() const override { return ItemCategory::box; }
    bool auto_select_is_a_setting() const override { return true; }

  protected:
    QString log_tag() const override { return QStringLiteral("EllipseTool"); }
    QGraphicsItem* create_item(QPointF at, const QPen& pen) override;
    void set_item_rect(const QRectF& rect) override;
    QRectF item_rect() const override;
};

} // namespace velqa
