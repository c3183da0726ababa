/*
 * Tags a graphics item through its data slot and reads the tag back; null reads as untagged.
 */
#include "canvas/annotation/overlay_items.h"

#include <QGraphicsItem>

namespace velqa {

void mark_as_overlay(QGraphicsItem* item)
{
    item->setData(kOverlayItemKey, true);
}

bool is_overlay_item(const QGraphicsItem* item)
{
    return item != nullptr && item->data(kOverlayItemKey).toBool();
}

} // namespace velqa
