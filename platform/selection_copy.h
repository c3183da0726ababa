#pragma once
// Copying the selection of the application in front: the copy keystrokes sent to it, and the
// facts that show whether the clipboard then holds its copy (the change count, the owner's
// process). The caller decides what to trust.
//
// Threads: one thread at a time; no call waits on the clipboard's owner.

#include <cstdint>
#include <memory>
#include <optional>

namespace velqa::platform {

class SelectionCopy {
  public:
    virtual ~SelectionCopy() = default;

    // The clipboard's changes counted so far, the notices waiting included; it only grows.
    virtual std::uint32_t clipboard_changes() = 0;
    // Whether some key is still held. A hotkey's own keyboard grab lasts while its keys are
    // down, and keys sent meanwhile would come back to this process, not reach the application.
    virtual bool keys_held() = 0;
    // Ctrl+Insert to the window with the keyboard focus; false when nothing could be sent.
    virtual bool send_copy_keys() = 0;
    // The process of the clipboard's owner; none when nobody owns it or it cannot be told.
    virtual std::optional<std::int64_t> clipboard_owner_process() = 0;
};

// The backend CMake chose.
std::unique_ptr<SelectionCopy> make_selection_copy();

} // namespace velqa::platform
