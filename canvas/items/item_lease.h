#pragma once
// Liveness tokens for annotation items. Commands, tools and panels hold an item through a shared
// lease without owning it while it is in a scene; the lease learns when the item is destroyed
// and deletes an item that is alive but in no scene once its last holder lets go.

#include <memory>

class QGraphicsItem;

namespace velqa {

struct ItemLease;

struct ItemLifetime {
    QGraphicsItem* item = nullptr;  // null once the item is destroyed
    std::weak_ptr<ItemLease> lease; // the lease shared by all current holders
};

struct ItemLease {
    explicit ItemLease(std::shared_ptr<ItemLifetime> record) : lifetime(std::move(record)) {}
    ~ItemLease();
    ItemLease(const ItemLease&) = delete;
    ItemLease& operator=(const ItemLease&) = delete;

    // The item while it lives, else null; holders read it each time they use it.
    QGraphicsItem* get() const { return lifetime ? lifetime->item : nullptr; }

    std::shared_ptr<ItemLifetime> lifetime;
};

class TrackedItem {
  public:
    explicit TrackedItem(QGraphicsItem* item);
    virtual ~TrackedItem();
    TrackedItem(const TrackedItem&) = delete;
    TrackedItem& operator=(const TrackedItem&) = delete;

    std::shared_ptr<ItemLifetime> lifetime;
};

// The one lease that all holders of this item share; empty for null.
std::shared_ptr<ItemLease> make_item_lease(TrackedItem* item);
// The lease of a graphics item that is a TrackedItem; empty for any other item.
std::shared_ptr<ItemLease> lease_for_graphics_item(QGraphicsItem* item);

// The item a lease yields, cast to T (null when gone or of another class).
template <typename T> T* leased(const std::shared_ptr<ItemLease>& lease)
{
    return lease ? dynamic_cast<T*>(lease->get()) : nullptr;
}

} // namespace velqa
