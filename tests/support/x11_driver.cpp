/*
 * Plays the user and the other programs on the test desktop: X11Driver injects keys, buttons and
 * motion through XTest and finds or closes windows, while ProbeWindow records the presses that
 * reach a foreign client. Each object has its own connection to the server. xcb queues requests,
 * so injected input is flushed at once, and a focus query whose answer is thrown away serves as
 * the round trip that proves earlier requests were processed. Waiting goes through wait_until,
 * which keeps Qt's event loop running meanwhile.
 */
#include "tests/support/x11_driver.h"

#include "tests/support/x11_windows.h"

#include <QByteArray>

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <iterator>
#include <memory>

namespace velqa::test {

X11Driver::X11Driver()
{
    connection_ = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, and that object has to be released too.
    // The null left in connection_ is what ok() reports and what makes the destructor do nothing;
    // the other methods need a working connection.
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

X11Driver::~X11Driver()
{
    if (!connection_)
        return;
    // The lock is state of the server and would outlast this connection into later tests.
    // set_num_lock ends with a round trip, so the toggle is processed before the disconnect.
    if (num_lock_)
        set_num_lock(false);
    xcb_disconnect(connection_);
}

// Looks the keysym up in the server's current mapping on each call and takes the first key that
// carries it, or 0 when none does. Modifiers needed to reach that keysym on the key are not added:
// the caller holds them, as with chord.
std::uint8_t X11Driver::keycode(std::uint32_t keysym) const
{
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection_);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    const std::uint8_t code = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    return code;
}

void X11Driver::key(std::uint32_t keysym, bool press)
{
    xcb_test_fake_input(connection_, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode(keysym), XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
    xcb_flush(connection_);
}

void X11Driver::tap(std::uint32_t keysym)
{
    key(keysym, true);
    key(keysym, false);
}

void X11Driver::chord(std::initializer_list<std::uint32_t> modifiers, std::uint32_t keysym)
{
    for (std::uint32_t modifier : modifiers)
        key(modifier, true);
    tap(keysym);
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
        key(*it, false);
    // On return the server has processed the whole chord, though the clients that receive it may
    // still have to react.
    sync();
}

void X11Driver::button(int x_button, bool press)
{
    xcb_test_fake_input(connection_, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(x_button),
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection_);
}

void X11Driver::move_to(int x, int y)
{
    // Detail 0 makes x and y absolute positions on the root; 1 would make them relative to the
    // pointer.
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, static_cast<std::int16_t>(x),
                        static_cast<std::int16_t>(y), 0);
    xcb_flush(connection_);
}

void X11Driver::sync()
{
    // The server handles one connection's requests in order, so by the time this answer arrives
    // all earlier ones have been carried out. The answer itself is not needed.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

xcb_window_t X11Driver::input_focus()
{
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
    const xcb_window_t focus = reply != nullptr ? reply->focus : XCB_NONE;
    std::free(reply);
    return focus;
}

bool X11Driver::grab_key(std::uint32_t keysym, std::uint16_t x_modifiers)
{
    // The checked form lets the refusal be read here: the server answers with an access error when
    // another client already holds the same chord. Both modes are asynchronous, so a press of the
    // grabbed key does not freeze input.
    xcb_void_cookie_t c = xcb_grab_key_checked(connection_, 0, root_, x_modifiers, keycode(keysym), XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC);
    xcb_generic_error_t* error = xcb_request_check(connection_, c);
    std::free(error);
    return error == nullptr;
}

void X11Driver::ungrab_key(std::uint32_t keysym, std::uint16_t x_modifiers)
{
    xcb_ungrab_key(connection_, keycode(keysym), root_, x_modifiers);
    xcb_flush(connection_);
}

namespace {

// Reads the property whatever its type. The limit of 4096 counts 32-bit units, so at most 16 KiB
// come back. A missing property or a window that has gone gives empty bytes.
QByteArray property_bytes(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ANY, 0, 4096), nullptr);
    QByteArray bytes;
    if (reply)
        bytes =
            QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    std::free(reply);
    return bytes;
}

} // namespace

