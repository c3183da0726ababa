#pragma once
// The program speaks Windows virtual-key codes everywhere; X11 backends translate keysyms to
// them through this one table.

#include <cstdint>
#include <optional>

namespace velqa::platform {

// The keysym an X11 keyboard reports (column 0 of the key map) for a virtual key, or nothing
// when the key has no X11 counterpart.
std::optional<std::uint32_t> keysym_of_virtual_key(unsigned virtual_key);

// The virtual key of a keysym (letters of either case, digits, function, named, modifier and
// keypad keys), or nothing.
std::optional<unsigned> virtual_key_of_keysym(std::uint32_t keysym);

} // namespace velqa::platform
