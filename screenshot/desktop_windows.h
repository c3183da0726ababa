#pragma once
// The desktop's selectable top-level windows, topmost first, as the canvas view's smart
// selection lists them: the snapshot taken when smart selection is switched on for a session.

#include "canvas/top_level_window_list.h"

#include <vector>

namespace velqa {

// Empty, with one error line, when the window system cannot be asked.
std::vector<WindowEntry> desktop_windows();

} // namespace velqa
