#include "platform/base/terminal_output.h"

#include <unistd.h>

namespace velqa::platform::base {

bool writes_to_terminal(OutputStream stream)
{
    return ::isatty(stream == OutputStream::output ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

} // namespace velqa::platform::base
