/*
 * Answers questions about window order and focus and changes both, by two routes. Windows under a
 * window manager are activated and restacked through client messages sent to the root, while
 * override-redirect windows, which the manager ignores, are focused or configured directly.
 * restack() makes that choice for raise_to_top() and stack_in_order(). Success on the message
 * route means that the request was sent, not that the manager obeyed. Queries wait for a server
 * reply and answer with zero or an empty list when it fails.
 */
#include "platform/linux/x11_desktop_stacking.h"

#include "platform/linux/x11/client_list.h"
#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/reply.h"
#include "platform/linux/x11_window_calls.h"

#include <QByteArray>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace velqa::platform {

namespace {

using x11::Reply;
using x11::take_reply;

// _NET_RESTACK_WINDOW and _NET_ACTIVE_WINDOW: "source indication" 2, a pager: a request of the
// user's, which window managers honour without focus-stealing checks.
constexpr std::uint32_t kSourcePager = 2;

int screen_number()
{
    // DISPLAY is ":<display>.<screen>"; Qt's connection uses that screen, and the compositor's
    // selection name carries it.
    const QByteArray display = qgetenv("DISPLAY");
    // ":0.1" gives 1 and ":0" gives 0. In "a.b:0" the dot belongs to the host part, before the
    // colon, so it is not taken for a screen separator.
    const int dot = display.lastIndexOf('.');
    const int colon = display.lastIndexOf(':');
    if (dot > colon && colon >= 0)
        return std::atoi(display.constData() + dot + 1);
    return 0;
}

} // namespace

X11DesktopStacking::X11DesktopStacking(xcb_connection_t* connection, const x11::AtomTable& atoms)
    : conn_(connection), atoms_(atoms)
{
    // Without a connection root_ and compositor_atom_ stay at none.
    if (conn_ == nullptr)
        return;
    root_ = x11::root_window(conn_);
    compositor_atom_ = x11::intern_atom(conn_, x11::compositor_selection(screen_number()));
}

bool X11DesktopStacking::compositor_running()
{
    return conn_ != nullptr && x11::selection_owned(conn_, compositor_atom_);
}

NativeWindow X11DesktopStacking::active_window()
{
    if (conn_ == nullptr)
        return 0;
    const xcb_atom_t active = atoms_[x11::Atom::net_active_window];
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(conn_, xcb_get_property(conn_, 0, root_, active, XCB_ATOM_WINDOW, 0, 1), nullptr));
    // A property of another type comes back with its real format but no value, so the length is
    // tested as well as the format before the value is read.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

unsigned X11DesktopStacking::activate_window(NativeWindow window)
{
    xcb_window_t w = 0;
    if (const unsigned error = check_window(window, &w))
        return error;
    // The window manager does not handle override-redirect windows, so a message about one would
    // have no effect and the focus is set here instead.
    if (override_redirect(w)) {
        xcb_set_input_focus(conn_, XCB_INPUT_FOCUS_PARENT, w, XCB_CURRENT_TIME);
    } else {
        send_root_message(w, atoms_[x11::Atom::net_active_window], {kSourcePager, XCB_CURRENT_TIME, 0});
    }
    xcb_flush(conn_);
    return kErrorSuccess;
}

NativeWindow X11DesktopStacking::keyboard_focus_window()
{
    if (conn_ == nullptr)
        return 0;
    const auto focus = take_reply(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
    // None and PointerRoot are special answers of the protocol, not windows that could be handed
    // to a caller.
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return 0;
    return focus->focus;
}

void X11DesktopStacking::give_keyboard_focus(NativeWindow window)
{
    if (conn_ == nullptr || window == 0)
        return;
    const auto attributes = take_reply(xcb_get_window_attributes_reply(
        conn_, xcb_get_window_attributes(conn_, static_cast<xcb_window_t>(window)), nullptr));
    // The server answers SetInputFocus with a Match error when the window is not viewable, so an
    // unmapped window, or one with an unmapped ancestor, is left alone.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return;
    xcb_set_input_focus(conn_, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window), XCB_CURRENT_TIME);
    xcb_flush(conn_);
}

