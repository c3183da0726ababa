#pragma once
// A cancel for a read of the store that may walk the whole history: a search that matches few
// rows reads every row before its page is full. The window sets it once it no longer wants the
// page (the search text changed, the window went), and the read ends wherever it is: waiting for
// the store or walking its rows. Set from the GUI thread, read on the worker that reads.

#include <atomic>
#include <memory>

struct VqClipboardReadCancel;

namespace velqa::clipboard {

class ReadCancel {
  public:
    ReadCancel();
    ~ReadCancel();
    ReadCancel(const ReadCancel&) = delete;
    ReadCancel& operator=(const ReadCancel&) = delete;

    void set();
    bool is_set() const { return set_.load(std::memory_order_relaxed); }
    // For the store's calls; never null.
    const VqClipboardReadCancel* handle() const { return handle_; }

  private:
    VqClipboardReadCancel* handle_;
    std::atomic<bool> set_{false};
};

} // namespace velqa::clipboard
