#pragma once
// A double of platform::GlobalHotkeys: chords listed in held_by_others are refused as held;
// a test fires a hotkey by handing press_message() of an id to the native event filter, and
// says which key a native scan code is in unshifted_keys.

#include "platform/global_hotkeys.h"

#include <map>
#include <set>
#include <utility>

namespace velqa::platform {

class FakeGlobalHotkeys : public GlobalHotkeys {
  public:
    static constexpr const char* kEventType = "fake_hotkey";
    struct Message {
        int id;
    };

    bool is_available() const override { return true; }
    bool hook_can_take_over() const override { return take_over; }
    HotkeyResult register_hotkey(int id, unsigned modifiers, unsigned virtual_key) override;
    void unregister_hotkey(int id) override;
    std::optional<int> hotkey_of_native_event(const QByteArray& event_type, void* message) override;
    std::optional<unsigned> unshifted_virtual_key(quint32 native_scan_code, quint32 native_virtual_key) const override;

    bool take_over = true;
    std::set<std::pair<unsigned, unsigned>> held_by_others; // (modifiers without MOD_NOREPEAT, key)
    std::map<int, std::pair<unsigned, unsigned>> registered;
    int register_calls = 0;
    std::set<int> ids_seen;
    std::map<quint32, unsigned> unshifted_keys; // native scan code -> virtual key
};

} // namespace velqa::platform
