// What the engine puts on the clipboard: formats in the order they are offered, and the writer
// that offers them (the system clipboard the caller gave, or a double in tests).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace velqa::clipboard_store {

struct ClipboardWriteEntry {
    std::uint32_t format_id = 0;
    std::vector<std::uint8_t> bytes;
};

using ClipboardPayload = std::vector<ClipboardWriteEntry>;

// True when every entry was set. An own write is marked so that the listener skips it; a write
// that is not own comes back as a history item like any other copy.
using PayloadWriter = std::function<bool(const ClipboardPayload& payload, bool own_write)>;

} // namespace velqa::clipboard_store
