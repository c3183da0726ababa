#pragma once
// Copying the selection of the application in front. Where the system keeps every program's
// selection itself (X11's PRIMARY), it is read straight with the window that holds it, and no
// keys are sent; elsewhere the copy keystrokes go to the application, and the clipboard facts
// (the change count, the owner's process) show whether it then holds its copy. The caller
// decides what to trust.
//
// Threads: one thread at a time, except read_selection, which any thread may run (each read
// has its own connection); only read_selection waits on the selection's owner, within its
// time-out.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace velqa::platform {

// The selected text as the system keeps it.
struct SelectedText {
    std::string utf8;
    // The top-level window of the program that holds the selection; 0 when none can be told.
    std::uint64_t window = 0;
    // Marked as a password manager's (x-kde-passwordManagerHint "secret").
    bool secret = false;
};

class SelectionCopy {
  public:
    virtual ~SelectionCopy() = default;

    // Whether read_selection answers here; where it does, copy keys are never sent.
    virtual bool keeps_selection() const = 0;
    // The selection now; none when nobody holds one, it is not text, or its owner did not answer
    // within the time-out.
    virtual std::optional<SelectedText> read_selection(std::chrono::milliseconds timeout) = 0;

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