xcb_window_t X11Driver::window_titled(const QString& title, int limit_ms)
{
    const xcb_atom_t client_list = atom_named(connection_, "_NET_CLIENT_LIST");
    const xcb_atom_t wm_name = atom_named(connection_, "_NET_WM_NAME");
    const QByteArray wanted = title.toUtf8();
    xcb_window_t found = 0;
    const auto look = [&] {
        // The list is read anew at each look, since the window may be opened during the wait. It
        // is an array of 32-bit window ids: 12 bytes hold three windows.
        const QByteArray list = property_bytes(connection_, root_, client_list);
        const auto* windows = reinterpret_cast<const xcb_window_t*>(list.constData());
        for (int i = 0; i < int(list.size() / sizeof(xcb_window_t)) && !found; ++i)
            // Programs that set no _NET_WM_NAME (xterm) are known by their WM_NAME.
            if (property_bytes(connection_, windows[i], wm_name) == wanted ||
                property_bytes(connection_, windows[i], XCB_ATOM_WM_NAME) == wanted)
                found = windows[i];
        return found != 0;
    };
    // The result can be ignored because found carries it: it stays 0 when the time runs out.
    wait_until(look, limit_ms);
    return found;
}

bool X11Driver::close_window_titled(const QString& title, int limit_ms)
{
    const xcb_window_t found = window_titled(title, limit_ms);
    if (!found)
        return false;
    const xcb_atom_t close = atom_named(connection_, "_NET_CLOSE_WINDOW");
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = found;
    event.type = close;
    event.data.data32[0] = XCB_CURRENT_TIME;
    event.data.data32[1] = 2; // a pager or tool asks, as a user would
    // The message goes to the root with the substructure masks because that is where a window
    // manager listens; event.window says which window is meant. True therefore means that the
    // request was sent, not that the window has closed.
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
    return true;
}

void X11Driver::set_num_lock(bool on)
{
    // num_lock_ follows this driver's own toggles and is not read from the server, so the lock is
    // taken to be off when the driver is made. The key only toggles, so a repeated request must
    // not tap it again.
    if (on == num_lock_)
        return;
    tap(0xff7f); // Num_Lock toggles
    sync();
    num_lock_ = on;
}

ProbeWindow::ProbeWindow(int x, int y, int w, int h)
{
    connection_ = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    // The values must follow the order of their mask bits, override-redirect before the event
    // mask. Override-redirect keeps the window manager from framing or moving the window, so it
    // stays at the given place.
    const std::uint32_t values[] = {1, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                      values);
    xcb_map_window(connection_, window_);
    // Makes sure the window is mapped before the focus is asked for: the server refuses the focus
    // to a window that is not viewable.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    focus();
}

ProbeWindow::~ProbeWindow()
{
    xcb_destroy_window(connection_, window_);
    xcb_disconnect(connection_);
}

bool ProbeWindow::has_focus() const
{
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
    const bool ours = reply && reply->focus == window_;
    std::free(reply);
    return ours;
}

void ProbeWindow::focus()
{
    // The window manager may still hand the focus on after a window of an earlier test closed:
    // ask again until the focus is ours.
    wait_until([this] {
        // Only queued here; the query in has_focus sends it and, being answered after it, sees its
        // effect.
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
        return has_focus();
    });
}

void ProbeWindow::drain()
{
    // Events the server sent before this answer are read in along with it, so the polling below
    // finds them without blocking. Input injected over a driver's connection needs that driver's
    // sync first, as the order holds only within one connection.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
        // The top bit marks events sent by another client; masking it off leaves the plain event
        // type. Presses are appended, so the vectors keep those of earlier drains.
        switch (e->response_type & 0x7f) {
        case XCB_KEY_PRESS:
            key_presses.push_back(reinterpret_cast<xcb_key_press_event_t*>(e)->detail);
            break;
        case XCB_BUTTON_PRESS:
            button_presses.push_back(reinterpret_cast<xcb_button_press_event_t*>(e)->detail);
            break;
        default:
            break;
        }
        std::free(e);
    }
}

} // namespace velqa::test
