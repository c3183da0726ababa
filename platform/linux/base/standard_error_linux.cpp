#include "platform/base/standard_error.h"

#include <unistd.h>

namespace velqa::platform::base {

void write_standard_error(std::string_view text)
{
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

} // namespace velqa::platform::base
