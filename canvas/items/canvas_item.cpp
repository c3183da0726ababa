#include "canvas/items/canvas_item.h"

#include <QGraphicsItem>

namespace velqa {

// Scenes also hold Qt's own items (frames, curtains, labels); the cast to the interface is the
// one place that tells them apart.
CanvasItem* canvas_item(QGraphicsItem* item)
{
    return dynamic_cast<CanvasItem*>(item);
}

const CanvasItem* canvas_item(const QGraphicsItem* item)
{
    return dynamic_cast<const CanvasItem*>(item);
}

} // namespace velqa
