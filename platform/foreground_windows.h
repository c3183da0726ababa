#pragma once
// The other programs' windows a paste is handed to: which one is in front, what kind of window
// it is, bringing it to the front and pressing keys in it. Windows are named by their native
// handle (0: none).
//
// Here: the foreground from _NET_ACTIVE_WINDOW; minimised by _NET_WM_STATE_HIDDEN; a window that
// refuses activation by its WM_HINTS input field or a dock or desktop type; the class from
// WM_CLASS; the process from _NET_WM_PID; activation by the _NET_ACTIVE_WINDOW message; held
// keys from XQueryKeymap; keys by XTest. All on a private connection of this service. A terminal
// (told by WM_CLASS) pastes with Shift+Insert, which types what PRIMARY holds: it types Ctrl+V as
// a character.
// GUI thread.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace velqa::platform {

// The keys that paste, as Windows virtual-key codes: the modifier held around the key. Keys that
// paste the user's selection rather than the clipboard (a terminal's) take text alone, and the
// selection must hold what is meant before they are pressed.
struct PasteChord {
    unsigned modifier = 0;
    unsigned key = 0;
    bool pastes_selection = false;
    bool operator==(const PasteChord&) const = default;
};

class ForegroundWindows {
  public:
    virtual ~ForegroundWindows() = default;
    virtual bool is_available() const = 0;
    virtual std::uint64_t foreground() = 0;
    // A window that exists and is shown (a minimised window counts as shown).
    virtual bool is_live(std::uint64_t window) = 0;
    virtual bool refuses_activation(std::uint64_t window) = 0;
    // Empty when it cannot be read.
    virtual QString class_name(std::uint64_t window) = 0;
    virtual std::optional<std::int64_t> process_id(std::uint64_t window) = 0;
    virtual bool is_minimised(std::uint64_t window) = 0;
    virtual void restore(std::uint64_t window) = 0;
    // Raises the window and asks for the foreground; false when the request could not be made.
    virtual bool activate(std::uint64_t window) = 0;
    // virtual_key: a Windows virtual-key code.
    virtual bool key_is_down(unsigned virtual_key) = 0;
    virtual void send_key(unsigned virtual_key, bool down) = 0;
    // The keys that paste into window.
    virtual PasteChord paste_chord(std::uint64_t window) = 0;
};

std::unique_ptr<ForegroundWindows> make_foreground_windows();

} // namespace velqa::platform