unsigned X11DesktopStacking::raise_to_top(NativeWindow window)
{
    return restack(window, XCB_WINDOW_NONE);
}

unsigned X11DesktopStacking::stack_in_order(const std::vector<NativeWindow>& top_down)
{
    // For {A, B, C}, A goes to the top, B under A and C under B. The first failure ends the loop,
    // and windows already moved stay where they are.
    xcb_window_t above = XCB_WINDOW_NONE;
    for (const NativeWindow window : top_down) {
        if (const unsigned error = restack(window, above))
            return error;
        above = static_cast<xcb_window_t>(window);
    }
    x11::sync(conn_);
    return kErrorSuccess;
}

std::vector<NativeWindow> X11DesktopStacking::stacking_order(const std::vector<NativeWindow>& windows)
{
    if (conn_ == nullptr)
        return {};
    const std::vector<xcb_window_t> stack = root_children();
    // Pairs of the position in the root's stack and the window as the caller named it, since the
    // stack holds top-level windows (frames) and not the clients inside them.
    std::vector<std::pair<std::size_t, NativeWindow>> ranked;
    for (const NativeWindow window : windows) {
        const xcb_window_t top = x11::top_level_of(conn_, static_cast<xcb_window_t>(window));
        // Windows without a top level, or whose top level has left the stack, are dropped, so the
        // result can be shorter than the input.
        if (top == XCB_WINDOW_NONE)
            continue;
        const auto at = std::find(stack.begin(), stack.end(), top);
        if (at != stack.end())
            ranked.emplace_back(std::size_t(at - stack.begin()), window);
    }
    // The root's children come bottom first.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // With the stack {10, 20, 30}, top levels 20 and 30 rank 1 and 2 and come out as 30, 20.
    // Windows that share a top level keep the caller's order because the sort is stable.
    std::vector<NativeWindow> result;
    for (const auto& entry : ranked)
        result.push_back(entry.second);
    return result;
}

std::vector<NativeWindow> X11DesktopStacking::window_stacking_order()
{
    const std::vector<xcb_window_t> windows =
        x11::client_stacking_top_first(conn_, root_, atoms_[x11::Atom::net_client_list_stacking]);
    return {windows.begin(), windows.end()};
}

unsigned X11DesktopStacking::place_window_below(NativeWindow window, NativeWindow sibling)
{
    if (conn_ == nullptr)
        return kErrorNotSupported;
    if (window == 0 || sibling == 0)
        return kErrorInvalidWindowHandle;
    // Only windows the manager keeps can be restacked among each other; a request that names
    // another sibling (an override-redirect window) is refused here: a window manager may not
    // survive it.
    const std::vector<NativeWindow> managed = window_stacking_order();
    const auto is_managed = [&managed](NativeWindow w) {
        return std::find(managed.begin(), managed.end(), w) != managed.end();
    };
    if (!is_managed(window) || !is_managed(sibling))
        return kErrorInvalidWindowHandle;
    send_root_message(static_cast<xcb_window_t>(window), atoms_[x11::Atom::net_restack_window],
                      {kSourcePager, static_cast<xcb_window_t>(sibling), XCB_STACK_MODE_BELOW});
    xcb_flush(conn_);
    return kErrorSuccess;
}

