/*
 * Fills in the rectangle parts of the shared shape drag and adds a corner radius read at press.
 */
#include "canvas/tools/rect_tool.h"

#include "canvas/items/rect_item.h"

namespace velqa {

void RectTool::read_settings(const QVariantMap& values)
{
    ShapeDragTool::read_settings(values);
    corner_radius = values.value("corner_radius").toDouble();
}

QGraphicsItem* RectTool::create_item(QPointF at, const QPen& pen)
{
    return new RectItem(QRectF(at, QSizeF(0, 0)), pen, corner_radius);
}

void RectTool::set_item_rect(const QRectF& rect)
{
    // The cast relies on item coming from create_item, which makes a RectItem.
    static_cast<RectItem*>(item)->set_rect(rect);
}

QRectF RectTool::item_rect() const
{
    return static_cast<RectItem*>(item)->rect();
}

} // namespace velqa
