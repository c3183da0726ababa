#pragma once
// The owner of what XCB hands back with malloc: replies, errors, events and key-code lists.

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace velqa::x11 {

struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};

template <class T> using Reply = std::unique_ptr<T, FreeReply>;

template <class T> Reply<T> take_reply(T* raw)
{
    return Reply<T>(raw);
}

// The error of a checked request, or null when the server carried it out (one round trip).
inline Reply<xcb_generic_error_t> check_request(xcb_connection_t* connection, xcb_void_cookie_t cookie)
{
    return take_reply(xcb_request_check(connection, cookie));
}

} // namespace velqa::x11
