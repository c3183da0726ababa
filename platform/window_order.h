#pragma once
// The front-to-back order of the desktop's top-level windows and restacking one of the
// program's windows directly below another, so that windows hidden together come back in the
// order they had.
//
// Here: the window manager's _NET_CLIENT_LIST_STACKING and _NET_RESTACK_WINDOW (EWMH), on Qt's
// own connection, so that requests stay ordered with Qt's.

#include "platform/window_system.h"

#include <vector>

namespace velqa::platform {

// Managed top-level windows, topmost first; empty when the window manager does not say.
std::vector<NativeWindow> window_stacking_order();

// Asks the window manager to put window directly below sibling. 0 on success, else a kError* code.
unsigned place_window_below(NativeWindow window, NativeWindow sibling);

// Puts a window the window manager does not keep (one that bypasses it, like the full-screen
// capture editor) directly below the lowest of the given windows, or of the frames the manager
// put them in, when it stands above any of them; the manager cannot restack such a window, so
// the program does. 0 on success (also when nothing had to move), else a kError* code.
unsigned place_unmanaged_window_below(NativeWindow window, const std::vector<NativeWindow>& above);

} // namespace velqa::platform
