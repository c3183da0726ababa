// The listener's own view of the clipboard: a private connection that hears every change of
// CLIPBOARD (XFixes selection notify, never PRIMARY), counts changes as the sequence number,
// reads targets (INCR included) and finds the owner's program. An eventfd ends its waiting.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velqa::clipboard_store {

class ClipboardWatcher {
  public:
    ClipboardWatcher();
    ~ClipboardWatcher();
    ClipboardWatcher(const ClipboardWatcher&) = delete;
    ClipboardWatcher& operator=(const ClipboardWatcher&) = delete;

    bool ok() const;
    // Blocks until the clipboard changed (true) or stop() was called or the display went (false).
    bool wait_for_change();
    // Wakes wait_for_change from any thread; later waits return at once.
    void stop();
    // Handles the notices that arrived meanwhile and gives the sequence number.
    std::uint32_t sequence();

    // Bounds every read until the next call: past the deadline a read gives up at once, so that
    // an owner dripping its data cannot hold the listener away from later changes.
    void begin_capture(std::chrono::steady_clock::duration budget);
    bool capture_expired() const;

    // The offered targets' names; empty when nobody owns the clipboard.
    std::vector<std::string> targets();
    // One target's bytes, at most limit of them; none when refused or too large.
    std::optional<std::vector<std::uint8_t>> read(const std::string& target, std::size_t limit);
    // The executable name of the clipboard owner's process.
    std::optional<std::string> source_app();

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace velqa::clipboard_store
