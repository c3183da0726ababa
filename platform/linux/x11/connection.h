#pragma once
// A private XCB connection to the display of $DISPLAY, with its default screen. For code that
// must not share Qt's connection: worker threads, shared-memory reads, the engines.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>

namespace velqa::x11 {

class Connection {
  public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // False when the display could not be reached or the connection broke since.
    bool ok() const;
    xcb_connection_t* get() const { return connection_; }
    xcb_screen_t* screen() const { return screen_; }
    xcb_window_t root() const { return screen_ ? screen_->root : xcb_window_t{XCB_WINDOW_NONE}; }
    std::uint8_t root_depth() const { return screen_ ? screen_->root_depth : 0; }
    int screen_number() const { return screen_number_; }

  private:
    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    int screen_number_ = 0;
};

// The screen of that number on any connection (Qt's too); null when there is none.
xcb_screen_t* screen_of(xcb_connection_t* connection, int screen_number);
// The root window of the first screen of any connection.
xcb_window_t root_window(xcb_connection_t* connection);
// The child of the root that holds window: the window itself, or the frame a window manager
// reparented it into; XCB_WINDOW_NONE when the tree cannot be read.
xcb_window_t top_level_of(xcb_connection_t* connection, xcb_window_t window);

// Sends what is queued and waits until the server has handled it (one round trip).
void sync(xcb_connection_t* connection);

// Reads and frees every queued event; true when one of them had this response type (0: none).
bool drain_events(xcb_connection_t* connection, std::uint8_t response_type);
// Waits up to timeout for an event of this response type, discarding the others on the way.
bool wait_for_event(xcb_connection_t* connection, std::uint8_t response_type, std::chrono::milliseconds timeout);
// Hands each event, queued or arriving, to done until it answers true (then true) or the
// timeout passes (false). The events are freed after the call.
bool wait_until_event(xcb_connection_t* connection, std::chrono::milliseconds timeout,
                      const std::function<bool(const xcb_generic_event_t&)>& done);

// Whether the server offers MIT-SHM.
bool shm_available(xcb_connection_t* connection);
// The response type of DamageNotify on this connection; 0 without the DAMAGE extension.
std::uint8_t damage_notify_event(xcb_connection_t* connection);

} // namespace velqa::x11
