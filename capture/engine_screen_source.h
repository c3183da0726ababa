#pragma once
// Hands the capture engines (HDR capture, GIF recording) the screen grabber of the installed
// platform integration as their screen source, so that every pixel they read comes through the
// one grabber. Each read asks the integration of that moment for its grabber. Installed when the
// program starts (whatever links the capture service); calling again changes nothing. Any thread.

#include "engine_screen.h"

namespace velqa {

void install_engine_screen_source();
// The same source as a value, for a caller that installs a source wrapping it.
VqScreenSource engine_screen_source();

} // namespace velqa
