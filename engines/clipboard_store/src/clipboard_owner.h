// The one owner of the CLIPBOARD selection for the whole process. X11 keeps no clipboard data:
// its owner must serve every request, so a thread of its own with its own connection holds the
// last payload, answers TARGETS and each target (INCR for large ones), and at exit hands the
// data to a clipboard manager (SAVE_TARGETS) when one runs.
#pragma once

#include "clipboard_payload.h"

#include <memory>

namespace velqa::clipboard_store {

class ClipboardOwner {
  public:
    // Started on first use; ended (with the hand-over) when the process exits.
    static ClipboardOwner& instance();

    ~ClipboardOwner();
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;

    // Takes the clipboard for the payload; false when the display is unreachable or another
    // client kept the selection. An own write is marked so that the listener skips it.
    bool offer(const ClipboardPayload& payload, bool own_write);
    // Whether the clipboard still holds the last payload offered.
    bool owns() const;

  private:
    ClipboardOwner();
    class Thread;
    std::unique_ptr<Thread> thread_;
};

} // namespace velqa::clipboard_store
