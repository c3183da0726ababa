// Wheel steps through XTest and window activation through the window manager, on a private
// connection of this service.
#include "platform/scroll_input.h"

#include "platform/linux/x11/atoms.h"
#include "platform/linux/x11/client_list.h"
#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/reply.h"
#include "platform/window_system.h"

#include <QRect>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace velqa::platform {

namespace {

using x11::take_reply;

constexpr int kNotch = 120;

class X11ScrollInput final : public ScrollInput {
  public:
    X11ScrollInput() : atoms_(conn_.ok() ? conn_.get() : nullptr)
    {
        if (!conn_.ok())
            return;
        auto ext = xcb_get_extension_data(conn_.get(), &xcb_test_id);
        has_xtest_ = ext != nullptr && ext->present;
    }

    bool is_available() const override { return conn_.ok() && has_xtest_; }

    bool send_wheel(int delta, bool horizontal) override
    {
        if (!is_available() || delta == 0)
            return false;
        // Buttons 4/5 scroll up/down, 6/7 left/right; one press and release a notch.
        const std::uint8_t button = horizontal ? (delta > 0 ? 7 : 6) : (delta > 0 ? 4 : 5);
        const int notches = std::max(1, std::abs(delta) / kNotch);
        for (int k = 0; k < notches; ++k) {
            xcb_test_fake_input(conn_.get(), XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(conn_.get(), XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        // A round trip: the server has queued the events before the caller grabs the result.
        std::free(xcb_get_input_focus_reply(conn_.get(), xcb_get_input_focus(conn_.get()), nullptr));
        return true;
    }

    void focus_window_at(QPoint point) override
    {
        if (!conn_.ok())
            return;
        const std::optional<xcb_window_t> window = window_at(point);
        if (!window)
            return;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = *window;
        event.type = atoms_[x11::Atom::net_active_window];
        event.data.data32[0] = 2; // asked for by a pager-like tool, not by the window itself
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(conn_.get(), 0, conn_.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(conn_.get());
    }

    // The X server routes wheel buttons to the window under the pointer.
    bool wheel_needs_focus() override { return false; }

  private:
    bool contains(xcb_window_t window, QPoint point)
    {
        auto attributes = take_reply(
            xcb_get_window_attributes_reply(conn_.get(), xcb_get_window_attributes(conn_.get(), window), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            return false;
        auto geometry = take_reply(xcb_get_geometry_reply(conn_.get(), xcb_get_geometry(conn_.get(), window), nullptr));
        auto place = take_reply(xcb_translate_coordinates_reply(
            conn_.get(), xcb_translate_coordinates(conn_.get(), window, conn_.root(), 0, 0), nullptr));
        if (!geometry || !place)
            return false;
        return QRect(place->dst_x, place->dst_y, geometry->width, geometry->height).contains(point);
    }

    std::optional<xcb_window_t> window_at(QPoint point)
    {
        for (const xcb_window_t window :
             x11::client_stacking_top_first(conn_.get(), conn_.root(), atoms_[x11::Atom::net_client_list_stacking])) {
            if (is_excluded_from_capture(window))
                continue;
            if (contains(window, point))
                return window;
        }
        return std::nullopt;
    }

    x11::Connection conn_;
    x11::AtomTable atoms_;
    bool has_xtest_ = false;
};

} // namespace

std::unique_ptr<ScrollInput> make_scroll_input()
{
    return std::make_unique<X11ScrollInput>();
}

} // namespace velqa::platform
