/*
 * Tags a graphics item as an overlay through a data key; untagged and null items read false.
 */
#include "annotation/overlay_items.h"

#include "canvas/overlay_item_key.h"

#include <QGraphicsItem>

namespace velqa {

void mark_as_overlay(QGraphicsItem* item)
{
    item->setData(overlay_item_key, true);
}

bool is_overlay_item(const QGraphicsItem* item)
{
    return item != nullptr && item->data(overlay_item_key).toBool();
}

} // namespace velqa
