/*
 * Opens and closes an X connection, and offers helpers for the window tree, for events and for
 * extension checks that work on any XCB connection. The event helpers all read from the
 * connection's single queue and free what they take, so an event one of them skips is lost to
 * every other reader. wait_for_event is wait_until_event with a test on the type, followed by
 * drain_events.
 */
#include "platform/linux/x11/connection.h"

#include "platform/linux/x11/reply.h"

#include <xcb/damage.h>
#include <xcb/shm.h>

#include <poll.h>

namespace velqa::x11 {

Connection::Connection()
{
    // xcb_connect returns an object even on failure, never null, and that object must be
    // disconnected too. So the pointer is kept in either case and the destructor needs no test;
    // screen_ staying null is what makes ok() false.
    connection_ = xcb_connect(nullptr, &screen_number_);
    if (xcb_connection_has_error(connection_))
        return;
    screen_ = screen_of(connection_, screen_number_);
}

Connection::~Connection()
{
    xcb_disconnect(connection_);
}

bool Connection::ok() const
{
    return screen_ != nullptr && !xcb_connection_has_error(connection_);
}

// Steps through the screens in the setup data; a number past the last one runs the iterator out
// and gives null. The screen belongs to the connection and must not be used after disconnecting.
xcb_screen_t* screen_of(xcb_connection_t* connection, int screen_number)
{
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen_number && it.rem; ++i)
        xcb_screen_next(&it);
    return it.rem ? it.data : nullptr;
}

xcb_window_t root_window(xcb_connection_t* connection)
{
    const xcb_screen_t* screen = screen_of(connection, 0);
    if (!screen)
        return XCB_WINDOW_NONE;
    return screen->root;
}

// Climbs one parent per round trip. For a client inside a frame under the root, the first pass
// moves to the frame and the second finds the root as its parent and returns the frame. The root
// itself has no parent and is returned as it is. The limit of 32 steps bounds the climb.
xcb_window_t top_level_of(xcb_connection_t* connection, xcb_window_t window)
{
    for (int depth = 0; window != XCB_WINDOW_NONE && depth < 32; ++depth) {
        auto tree = take_reply(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        if (!tree)
            return XCB_WINDOW_NONE;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

void sync(xcb_connection_t* connection)
{
    // The focus is of no interest: the server handles a connection's requests in order, so this
    // reply proves that the earlier ones are done.
    take_reply(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

bool drain_events(xcb_connection_t* connection, std::uint8_t response_type)
{
    bool seen = false;
    // The top bit of the type marks events sent by another client with SendEvent; masking with
    // 0x7F lets those match as well. The loop goes on after a match, since the queue must end up
    // empty.
    while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection)})
        seen = seen || (response_type != 0 && (event->response_type & 0x7F) == response_type);
    return seen;
}

bool wait_for_event(xcb_connection_t* connection, std::uint8_t response_type, std::chrono::milliseconds timeout)
{
    const bool seen = wait_until_event(connection, timeout, [response_type](const xcb_generic_event_t& event) {
        return (event.response_type & 0x7F) == response_type;
    });
    if (seen)
        drain_events(connection, 0); // the rest of the burst tells nothing more
    return seen;
}

bool wait_until_event(xcb_connection_t* connection, std::chrono::milliseconds timeout,
                      const std::function<bool(const xcb_generic_event_t&)>& done)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + timeout;
    for (;;) {
        // The queue is emptied before poll, because events XCB has already read no longer make the
        // socket readable and poll would sleep through them. Events behind the accepted one stay
        // queued.
        while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
            if (done(*event))
                return true;
        }
        if (xcb_connection_has_error(connection))
            return false;
        // Recomputed on each pass, so a stream of unwanted events cannot stretch the wait past the
        // deadline. With a timeout of 0, events that are already there are still looked at once.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        if (left.count() <= 0)
            return false;
        pollfd pfd{xcb_get_file_descriptor(connection), POLLIN, 0};
        if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0)
            return false;
    }
}

bool shm_available(xcb_connection_t* connection)
{
    return take_reply(xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr)) != nullptr;
}

std::uint8_t damage_notify_event(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_damage_id);
    if (!extension || !extension->present)
        return 0;
    const auto version = take_reply(xcb_damage_query_version_reply(
        connection, xcb_damage_query_version(connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
    // The server assigns each extension its first event number when it starts, so the sum has to
    // be worked out at run time. The version exchange comes first because the DAMAGE protocol
    // expects it before other requests.
    return version ? static_cast<std::uint8_t>(extension->first_event + XCB_DAMAGE_NOTIFY) : 0;
}

} // namespace velqa::x11
