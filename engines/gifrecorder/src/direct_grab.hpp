// The plain screen grab of a recording: the region of the root window as the screen shows it.
#pragma once

#include "platform/linux/x11/root_grab.h"

namespace velqa::gif_engine {

using DirectGrab = x11::RootGrab;

} // namespace velqa::gif_engine
