// The answer an owner of a selection sends a reader: its data is in property, or none (0) was
// given. Plain xcb, so that a copying program of the tests' own can send it too.
#pragma once

#include <xcb/xcb.h>

namespace velqa::test {

inline void send_selection_notify(xcb_connection_t* connection, const xcb_selection_request_event_t& request,
                                  xcb_atom_t property)
{
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
}

} // namespace velqa::test
