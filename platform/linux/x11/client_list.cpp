#include "platform/linux/x11/client_list.h"

#include "platform/linux/x11/reply.h"

#include <algorithm>

namespace velqa::x11 {

std::vector<xcb_window_t> client_stacking_top_first(xcb_connection_t* connection, xcb_window_t root,
                                                    xcb_atom_t stacking)
{
    if (connection == nullptr || stacking == XCB_ATOM_NONE)
        return {};
    // 65536 words: far more windows than any desktop holds, so the list is never cut.
    const auto reply = take_reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, stacking, XCB_ATOM_WINDOW, 0, 65536), nullptr));
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_WINDOW)
        return {};
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    std::vector<xcb_window_t> order(windows, windows + count); // the manager lists bottom first
    std::reverse(order.begin(), order.end());
    return order;
}

} // namespace velqa::x11
