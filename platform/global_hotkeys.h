#pragma once
// The system's hotkey service: a chord registered here reaches the program while another
// program has the focus. Registrations and events belong to the GUI thread.

#include <QByteArray>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace velqa::platform {

enum class HotkeyResult { registered, held_by_other, invalid, unavailable };

class GlobalHotkeys {
  public:
    virtual ~GlobalHotkeys() = default;
    virtual bool is_available() const = 0;
    // Whether the low-level input hook can take a chord away from a program that holds it.
    // X11 cannot: the first grab of a chord keeps it.
    virtual bool hook_can_take_over() const = 0;
    // modifiers: MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4, MOD_WIN 8 (MOD_NOREPEAT 0x4000 ignored);
    // key: a Windows virtual-key code. Registering an id again replaces its chord.
    virtual HotkeyResult register_hotkey(int id, unsigned modifiers, unsigned virtual_key) = 0;
    virtual void unregister_hotkey(int id) = 0;
    // The id of the registered hotkey a native event of the GUI event loop reports, or nothing
    // (event type and message as a QAbstractNativeEventFilter receives them).
    virtual std::optional<int> hotkey_of_native_event(const QByteArray& event_type, void* message) = 0;
    // The virtual key of the key a key event of the GUI came from, as the key's unshifted level
    // names it: Ctrl+Shift+8 is the 8 key, not the asterisk Shift gives it on a US layout. A
    // hotkey registers the key itself, so a recorded chord must name it. The codes are the ones
    // the event carries (QKeyEvent::nativeScanCode, nativeVirtualKey); nothing when this system
    // cannot say (an event made by the program carries none). GUI thread.
    virtual std::optional<unsigned> unshifted_virtual_key(quint32 native_scan_code,
                                                          quint32 native_virtual_key) const = 0;
};

std::unique_ptr<GlobalHotkeys> make_global_hotkeys();

} // namespace velqa::platform
