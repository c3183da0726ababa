// The system clipboard as the caller gave it (VqSystemClipboard): the listener's watch of it and
// the writer the pastes offer their payloads to. Nothing here knows the display.
#pragma once

#include "clipboard_payload.h"
#include "clipboard_store.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velqa::clipboard_store {

// Replaces the process's functions; none takes them away.
void set_system_clipboard(std::optional<VqSystemClipboard> clipboard);

// One watch, opened through the functions given when it is made. The listener's thread uses it;
// stop() may come from any thread.
class ClipboardWatcher {
  public:
    ClipboardWatcher();
    ~ClipboardWatcher();
    ClipboardWatcher(const ClipboardWatcher&) = delete;
    ClipboardWatcher& operator=(const ClipboardWatcher&) = delete;

    bool ok() const { return watch_ != nullptr; }
    // Blocks until the clipboard changed (true) or stop() was called or the watch went (false).
    bool wait_for_change();
    void stop();
    std::uint32_t sequence();
    std::uint32_t own_write_sequence();

    // Bounds every read until the next call: past the deadline a read gives up at once, so that
    // an owner dripping its data cannot hold the listener away from later changes.
    void begin_capture(std::chrono::steady_clock::duration budget);
    bool capture_expired() const;

    // The offered targets' names; empty when nobody owns the clipboard.
    std::vector<std::string> targets();
    // One target's bytes, at most limit of them; none when refused or too large, offered (when
    // given) then holding the size the owner gave for data past limit, 0 when it gave none.
    std::optional<std::vector<std::uint8_t>> read(const std::string& target, std::size_t limit,
                                                  std::uint64_t* offered = nullptr);
    // read() without the copy: the bytes as the clipboard handed them, valid until the next call.
    std::optional<std::string_view> read_view(const std::string& target, std::size_t limit,
                                              std::uint64_t* offered = nullptr);
    // Lets the clipboard free what the last read handed out.
    void release_read();
    // The executable name of the clipboard owner's process.
    std::optional<std::string> source_app();

  private:
    std::int64_t time_left_ms() const;

    VqSystemClipboard functions_{};
    VqClipboardWatch* watch_ = nullptr;
    std::chrono::steady_clock::time_point capture_deadline_ = std::chrono::steady_clock::time_point::max();
};

// The writer of the process: the given clipboard's offer; false without one.
PayloadWriter system_clipboard_writer();
// Whether the given clipboard still holds the last payload written.
bool system_clipboard_owns();
// The line end the given clipboard's programs read in text; CR LF without one that says.
std::string system_clipboard_line_end();

} // namespace velqa::clipboard_store
