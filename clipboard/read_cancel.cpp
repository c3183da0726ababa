/*
 * Pairs the store's own cancel object with an atomic flag, so one set() reaches both.
 */
#include "clipboard/read_cancel.h"

#include "clipboard_store.h"

#include <new>

namespace velqa::clipboard {

ReadCancel::ReadCancel() : handle_(pyclipboard_read_cancel_new())
{
    // Thrown before the object exists, so the destructor never sees null.
    if (!handle_)
        throw std::bad_alloc();
}

ReadCancel::~ReadCancel()
{
    pyclipboard_read_cancel_free(handle_);
}

void ReadCancel::set()
{
    set_.store(true, std::memory_order_relaxed);
    pyclipboard_read_cancel_set(handle_);
}

} // namespace velqa::clipboard