// Moves a direct child of the root under the lowest of the given windows, and only ever downwards.
// The position comes from one snapshot of the root's children.
unsigned X11DesktopStacking::place_unmanaged_window_below(NativeWindow window, const std::vector<NativeWindow>& above)
{
    if (conn_ == nullptr)
        return kErrorNotSupported;
    if (window == 0)
        return kErrorInvalidWindowHandle;
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(conn_, xcb_query_tree(conn_, root_), nullptr));
    if (!tree)
        return kErrorNotSupported;
    const auto* children = xcb_query_tree_children(tree.get()); // bottom to top
    const int count = xcb_query_tree_children_length(tree.get());
    // Index in the bottom-to-top list, or -1 for a window that is not a child of the root.
    const auto position = [&](xcb_window_t w) {
        const auto* found = std::find(children, children + count, w);
        return found == children + count ? -1 : int(found - children);
    };
    const int own = position(static_cast<xcb_window_t>(window));
    if (own < 0)
        return kErrorInvalidWindowHandle;
    // count stands for "none found", as valid positions end at count - 1.
    int lowest = count;
    for (const NativeWindow other : above) {
        // The others may be clients inside frames, so their top levels are compared:
        // ConfigureWindow accepts only a sibling with the same parent.
        const int at = position(x11::top_level_of(conn_, static_cast<xcb_window_t>(other)));
        if (at >= 0 && at != own)
            lowest = std::min(lowest, at);
    }
    // For children {A, B, W, C} and above {B, C}, own is 2 and lowest is 1, so W moves directly
    // under B. Were W at 0 it would already be beneath both, and no request is sent.
    if (lowest == count || own < lowest)
        return kErrorSuccess;
    // The values must follow the order of the mask bits, sibling before stack mode.
    const std::uint32_t values[] = {children[lowest], XCB_STACK_MODE_BELOW};
    xcb_configure_window(conn_, static_cast<xcb_window_t>(window),
                         XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    xcb_flush(conn_);
    return kErrorSuccess;
}

unsigned X11DesktopStacking::check_window(NativeWindow window, xcb_window_t* out)
{
    return check_x11_window(conn_, window, out);
}

bool X11DesktopStacking::override_redirect(xcb_window_t w)
{
    Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, w), nullptr));
    // A window whose attributes cannot be read counts as managed.
    return reply && reply->override_redirect != 0;
}

std::vector<xcb_window_t> X11DesktopStacking::root_children()
{
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(conn_, xcb_query_tree(conn_, root_), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

// Above every window (sibling none) or directly under sibling.
unsigned X11DesktopStacking::restack(NativeWindow window, xcb_window_t sibling)
{
    xcb_window_t w = 0;
    if (const unsigned error = check_window(window, &w))
        return error;
    const xcb_atom_t restack_atom = atoms_[x11::Atom::net_restack_window];
    // Without the atom no message can be sent, so even a managed window then takes the
    // ConfigureWindow route below.
    if (!override_redirect(w) && restack_atom != XCB_ATOM_NONE) {
        // A managed window is stacked by its frame: the window manager moves it for us.
        const std::uint32_t mode = sibling == XCB_WINDOW_NONE ? XCB_STACK_MODE_ABOVE : XCB_STACK_MODE_BELOW;
        send_root_message(w, restack_atom, {kSourcePager, sibling, mode});
        xcb_flush(conn_);
        return kErrorSuccess;
    }
    if (sibling == XCB_WINDOW_NONE) {
        const std::uint32_t values[] = {XCB_STACK_MODE_ABOVE};
        return x11_request_result(conn_, xcb_configure_window_checked(conn_, w, XCB_CONFIG_WINDOW_STACK_MODE, values));
    }
    // The sibling may sit inside a frame, while the request needs a window that shares a parent
    // with w.
    const xcb_window_t top = x11::top_level_of(conn_, sibling);
    if (top == XCB_WINDOW_NONE)
        return kErrorInvalidWindowHandle;
    const std::uint32_t values[] = {top, XCB_STACK_MODE_BELOW};
    return x11_request_result(conn_, xcb_configure_window_checked(
                                         conn_, w, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values));
}

// Queues a message about w to the root without flushing; the callers flush. Data words that are
// not given stay zero, and the event has room for five.
void X11DesktopStacking::send_root_message(xcb_window_t w, xcb_atom_t type, std::initializer_list<std::uint32_t> data)
{
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = w;
    event.type = type;
    int i = 0;
    for (const std::uint32_t value : data)
        event.data.data32[i++] = value;
    // A window manager selects SubstructureRedirect on the root, so this mask is what brings the
    // message to it.
    xcb_send_event(conn_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

} // namespace velqa::platform
