/*
 * Describes the rectangle variant of ShapeDragTool, which runs the drag and calls these overrides
 * to read settings, create the item and set or read its rectangle.
 */
#pragma once
// Rectangles, framed, dashed or with rounded corners; squared while Shift is held.

#include "canvas/tools/shape_drag_tool.h"

namespace velqa {

class RectTool : public ShapeDragTool {
  public:
    explicit RectTool(QString line_style = QStringLiteral("solid")) : ShapeDragTool(std::move(line_style)) {}
    QString name() const override { return QStringLiteral("rect"); }
    ItemCategory edits_category() const override { return ItemCategory::box; }
    bool auto_select_is_a_setting() const override { return true; }

    // Refreshed from the settings on a left press; without a settings record the previous value
    // stays.
    double corner_radius = 0;

  protected:
    QString log_tag() const override { return QStringLiteral("RectTool"); }
    void read_settings(const QVariantMap& values) override;
    QGraphicsItem* create_item(QPointF at, const QPen& pen) override;
    void set_item_rect(const QRectF& rect) override;
    QRectF item_rect() const override;
};

} // namespace velqa
