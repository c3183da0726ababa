#pragma once
// Hands the capture engines (HDR capture, GIF recording) the screen grabber of the installed
// platform integration as their screen source, so that every pixel they read comes through the
// one grabber. Each read asks the integration of that moment for its grabber. Installed when the
// program starts (whatever links the capture service); calling again changes nothing. Any thread.

#include "engine_screen.h"
#include "platform/region_snapshot.h"

#include <cstdint>

namespace velqa {

void install_engine_screen_source();
// The same source as a value, for a caller that installs a source wrapping it.
VqScreenSource engine_screen_source();
// The platform's way of reading for an engine's ENGINE_SCREEN_READ_* (an unknown one reads shared).
platform::ScreenRead screen_read(std::int32_t read);

} // namespace velqa
