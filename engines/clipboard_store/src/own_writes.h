// The process-wide marks that keep the engine's own clipboard writes out of the history: the
// change counter that stands for the clipboard sequence number, the sequence number of the
// latest own write, and the owner window and timestamp that identify that write's notice.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

namespace velqa::clipboard_store {

class OwnWrites {
  public:
    static OwnWrites& instance();

    // Before the owner takes the clipboard: its window and the server time it takes it with.
    void expect(std::uint32_t window, std::uint32_t timestamp);
    // A recorded write: its notice is not the engine's own.
    void forget();
    // One clipboard change as the listener saw it; returns its sequence number.
    std::uint32_t changed(std::uint32_t owner, std::uint32_t timestamp);

    std::uint32_t sequence() const { return sequence_.load(); }
    std::uint32_t own_write_sequence() const { return own_sequence_.load(); }

  private:
    std::atomic<std::uint32_t> sequence_{0};
    std::atomic<std::uint32_t> own_sequence_{0};
    std::mutex lock_;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> expected_;
};

} // namespace velqa::clipboard_store
