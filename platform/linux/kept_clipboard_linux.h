// Hands the clipboard to a server process of the program's own that outlives this one.
#pragma once

#include "platform/clipboard.h"

#include <chrono>
#include <optional>
#include <vector>

namespace velqa::platform {

// The server's pid once it owns the clipboard with the targets; nothing when it could not. A server
// start_clipboard_keeper got ready is given the targets; failing that, one is started for them.
std::optional<std::uint32_t> keep_clipboard_after_exit(const std::vector<ClipboardTarget>& targets);
// Starts a server that waits for its targets, until it says it is ready for them (true) or the
// limit has passed (false, the server stopped); true at once while one waits already.
bool start_clipboard_keeper(std::chrono::milliseconds limit);

} // namespace velqa::platform
