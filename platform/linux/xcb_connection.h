#pragma once
// A private XCB connection of one backend, with the root window of its default screen, and the
// owner of XCB replies. For backends that must not share Qt's connection (worker threads, SHM).

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace velqa::platform::linux_x11 {

template <class T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <class T> XcbReply<T> take_reply(T* raw)
{
    return {raw, &std::free};
}

class XcbConnection {
  public:
    XcbConnection()
    {
        conn_ = xcb_connect(nullptr, &screen_number_);
        if (xcb_connection_has_error(conn_)) {
            return;
        }
        auto it = xcb_setup_roots_iterator(xcb_get_setup(conn_));
        for (int i = 0; i < screen_number_ && it.rem; ++i) {
            xcb_screen_next(&it);
        }
        screen_ = it.data;
    }
    ~XcbConnection() { xcb_disconnect(conn_); }
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    bool ok() const { return screen_ && !xcb_connection_has_error(conn_); }
    xcb_connection_t* get() const { return conn_; }
    xcb_window_t root() const { return screen_ ? screen_->root : 0; }
    std::uint8_t root_depth() const { return screen_ ? screen_->root_depth : 0; }
    int screen_number() const { return screen_number_; }

  private:
    xcb_connection_t* conn_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    int screen_number_ = 0;
};

} // namespace velqa::platform::linux_x11
