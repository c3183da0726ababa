#include "platform/clipboard_manager.h"

#include "platform/linux/x11/atoms.h"
#include "platform/linux/x11_root_properties.h"

namespace velqa::platform {

bool clipboard_manager_running()
{
    xcb_connection_t* connection = x11::qt_connection();
    if (!connection)
        return false;
    return x11::selection_owned(connection, x11::intern_atom(connection, "CLIPBOARD_MANAGER", true));
}

} // namespace velqa::platform
