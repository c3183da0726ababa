#include "platform/base/display_session.h"

#include "platform/linux/x11/connection.h"

namespace velqa::platform {

DisplayProbe probe_display()
{
    DisplayProbe probe;
    probe.name = qEnvironmentVariable("DISPLAY");
    // xcb reads $DISPLAY itself; without one there is nothing to open.
    probe.reachable = !probe.name.isEmpty() && x11::Connection().ok();
    return probe;
}

} // namespace velqa::platform
