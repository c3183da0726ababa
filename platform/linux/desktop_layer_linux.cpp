#include "platform/desktop_layer.h"

#include "platform/linux/x11/atoms.h"
#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/reply.h"
#include "platform/linux/x11_root_properties.h"
#include "platform/linux/x11_window_calls.h"

#include <QByteArray>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

namespace velqa::platform {

namespace {

using x11::Reply;

// _NET_RESTACK_WINDOW and _NET_ACTIVE_WINDOW: "source indication" 2, a pager, which window
// managers honour without focus-stealing checks.
constexpr std::uint32_t kSourcePager = 2;

class X11DesktopLayer final : public DesktopLayer {
  public:
    X11DesktopLayer() : conn_(x11::qt_connection())
    {
        if (conn_ == nullptr)
            return;
        root_ = x11::root_window(conn_);
        atoms_ = x11::AtomTable(conn_);
        restack_atom_ = x11::intern_atom(conn_, "_NET_RESTACK_WINDOW");
        compositor_atom_ = x11::intern_atom(conn_, x11::compositor_selection(screen_number()));
    }

    bool compositor_running() override { return conn_ != nullptr && x11::selection_owned(conn_, compositor_atom_); }

    NativeWindow active_window() override
    {
        if (conn_ == nullptr)
            return 0;
        const xcb_atom_t active = atoms_[x11::Atom::net_active_window];
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(conn_, xcb_get_property(conn_, 0, root_, active, XCB_ATOM_WINDOW, 0, 1), nullptr));
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
            return 0;
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    }

    unsigned activate_window(NativeWindow window) override
    {
        xcb_window_t w = 0;
        if (const unsigned error = check_window(window, &w))
            return error;
        if (override_redirect(w)) {
            xcb_set_input_focus(conn_, XCB_INPUT_FOCUS_PARENT, w, XCB_CURRENT_TIME);
        } else {
            send_root_message(w, atoms_[x11::Atom::net_active_window], {kSourcePager, XCB_CURRENT_TIME, 0});
        }
        xcb_flush(conn_);
        return kErrorSuccess;
    }

    unsigned raise_to_top(NativeWindow window) override { return restack(window, XCB_WINDOW_NONE); }

    unsigned stack_in_order(const std::vector<NativeWindow>& top_down) override
    {
        xcb_window_t above = XCB_WINDOW_NONE;
        for (const NativeWindow window : top_down) {
            if (const unsigned error = restack(window, above))
                return error;
            above = static_cast<xcb_window_t>(window);
        }
        x11::sync(conn_);
        return kErrorSuccess;
    }

    std::vector<NativeWindow> stacking_order(const std::vector<NativeWindow>& windows) override
    {
        if (conn_ == nullptr)
            return {};
        const std::vector<xcb_window_t> stack = root_children();
        std::vector<std::pair<std::size_t, NativeWindow>> ranked;
        for (const NativeWindow window : windows) {
            const xcb_window_t top = x11::top_level_of(conn_, static_cast<xcb_window_t>(window));
            if (top == XCB_WINDOW_NONE)
                continue;
            const auto at = std::find(stack.begin(), stack.end(), top);
            if (at != stack.end())
                ranked.emplace_back(std::size_t(at - stack.begin()), window);
        }
        // The root's children come bottom first.
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<NativeWindow> result;
        for (const auto& entry : ranked)
            result.push_back(entry.second);
        return result;
    }

  private:
    int screen_number() const
    {
        // DISPLAY is ":<display>.<screen>"; Qt's connection uses that screen.
        const QByteArray display = qgetenv("DISPLAY");
        const int dot = display.lastIndexOf('.');
        const int colon = display.lastIndexOf(':');
        if (dot > colon && colon >= 0)
            return std::atoi(display.constData() + dot + 1);
        return 0;
    }

    unsigned check_window(NativeWindow window, xcb_window_t* out) { return check_x11_window(conn_, window, out); }

    bool override_redirect(xcb_window_t w)
    {
        Reply<xcb_get_window_attributes_reply_t> reply(
            xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, w), nullptr));
        return reply && reply->override_redirect != 0;
    }

    std::vector<xcb_window_t> root_children()
    {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(conn_, xcb_query_tree(conn_, root_), nullptr));
        if (!tree)
            return {};
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        return {children, children + xcb_query_tree_children_length(tree.get())};
    }

    // Above every window (sibling none) or directly under sibling.
    unsigned restack(NativeWindow window, xcb_window_t sibling)
    {
        xcb_window_t w = 0;
        if (const unsigned error = check_window(window, &w))
            return error;
        if (!override_redirect(w) && restack_atom_ != XCB_ATOM_NONE) {
            // A managed window is stacked by its frame: the window manager moves it for us.
            const std::uint32_t mode = sibling == XCB_WINDOW_NONE ? XCB_STACK_MODE_ABOVE : XCB_STACK_MODE_BELOW;
            send_root_message(w, restack_atom_, {kSourcePager, sibling, mode});
            xcb_flush(conn_);
            return kErrorSuccess;
        }
        if (sibling == XCB_WINDOW_NONE) {
            const std::uint32_t values[] = {XCB_STACK_MODE_ABOVE};
            return request_result(xcb_configure_window_checked(conn_, w, XCB_CONFIG_WINDOW_STACK_MODE, values));
        }
        const xcb_window_t top = x11::top_level_of(conn_, sibling);
        if (top == XCB_WINDOW_NONE)
            return kErrorInvalidWindowHandle;
        const std::uint32_t values[] = {top, XCB_STACK_MODE_BELOW};
        return request_result(
            xcb_configure_window_checked(conn_, w, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values));
    }

    void send_root_message(xcb_window_t w, xcb_atom_t type, std::initializer_list<std::uint32_t> data)
    {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = w;
        event.type = type;
        int i = 0;
        for (const std::uint32_t value : data)
            event.data.data32[i++] = value;
        xcb_send_event(conn_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }

    unsigned request_result(xcb_void_cookie_t cookie) { return x11_request_result(conn_, cookie); }

    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    x11::AtomTable atoms_{nullptr};
    xcb_atom_t restack_atom_ = XCB_ATOM_NONE;
    xcb_atom_t compositor_atom_ = XCB_ATOM_NONE;
};

} // namespace

std::unique_ptr<DesktopLayer> make_desktop_layer()
{
    return std::make_unique<X11DesktopLayer>();
}

} // namespace velqa::platform
