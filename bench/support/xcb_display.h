#pragma once
// The benchmarks' own connection to the X server of $DISPLAY, with the screen it names.
#include <xcb/xcb.h>

namespace velqa::bench {

struct XcbDisplay {
    xcb_connection_t* connection;
    xcb_screen_t* screen;
    int screen_number;
};

inline XcbDisplay connect_to_display()
{
    int screen_number = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen_number);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen_number; ++i)
        xcb_screen_next(&it);
    return {connection, it.data, screen_number};
}

} // namespace velqa::bench
