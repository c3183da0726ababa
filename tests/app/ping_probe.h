#pragma once
// How long a program's GUI thread takes to answer, seen from outside as the window manager sees
// it: a _NET_WM_PING sent to one of its windows, timed until its answer reaches the root window.
// The program answers from its event loop, so a stop of that loop is the answer's delay. On a
// connection of its own, so that the driver's events are not taken.
#include "tests/support/x11_windows.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <QElapsedTimer>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace velqa::test {

// The program's shown window titled title, else the first it shows; 0 when it shows none.
inline xcb_window_t window_to_ping(xcb_connection_t* connection, std::int64_t pid, const QString& title)
{
    const std::vector<ShownWindow> shown = shown_windows_of(connection, pid);
    for (const ShownWindow& window : shown)
        if (window.title == title)
            return window.id;
    return shown.empty() ? 0 : shown.front().id;
}

class PingProbe {
  public:
    PingProbe()
    {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_)) {
            xcb_disconnect(connection_);
            connection_ = nullptr;
            return;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        root_ = screen->root;
        // The answers go to the root window for its structure's listeners (Qt sends them so) and
        // its substructure's (as window managers expect them).
        const std::uint32_t root_mask[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, root_mask);
        // A window of the probe's own, whose property changes give the server's time for each ping.
        clock_window_ = xcb_generate_id(connection_);
        const std::uint32_t clock_mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, clock_window_, root_, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, clock_mask);
        protocols_ = atom("WM_PROTOCOLS");
        ping_ = atom("_NET_WM_PING");
        xcb_flush(connection_);
    }
    ~PingProbe()
    {
        if (connection_)
            xcb_disconnect(connection_);
    }
    PingProbe(const PingProbe&) = delete;
    PingProbe& operator=(const PingProbe&) = delete;

    bool ok() const { return connection_ != nullptr && protocols_ != 0 && ping_ != 0; }

    // Milliseconds from the ping's send to the window's answer; none when it did not come within
    // limit_ms.
    std::optional<double> answer_ms(xcb_window_t window, int limit_ms)
    {
        const std::optional<xcb_timestamp_t> stamp = server_time(limit_ms);
        if (!stamp)
            return std::nullopt;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = protocols_;
        event.data.data32[0] = ping_;
        event.data.data32[1] = *stamp;
        event.data.data32[2] = window;
        QElapsedTimer since;
        since.start();
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(connection_);
        const bool answered = wait_event(limit_ms, [&](const xcb_generic_event_t* e) {
            if ((e->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
                return false;
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(e);
            return message->window == root_ && message->data.data32[0] == ping_ && message->data.data32[1] == *stamp &&
                   message->data.data32[2] == window;
        });
        if (!answered)
            return std::nullopt;
        return double(since.nsecsElapsed()) / 1e6;
    }

  private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : 0;
        std::free(reply);
        return found;
    }

    // A timestamp of the server's, each one later than the last: the program may take a ping's
    // time as the latest it heard.
    std::optional<xcb_timestamp_t> server_time(int limit_ms)
    {
        xcb_change_property(connection_, XCB_PROP_MODE_APPEND, clock_window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        xcb_flush(connection_);
        xcb_timestamp_t stamp = 0;
        const bool heard = wait_event(limit_ms, [&](const xcb_generic_event_t* e) {
            if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            if (notify->window != clock_window_)
                return false;
            stamp = notify->time;
            return true;
        });
        return heard ? std::optional<xcb_timestamp_t>(stamp) : std::nullopt;
    }

    // Reads events until one that wanted() takes arrives (true) or limit_ms passed (false).
    template <typename Wanted> bool wait_event(int limit_ms, Wanted&& wanted)
    {
        QElapsedTimer since;
        since.start();
        while (true) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
                const bool found = wanted(e);
                std::free(e);
                if (found)
                    return true;
            }
            const qint64 left = limit_ms - since.elapsed();
            if (left <= 0 || xcb_connection_has_error(connection_))
                return false;
            pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&descriptor, 1, int(left));
        }
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_window_t clock_window_ = 0;
    xcb_atom_t protocols_ = 0;
    xcb_atom_t ping_ = 0;
};

} // namespace velqa::test
