// The process-wide marks that tell this process's own clipboard writes from everyone else's:
// the change counter that stands for the clipboard sequence number, the sequence number of the
// latest own write, and the owner window and timestamp that identify that write's notice.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

namespace velqa::platform {

class ClipboardOwnWrites {
  public:
    static ClipboardOwnWrites& instance();

    // Before the owner takes the clipboard: its window and the server time it takes it with.
    void expect(std::uint32_t window, std::uint32_t timestamp);
    // A write that is not marked own: its notice counts like any other program's.
    void forget();
    // One clipboard change as a watch saw it; returns its sequence number.
    std::uint32_t changed(std::uint32_t owner, std::uint32_t timestamp);

    std::uint32_t sequence() const { return sequence_.load(); }
    std::uint32_t own_write_sequence() const { return own_sequence_.load(); }

  private:
    std::atomic<std::uint32_t> sequence_{0};
    std::atomic<std::uint32_t> own_sequence_{0};
    std::mutex lock_;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> expected_;
};

} // namespace velqa::platform
