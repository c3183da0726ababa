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

} // namespace velqa::platform
