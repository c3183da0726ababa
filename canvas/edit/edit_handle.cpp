/*
 * Sorts handle kinds into the groups that editing and painting ask about, where an empty handle
 * belongs to none, and resolves item references through a shared lifetime record where the item
 * has one.
 */
#include "canvas/edit/edit_handle.h"

#include <QGraphicsItem>

namespace velqa {

bool is_number_step(const std::optional<EditHandle>& handle)
{
    return handle && (handle->kind == NumberIncrement || handle->kind == NumberDecrement);
}

bool is_delete_button(const std::optional<EditHandle>& handle)
{
    return handle && (handle->kind == DeleteRenumber || handle->kind == Delete);
}

bool is_pointer_button(const std::optional<EditHandle>& handle)
{
    return handle && (handle->kind == PointerToggle || handle->kind == LabelEdit);
}

bool is_arrow_handle(int kind)
{
    return kind == ArrowStart || kind == ArrowEnd || kind == ArrowControl || kind == ArrowBend;
}

bool is_button_handle(int kind)
{
    switch (kind) {
    case Rotate:
    case NumberIncrement:
    case NumberDecrement:
    case DeleteRenumber:
    case Delete:
    case PointerToggle:
    case LabelEdit:
        return true;
    default:
        return false;
    }
}

TrackedItemRef& TrackedItemRef::operator=(QGraphicsItem* item)
{
    raw_ = item;
    auto* tracked = dynamic_cast<TrackedItem*>(item);
    // Without a lifetime record get() falls back to the raw pointer, which does not notice
    // destruction. Assigning null clears both members.
    lifetime_ = tracked ? tracked->lifetime : nullptr;
    return *this;
}

QGraphicsItem* TrackedItemRef::get() const
{
    return lifetime_ ? lifetime_->item : raw_;
}

} // namespace velqa
