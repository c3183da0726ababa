#pragma once
// Test-desktop helpers: XTest key and button input by keysym, and a plain X client window that
// records the presses it receives, to see what the program swallowed from other programs.

#include <xcb/xcb.h>

#include <QString>

#include "tests/support/wait_until.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace velqa::test {

class X11Driver {
  public:
    X11Driver();
    ~X11Driver();
    X11Driver(const X11Driver&) = delete;
    X11Driver& operator=(const X11Driver&) = delete;

    bool ok() const { return connection_ != nullptr; }
    void key(std::uint32_t keysym, bool press);
    void tap(std::uint32_t keysym);
    // The modifiers held in order, key tapped, the modifiers let go in reverse; synced.
    void chord(std::initializer_list<std::uint32_t> modifiers, std::uint32_t keysym);
    void button(int x_button, bool press);
    void move_to(int x, int y);
    void sync(); // the server has processed every request so far
    // The window the server sends key presses to: XTest keys reach a window only once it is this.
    xcb_window_t input_focus();

    // Another client's passive grab of a chord on the root window (modifiers: X masks).
    bool grab_key(std::uint32_t keysym, std::uint16_t x_modifiers);
    void ungrab_key(std::uint32_t keysym, std::uint16_t x_modifiers);
    void set_num_lock(bool on);
    // The managed window titled title (_NET_CLIENT_LIST, _NET_WM_NAME or WM_NAME), or 0 when none is
    // listed within limit_ms.
    xcb_window_t window_titled(const QString& title, int limit_ms = 20000);
    // Asks the window manager to close that window, as its title bar's close button does
    // (_NET_CLOSE_WINDOW); false when none is listed within limit_ms.
    bool close_window_titled(const QString& title, int limit_ms = 20000);

    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return root_; }

  private:
    std::uint8_t keycode(std::uint32_t keysym) const;

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    bool num_lock_ = false;
};

// A mapped window of its own connection at (x, y, w, h) that has the input focus and counts
// the key and button presses it receives.
class ProbeWindow {
  public:
    ProbeWindow(int x, int y, int w, int h);
    ~ProbeWindow();
    void focus(); // until the server reports the focus on this window (bounded)
    bool has_focus() const;
    void drain();
    std::vector<std::uint8_t> key_presses;    // key codes
    std::vector<std::uint8_t> button_presses; // X buttons

  private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
};

} // namespace velqa::test
