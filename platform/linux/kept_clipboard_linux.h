// Hands the clipboard to a server process of the program's own that outlives this one.
#pragma once

#include "platform/clipboard.h"

#include <optional>
#include <vector>

namespace velqa::platform {

// The server's pid once it owns the clipboard with the targets; nothing when it could not.
std::optional<std::uint32_t> keep_clipboard_after_exit(const std::vector<ClipboardTarget>& targets);

} // namespace velqa::platform
