#pragma once
// The drag that rectangles and ellipses share: press, drag out the (optionally squared) shape,
// commit on release or discard it when smaller than 10 by 10.

#include "canvas/tools/tool.h"

class QGraphicsItem;
class QPen;

namespace velqa {

class ShapeDragTool : public Tool {
  public:
    explicit ShapeDragTool(QString line_style) : line_style(std::move(line_style)) {}

    bool on_press(QPointF scene_pos, Qt::MouseButton button, ToolContext& ctx) override;
    void on_move(QPointF scene_pos, ToolContext& ctx) override;
    void on_release(QPointF scene_pos, ToolContext& ctx) override;
    void deactivate(ToolContext& ctx) override;

    bool drawing = false;
    QPointF start;
    QGraphicsItem* item = nullptr;
    QString line_style;

  protected:
    virtual QString log_tag() const = 0;
    virtual void read_settings(const QVariantMap& values);
    virtual QGraphicsItem* create_item(QPointF at, const QPen& pen) = 0;
    virtual void set_item_rect(const QRectF& rect) = 0;
    virtual QRectF item_rect() const = 0;
};

} // namespace velqa
