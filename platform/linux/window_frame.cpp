#include "platform/window_frame.h"

#include "platform/linux/x11/atoms.h"
#include "platform/linux/x11_root_properties.h"

#include <cstdlib>
#include <cstring>

namespace velqa::platform {

bool translucent_windows_supported()
{
    xcb_connection_t* connection = x11::qt_connection();
    if (!connection)
        return false;
    // The default screen number is what Qt opened the display with; the selection name
    // carries it, so read it from the display name rather than assuming screen 0.
    int screen = 0;
    if (const char* display = std::getenv("DISPLAY"))
        if (const char* dot = std::strrchr(display, '.'))
            screen = std::atoi(dot + 1);
    return x11::selection_owned(connection, x11::intern_atom(connection, x11::compositor_selection(screen), true));
}

} // namespace velqa::platform
