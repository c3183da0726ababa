// A read's cancel, and the watch that lets it end a statement of one connection mid-way.
#pragma once

#include <atomic>

struct VqClipboardReadCancel {
    std::atomic<bool> set{false};
};

namespace velqa::clipboard_store {

class Connection;

// While it lives, a statement of the connection ends with SQLITE_INTERRUPT soon after the cancel is
// set: a search that matches few rows walks the whole table, and whoever asked may no longer want
// it. Made with a cancel already set, it throws the cancelled failure before anything is read.
class CancelWatch {
  public:
    CancelWatch(Connection& db, const VqClipboardReadCancel* cancel);
    ~CancelWatch();
    CancelWatch(const CancelWatch&) = delete;
    CancelWatch& operator=(const CancelWatch&) = delete;

    // After a read failed: throws the cancelled failure when it failed because of the cancel.
    void throw_if_cancelled() const;

  private:
    Connection& db_;
    const VqClipboardReadCancel* cancel_;
};

} // namespace velqa::clipboard_store
