// The one owner of the CLIPBOARD selection for the whole process, and of PRIMARY when asked. X11 keeps no clipboard
// data: its owner must serve every request, so a thread of its own with its own connection holds the last targets,
// answers TARGETS, each target (INCR for large ones) and several in one (MULTIPLE), and at exit hands the data to a
// clipboard manager (SAVE_TARGETS) when one runs.
#pragma once

#include "platform/clipboard.h"

#include <memory>
#include <vector>

namespace velqa::platform {

class LinuxClipboardOwner {
  public:
    // Started on first use; ended (with the hand-over) when the process exits.
    static LinuxClipboardOwner& instance();

    ~LinuxClipboardOwner();
    LinuxClipboardOwner(const LinuxClipboardOwner&) = delete;
    LinuxClipboardOwner& operator=(const LinuxClipboardOwner&) = delete;

    // Takes the clipboard for the targets; false when the display is unreachable or another
    // client kept the selection. An own write is marked so that watches count it as one.
    bool offer(std::vector<ClipboardTarget> targets, bool own_write);
    // Whether the clipboard still holds the last targets offered.
    bool owns() const;
    // Takes PRIMARY for the targets, served alongside the clipboard until another client takes
    // it; false as offer. Not counted as a clipboard write and not handed over at exit.
    bool offer_primary(std::vector<ClipboardTarget> targets);
    // Offers the targets when there are any, then hands what the clipboard holds to the running
    // clipboard manager and waits for its answer (three seconds at most). The hand-over at exit
    // is then left out once the manager took the copy, unless a later offer replaced it.
    ManagerHandOver hand_to_manager(std::vector<ClipboardTarget> targets);
    // Blocks until another client has taken the clipboard or the display went away.
    void wait_until_lost();

  private:
    LinuxClipboardOwner();
    class Thread;
    std::unique_ptr<Thread> thread_;
};

} // namespace velqa::platform
