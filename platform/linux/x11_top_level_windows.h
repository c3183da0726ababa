#pragma once
// The window service's list of the desktop's selectable top-level windows, read on a private
// connection so that any thread may ask.

#include "platform/window_system.h"

#include <vector>

namespace velqa::platform {

std::vector<TopLevelWindow> x11_top_level_windows(bool* ok);

} // namespace velqa::platform
