// The stacking order as the window manager keeps it: client windows are reparented into frames,
// so only the manager can restack them among each other.
#include "platform/window_order.h"

#include "platform/linux/x11/atoms.h"
#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/reply.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>

namespace velqa::platform {

namespace {

// Null when Qt runs on another platform, such as Wayland. The functions below then return an empty
// list or kErrorNotSupported.
xcb_connection_t* qt_xcb()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

constexpr std::uint32_t SOURCE_PAGER = 2; // a request of the user's, not of an application's whim
constexpr std::uint32_t STACK_BELOW = 1;

// The child of the root that holds window: the manager's frame, or the window itself.
xcb_window_t top_level_of(xcb_connection_t* conn, xcb_window_t window, xcb_window_t root)
{
    // Each step is a round trip to the server, and the depth limit bounds them. Starting from the
    // root itself ends with no window, because the root has no parent.
    for (int depth = 0; depth < 16 && window != XCB_WINDOW_NONE; ++depth) {
        x11::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(conn, xcb_query_tree(conn, window), nullptr));
        if (!tree)
            return XCB_WINDOW_NONE;
        if (tree->parent == root)
            return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

} // namespace

// Managed client windows, topmost first. The list is empty when there is no X11 connection, the
// manager does not publish the property, or the reply has another type.
std::vector<NativeWindow> window_stacking_order()
{
    xcb_connection_t* conn = qt_xcb();
    if (!conn)
        return {};
    const xcb_atom_t stacking = x11::intern_atom(conn, "_NET_CLIENT_LIST_STACKING", true);
    if (stacking == XCB_ATOM_NONE)
        return {};
    x11::Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        conn, xcb_get_property(conn, 0, x11::root_window(conn), stacking, XCB_ATOM_WINDOW, 0, 65536), nullptr));
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_WINDOW)
        return {};
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    // The length comes in bytes and each window id takes four: 12 bytes are three windows.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    std::vector<NativeWindow> order(windows, windows + count); // bottom to top
    std::reverse(order.begin(), order.end());
    return order;
}

// Asks the window manager to put window directly below sibling. Success means that the request was
// sent; the manager may still ignore it or act later.
unsigned place_window_below(NativeWindow window, NativeWindow sibling)
{
    xcb_connection_t* conn = qt_xcb();
    if (!conn)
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
    const xcb_atom_t restack = x11::intern_atom(conn, "_NET_RESTACK_WINDOW", false);
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window);
    event.type = restack;
    event.data.data32[0] = SOURCE_PAGER;
    event.data.data32[1] = static_cast<xcb_window_t>(sibling);
    event.data.data32[2] = STACK_BELOW;
    // Addressed to the root with the two substructure masks, because that is where a window
    // manager listens for such requests.
    xcb_send_event(conn, 0, x11::root_window(conn),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(conn);
    return kErrorSuccess;
}

// Moves a window that the manager does not keep, so the server is asked directly. The window must
// be a child of the root. It ends up beneath the lowest window of above and is never raised.
unsigned place_unmanaged_window_below(NativeWindow window, const std::vector<NativeWindow>& above)
{
    xcb_connection_t* conn = qt_xcb();
    if (!conn)
        return kErrorNotSupported;
    if (window == 0)
        return kErrorInvalidWindowHandle;
    const xcb_window_t root = x11::root_window(conn);
    x11::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(conn, xcb_query_tree(conn, root), nullptr));
    if (!tree)
        return kErrorNotSupported;
    const auto* children = xcb_query_tree_children(tree.get()); // bottom to top
    const int count = xcb_query_tree_children_length(tree.get());
    const auto position = [&](xcb_window_t w) {
        const auto* found = std::find(children, children + count, w);
        return found == children + count ? -1 : int(found - children);
    };
    // With children A, B, W, C and above holding B and C, own is 2 and lowest becomes 1. W then
    // goes right under B, giving A, W, B, C.
    const int own = position(static_cast<xcb_window_t>(window));
    if (own < 0)
        return kErrorInvalidWindowHandle;
    int lowest = count;
    for (const NativeWindow other : above) {
        // The root's children include frames, not the clients inside them, so each client is first
        // traced to its frame. Windows that are gone give -1 and are passed over, as is the window
        // itself, which cannot be its own sibling.
        const int at = position(top_level_of(conn, static_cast<xcb_window_t>(other), root));
        if (at >= 0 && at != own)
            lowest = std::min(lowest, at);
    }
    // Nothing to do when no window of above was found or the window already lies under them all.
    if (lowest == count || own < lowest)
        return kErrorSuccess;
    // The values must follow the order of the mask bits: sibling first, then stack mode.
    const std::uint32_t values[] = {children[lowest], XCB_STACK_MODE_BELOW};
    xcb_configure_window(conn, static_cast<xcb_window_t>(window),
                         XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    // Requests wait in a buffer on the client's side; without the flush the move could be delayed
    // until something else is sent.
    xcb_flush(conn);
    return kErrorSuccess;
}

} // namespace velqa::platform
