#include "platform/base/system_handle.h"

#include <unistd.h>

namespace velqa::platform::base {

SystemHandle& SystemHandle::operator=(SystemHandle&& other) noexcept
{
    if (this != &other) {
        reset();
        value_ = other.value_;
        other.value_ = -1;
    }
    return *this;
}

void SystemHandle::reset()
{
    if (value_ >= 0)
        ::close(value_);
    value_ = -1;
}

} // namespace velqa::platform::base
