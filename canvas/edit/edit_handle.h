#pragma once
// One editing handle of a selected item, the fixed numbering of handle kinds, and a reference
// to an item that reads null once the item is destroyed.

#include "canvas/items/item_lease.h"

#include <QCursor>
#include <QPointF>

#include <memory>
#include <optional>

class QGraphicsItem;

namespace velqa {

enum HandleKind : int {
    ResizeTopLeft = 0,
    ResizeTopRight = 1,
    ResizeBottomRight = 2,
    ResizeBottomLeft = 3,
    ResizeTop = 4,
    ResizeRight = 5,
    ResizeBottom = 6,
    ResizeLeft = 7,
    Rotate = 8,
    ArrowStart = 9,
    ArrowEnd = 10,
    ArrowControl = 11,
    CornerRadius = 12,
    NumberIncrement = 13,
    NumberDecrement = 14,
    DeleteRenumber = 15,
    Delete = 16,
    TextScale = 17,
    ArrowBend = 18,
    PointerToggle = 19,
    LabelEdit = 20,
    PointerTip = 21,
};

struct EditHandle {
    int id = 0;
    int kind = ResizeTopLeft;
    QPointF pos; // centre, scene coordinates
    QCursor cursor;
    int size = 10; // screen pixels
    int hit_margin = 8;
    QPointF offset; // screen pixels added after mapping pos to the viewport
};

bool is_number_step(const std::optional<EditHandle>& handle);
bool is_delete_button(const std::optional<EditHandle>& handle);
bool is_pointer_button(const std::optional<EditHandle>& handle);
bool is_arrow_handle(int kind);
// The small round buttons (rotate, number steps, delete, pointer and label), painted as buttons.
bool is_button_handle(int kind);

// Never owns the item; tracked items read null as soon as they are destroyed.
class TrackedItemRef {
  public:
    TrackedItemRef() = default;
    explicit TrackedItemRef(QGraphicsItem* item) { *this = item; }
    TrackedItemRef& operator=(QGraphicsItem* item);
    QGraphicsItem* get() const;
    explicit operator bool() const { return get() != nullptr; }
    void reset() { *this = nullptr; }

  private:
    QGraphicsItem* raw_ = nullptr;
    std::shared_ptr<ItemLifetime> lifetime_;
};

} // namespace velqa
