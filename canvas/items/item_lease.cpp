#include "canvas/items/item_lease.h"

#include <QGraphicsItem>

namespace velqa {

ItemLease::~ItemLease()
{
    QGraphicsItem* item = lifetime ? lifetime->item : nullptr;
    // An item in a scene belongs to the scene; only an orphan is ours to free.
    if (item && !item->scene())
        delete item;
    lifetime.reset();
}

TrackedItem::TrackedItem(QGraphicsItem* item) : lifetime(std::make_shared<ItemLifetime>())
{
    lifetime->item = item;
}

TrackedItem::~TrackedItem()
{
    // Runs before the graphics-item base goes, so no holder reaches a half-destroyed item.
    lifetime->item = nullptr;
    lifetime.reset();
}

std::shared_ptr<ItemLease> make_item_lease(TrackedItem* item)
{
    if (!item)
        return {};
    const std::shared_ptr<ItemLifetime> record = item->lifetime;
    if (std::shared_ptr<ItemLease> shared = record->lease.lock())
        return shared;
    auto lease = std::make_shared<ItemLease>(record);
    record->lease = lease;
    return lease;
}

std::shared_ptr<ItemLease> lease_for_graphics_item(QGraphicsItem* item)
{
    return make_item_lease(dynamic_cast<TrackedItem*>(item));
}

} // namespace velqa
