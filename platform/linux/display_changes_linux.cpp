// RandR notifications on Qt's connection, which selects them on the root window for its screens.
#include "platform/linux/x11_display.h"

#include "platform/linux/x11_root_properties.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

namespace velqa::platform {

namespace {

// The RandR event base of Qt's connection; 0 when the server has no RandR.
std::uint8_t randr_event_base()
{
    static const std::uint8_t base = [] {
        xcb_connection_t* connection = x11::qt_connection();
        if (!connection)
            return std::uint8_t{0};
        const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
        return randr && randr->present ? randr->first_event : std::uint8_t{0};
    }();
    return base;
}

} // namespace

bool x11_is_display_change_event(const QByteArray& event_type, void* message)
{
    if (event_type != "xcb_generic_event_t" || !message)
        return false;
    const std::uint8_t base = randr_event_base();
    if (base == 0)
        return false;
    const std::uint8_t type = static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7f;
    return type == base + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == base + XCB_RANDR_NOTIFY;
}

} // namespace velqa::platform
