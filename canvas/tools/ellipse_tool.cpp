#include "canvas/tools/ellipse_tool.h"

#include "canvas/items/ellipse_item.h"

namespace velqa {

QGraphicsItem* EllipseTool::create_item(QPointF at, const QPen& pen)
{
    return new EllipseItem(QRectF(at, QSizeF(0, 0)), pen);
}

void EllipseTool::set_item_rect(const QRectF& rect)
{
    static_cast<EllipseItem*>(item)->set_rect(rect);
}

QRectF EllipseTool::item_rect() const
{
    return static_cast<EllipseItem*>(item)->rect();
}

} // namespace velqa
