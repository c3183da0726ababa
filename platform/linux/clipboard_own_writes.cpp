#include "platform/linux/clipboard_own_writes.h"

namespace velqa::platform {

ClipboardOwnWrites& ClipboardOwnWrites::instance()
{
    static ClipboardOwnWrites marks;
    return marks;
}

void ClipboardOwnWrites::expect(std::uint32_t window, std::uint32_t timestamp)
{
    std::lock_guard guard(lock_);
    expected_ = std::pair{window, timestamp};
}

void ClipboardOwnWrites::forget()
{
    std::lock_guard guard(lock_);
    expected_.reset();
}

std::uint32_t ClipboardOwnWrites::changed(std::uint32_t owner, std::uint32_t timestamp)
{
    const std::uint32_t number = sequence_.fetch_add(1) + 1;
    std::lock_guard guard(lock_);
    if (expected_ && expected_->first == owner && expected_->second == timestamp) {
        own_sequence_.store(number);
    }
    return number;
}

} // namespace velqa::platform
