#pragma once
// The benchmarks' own X connection to the desktop the program under test runs on: the clipboard
// as another program reads it, the pointer moved by a hand through XTest, and the windows a
// process has on the screen with whether their first frame is there.
#include "bench/support/xcb_display.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace velqa::bench {

// The benchmark's own X connection: the clipboard's owner and answer, and the windows a process
// has on the screen.
class DesktopWatch {
    using Clock = std::chrono::steady_clock;

  public:
    DesktopWatch()
    {
        const XcbDisplay display = connect_to_display();
        connection_ = display.connection;
        root_ = display.screen->root;
        screen_width_ = display.screen->width_in_pixels;
        screen_height_ = display.screen->height_in_pixels;
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          display.screen->root_visual, 0, nullptr);
        clipboard_ = atom("CLIPBOARD");
        png_ = atom("image/png");
        utf8_ = atom("UTF8_STRING");
        plain_utf8_ = atom("text/plain;charset=utf-8");
        incr_ = atom("INCR");
        property_ = atom("VELQA_ROAD_BENCH");
        pid_ = atom("_NET_WM_PID");
        protocols_ = atom("WM_PROTOCOLS");
        delete_window_ = atom("WM_DELETE_WINDOW");
    }
    ~DesktopWatch() { xcb_disconnect(connection_); }

    // Takes the clipboard so that the next owner is the program under test; never answers.
    void take_clipboard()
    {
        xcb_set_selection_owner(connection_, window_, clipboard_, XCB_CURRENT_TIME);
        free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    // Whether another program owns the clipboard and answers a request for image/png with a PNG.
    bool clipboard_has_png() { return clipboard_answers(png_); }

    // Whether another program owns the clipboard (what a road that stops at an owner's change saw).
    bool clipboard_taken_over() { return other_owner(); }

    // What the clipboard's owner gives another program asking for UTF8_STRING (or, with
    // plain_text, text/plain;charset=utf-8), byte for byte; empty when this watch still owns it,
    // nothing answers within 2 s or the answer is refused.
    std::optional<std::string> clipboard_text(bool plain_text = false)
    {
        if (!other_owner() || !clipboard_answers(plain_text ? plain_utf8_ : utf8_))
            return std::nullopt;
        return property_bytes();
    }

    // The pointer as a hand moves it, through XTest.
    void move_to(int x, int y)
    {
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, x, y, 0);
        sync();
    }
    void button(bool down)
    {
        xcb_test_fake_input(connection_, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME,
                            XCB_WINDOW_NONE, 0, 0, 0);
        sync();
    }
    // The editor shown a moment ago takes input, a hand drags from the region's top left to its
    // bottom right and holds the button there until the selection is painted: what is left is
    // the release.
    void hold_drag_over(int left, int top, int width, int height)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        move_to(left, top);
        button(true);
        for (int step = 1; step <= 6; ++step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            move_to(left + width * step / 6, top + height * step / 6);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }

  private:
    void sync() { free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    bool other_owner()
    {
        auto* owner =
            xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr);
        const bool other = owner && owner->owner != XCB_WINDOW_NONE && owner->owner != window_;
        free(owner);
        return other;
    }

    bool clipboard_answers(xcb_atom_t target)
    {
        if (!other_owner())
            return false;
        xcb_convert_selection(connection_, window_, clipboard_, target, property_, XCB_CURRENT_TIME);
        xcb_flush(connection_);
        const Clock::time_point asked = Clock::now();
        while (Clock::now() - asked < std::chrono::seconds(2)) {
            xcb_generic_event_t* event = xcb_poll_for_event(connection_);
            if (!event) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            const bool notify = (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
            const bool answered =
                notify && reinterpret_cast<xcb_selection_notify_event_t*>(event)->property != XCB_ATOM_NONE;
            free(event);
            if (notify)
                return answered && (target != png_ || property_is_png());
        }
        return false;
    }

  public:
    // The viewable windows of the process at least 100 pixels wide (a window manager's frame
    // holds each one level down).
    std::set<xcb_window_t> windows_of(pid_t pid)
    {
        std::set<xcb_window_t> found;
        search(root_, pid, 0, found);
        return found;
    }

    // Asks a window to close, as the window manager's close button does.
    void close(xcb_window_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols_;
        message.data.data32[0] = delete_window_;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
    }

    // Asks the process's windows not among `known` (a window the road opened) to close, until
    // they are gone or 5 s have passed.
    void close_new_windows(pid_t owner, const std::set<xcb_window_t>& known)
    {
        const Clock::time_point closing = Clock::now();
        while (owner > 0 && Clock::now() - closing < std::chrono::seconds(5)) {
            const std::set<xcb_window_t> left = windows_of(owner);
            if (std::all_of(left.begin(), left.end(), [&](xcb_window_t w) { return known.count(w) > 0; }))
                return;
            for (xcb_window_t w : left)
                if (!known.count(w))
                    close(w);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    // The screen's pixels as another client sees them (the compositor's output), to tell later
    // whether a window has drawn its first frame.
    struct Screen {
        int width = 0, height = 0;
        std::string pixels; // 4 bytes a pixel, rows of width pixels
    };
    Screen screen()
    {
        Screen shot;
        shot.width = screen_width_;
        shot.height = screen_height_;
        shot.pixels = image(0, 0, screen_width_, screen_height_);
        return shot;
    }

    // Whether the window's rectangle on the screen shows something other than each of the
    // screens given (what lay there before it, what the editor showed): its first frame is on the
    // screen. A window mapped but not yet painted shows what lay beneath it, or nothing over a
    // transparent surface. Read along the rectangle's middle row and column and a row at a third.
    bool painted(xcb_window_t window, const std::vector<const Screen*>& before)
    {
        auto* geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        auto* at = xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr);
        const bool known = geometry && at;
        const int x0 = known ? std::max(0, int(at->dst_x)) : 0;
        const int y0 = known ? std::max(0, int(at->dst_y)) : 0;
        const int x1 = known ? std::min(screen_width_, int(at->dst_x) + geometry->width) : 0;
        const int y1 = known ? std::min(screen_height_, int(at->dst_y) + geometry->height) : 0;
        free(geometry);
        free(at);
        if (x1 - x0 < 8 || y1 - y0 < 8)
            return false;
        struct Band {
            int x, y, w, h;
        };
        const Band bands[] = {
            {x0, (y0 + y1) / 2, x1 - x0, 1}, {x0, y0 + (y1 - y0) / 3, x1 - x0, 1}, {(x0 + x1) / 2, y0, 1, y1 - y0}};
        std::vector<int> differing(before.size(), 0);
        int samples = 0;
        for (const Band& band : bands) {
            const std::string now = image(band.x, band.y, band.w, band.h);
            if (now.size() < std::size_t(band.w * band.h * 4))
                return false;
            for (int i = 0; i < band.w * band.h; ++i) {
                const int x = band.x + (band.h == 1 ? i : 0);
                const int y = band.y + (band.h == 1 ? 0 : i);
                ++samples;
                for (std::size_t b = 0; b < before.size(); ++b) {
                    const Screen& shot = *before[b];
                    const std::size_t offset = (std::size_t(y) * shot.width + x) * 4;
                    if (offset + 3 >= shot.pixels.size() ||
                        std::memcmp(now.data() + std::size_t(i) * 4, shot.pixels.data() + offset, 3) != 0)
                        ++differing[b];
                }
            }
        }
        // A fifth of the samples changed from every earlier screen: more than a cursor or a caret.
        return std::all_of(differing.begin(), differing.end(), [&](int d) { return d * 5 >= samples; });
    }

  private:
    std::string image(int x, int y, int w, int h)
    {
        auto* reply = xcb_get_image_reply(
            connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, x, y, w, h, ~0u), nullptr);
        std::string bytes;
        if (reply && reply->depth >= 24)
            bytes.assign(reinterpret_cast<const char*>(xcb_get_image_data(reply)), xcb_get_image_data_length(reply));
        free(reply);
        return bytes;
    }

    xcb_atom_t atom(const char* name)
    {
        auto* reply =
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        free(reply);
        return value;
    }

    // The answer left in the watch's property, deleted as it is read.
    std::string property_bytes()
    {
        auto* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 24),
            nullptr);
        std::string bytes;
        if (reply)
            bytes.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         std::size_t(xcb_get_property_value_length(reply)));
        free(reply);
        return bytes;
    }

    bool property_is_png()
    {
        auto* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, 4),
            nullptr);
        bool png = false;
        if (reply) {
            // A large answer comes in pieces (INCR): its start is the clipboard's answer.
            const auto* bytes = static_cast<const unsigned char*>(xcb_get_property_value(reply));
            png = reply->type == incr_ ||
                  (xcb_get_property_value_length(reply) >= 4 && std::memcmp(bytes, "\x89PNG", 4) == 0);
        }
        free(reply);
        return png;
    }

    void search(xcb_window_t window, pid_t pid, int depth, std::set<xcb_window_t>& found)
    {
        auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
        if (!tree)
            return;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        for (int i = 0; i < count; ++i) {
            if (window_pid(children[i]) == pid && viewable_and_wide(children[i]))
                found.insert(children[i]);
            else if (depth < 1)
                search(children[i], pid, depth + 1, found);
        }
        free(tree);
    }

    pid_t window_pid(xcb_window_t window)
    {
        auto* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, pid_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t pid = -1;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = static_cast<pid_t>(*static_cast<uint32_t*>(xcb_get_property_value(reply)));
        free(reply);
        return pid;
    }

    bool viewable_and_wide(xcb_window_t window)
    {
        auto* attributes =
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        auto* geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        const bool wide = geometry && geometry->width >= 100;
        free(geometry);
        return viewable && wide;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0, window_ = 0;
    int screen_width_ = 0, screen_height_ = 0;
    xcb_atom_t clipboard_ = 0, png_ = 0, utf8_ = 0, plain_utf8_ = 0, incr_ = 0, property_ = 0, pid_ = 0, protocols_ = 0,
               delete_window_ = 0;
};

} // namespace velqa::bench
