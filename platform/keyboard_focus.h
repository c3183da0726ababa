#pragma once
// Which window has the keyboard, and giving it back: a capture window that takes the keyboard
// returns it to the window that had it when it closes. GUI thread.

#include <cstdint>

namespace velqa::platform {

using FocusWindow = std::uint64_t;

// 0 when no window has the keyboard or it cannot be told.
FocusWindow keyboard_focus_window();
// Does nothing for 0 or a window that is gone.
void give_keyboard_focus(FocusWindow window);

} // namespace velqa::platform
