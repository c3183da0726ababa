/*
 * Keeps a table from id to chord and refuses a chord that others hold or that another id already
 * has. A native event is recognised by its type string, and only then is the message pointer read
 * as a Message.
 */
#include "platform/fake/fake_global_hotkeys.h"

namespace velqa::platform {

HotkeyResult FakeGlobalHotkeys::register_hotkey(int id, unsigned modifiers, unsigned virtual_key)
{
    ++register_calls;
    ids_seen.insert(id);
    // The old chord goes first, so an id can register its own chord again; a refused call leaves
    // the id with none.
    registered.erase(id);
    // With the bit cleared, modifiers 0x4002 and 0x0002 give the same chord.
    const std::pair<unsigned, unsigned> chord{modifiers & ~0x4000u, virtual_key};
    if (held_by_others.count(chord))
        return HotkeyResult::held_by_other;
    for (const auto& [other, c] : registered) {
        if (c == chord)
            return HotkeyResult::held_by_other;
    }
    registered[id] = chord;
    return HotkeyResult::registered;
}

void FakeGlobalHotkeys::unregister_hotkey(int id)
{
    registered.erase(id);
}

std::optional<int> FakeGlobalHotkeys::hotkey_of_native_event(const QByteArray& event_type, void* message)
{
    if (event_type != kEventType || !message)
        return std::nullopt;
    return static_cast<const Message*>(message)->id;
}

std::optional<unsigned> FakeGlobalHotkeys::unshifted_virtual_key(quint32 native_scan_code, quint32) const
{
    const auto it = unshifted_keys.find(native_scan_code);
    if (it == unshifted_keys.end())
        return std::nullopt;
    return it->second;
}

} // namespace velqa::platform
