// The desktop's top-level windows from the window manager's stacking list on a private
// connection (QueryTree of the root where no window manager keeps the list).
#include "platform/window_stacking.h"

#include "platform/linux/x11/atoms.h"
#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/reply.h"
#include "platform/window_system.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <optional>
#include <string_view>

namespace velqa::platform {

namespace {

using x11::take_reply;

// A window whose type list names one of these gets tool_window set in facts(). The names are
// turned into atoms once, in the constructor, so a new entry here needs no other change.
constexpr std::string_view kToolTypes[] = {
    "_NET_WM_WINDOW_TYPE_DOCK",       "_NET_WM_WINDOW_TYPE_TOOLBAR", "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_UTILITY",    "_NET_WM_WINDOW_TYPE_SPLASH",  "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_COMBO",      "_NET_WM_WINDOW_TYPE_DND",
};

// Reads the server for one listing: candidates() gives the ids, then facts() is asked about each.
// It borrows the connection, which must outlive it.
class Collector {
  public:
    explicit Collector(xcb_connection_t* c) : c_(c)
    {
        // An atom can come back as XCB_ATOM_NONE. The property readers then return an empty result
        // without asking the server, and comparisons with such an atom are guarded where they
        // stand.
        stacking_ = x11::intern_atom(c, "_NET_CLIENT_LIST_STACKING", true);
        state_ = x11::intern_atom(c, "_NET_WM_STATE", true);
        hidden_ = x11::intern_atom(c, "_NET_WM_STATE_HIDDEN", true);
        type_ = x11::intern_atom(c, "_NET_WM_WINDOW_TYPE", true);
        desktop_ = x11::intern_atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP", true);
        extents_ = x11::intern_atom(c, "_NET_FRAME_EXTENTS", true);
        name_ = x11::intern_atom(c, "_NET_WM_NAME", true);
        utf8_ = x11::intern_atom(c, "UTF8_STRING", true);
        for (std::string_view type : kToolTypes) {
            // Leaving out XCB_ATOM_NONE keeps a zero entry in a window's type list from matching a
            // tool type.
            if (const xcb_atom_t atom = x11::intern_atom(c, type, true); atom != XCB_ATOM_NONE)
                tool_types_.push_back(atom);
        }
        // xcb caches this answer and keeps ownership of it, so it must not be freed and is not
        // wrapped like the other replies.
        const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
        has_shape_ = shape && shape->present;
    }

    // Topmost first.
    std::vector<xcb_window_t> candidates(xcb_window_t root)
    {
        // Both sources list windows bottom to top, which is why the result is reversed below. An
        // absent or unreadable property gives an empty list and so leads to the tree.
        std::vector<xcb_window_t> list = property_list(root, stacking_, XCB_ATOM_WINDOW);
        if (list.empty()) {
            auto tree = take_reply(xcb_query_tree_reply(c_, xcb_query_tree(c_, root), nullptr));
            if (tree) {
                // The children lie inside the reply's memory, so they are copied while tree still
                // holds it.
                const xcb_window_t* children = xcb_query_tree_children(tree.get());
                list.assign(children, children + xcb_query_tree_children_length(tree.get()));
            }
        }
        std::reverse(list.begin(), list.end());
        return list;
    }

    // Returns nullopt when a basic request fails, as happens when a window is destroyed after it
    // was listed. Missing properties are no failure: they leave flags false, extents zero or the
    // title empty.
    std::optional<WindowFacts> facts(xcb_window_t window, xcb_window_t root)
    {
        auto attributes =
            take_reply(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr));
        auto geometry = take_reply(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr));
        auto place =
            take_reply(xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, root, 0, 0), nullptr));
        if (!attributes || !geometry || !place)
            return std::nullopt;
        WindowFacts f;
        f.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        const std::vector<xcb_atom_t> states = property_list(window, state_, XCB_ATOM_ATOM);
        f.hidden = std::find(states.begin(), states.end(), hidden_) != states.end() && hidden_ != XCB_ATOM_NONE;
        // A window may list several types, so the flags add up over the loop: a utility type
        // followed by a normal one still gives a tool window.
        for (xcb_atom_t type : property_list(window, type_, XCB_ATOM_ATOM)) {
            f.desktop = f.desktop || (type == desktop_ && desktop_ != XCB_ATOM_NONE);
            f.tool_window =
                f.tool_window || std::find(tool_types_.begin(), tool_types_.end(), type) != tool_types_.end();
        }
        f.title = title(window);
        f.click_through = click_through(window);
        // The order is left, right, top, bottom. A client at 100,130 of 800x600 with extents 2, 2,
        // 30, 2 gives a frame from 98,100 to 902,732. Without exactly four values the client's own
        // rectangle is used.
        const std::vector<std::uint32_t> e = property_list(window, extents_, XCB_ATOM_CARDINAL);
        const int left = e.size() == 4 ? int(e[0]) : 0;
        const int right = e.size() == 4 ? int(e[1]) : 0;
        const int top = e.size() == 4 ? int(e[2]) : 0;
        const int bottom = e.size() == 4 ? int(e[3]) : 0;
        f.frame = {window,
                   place->dst_x - left,
                   place->dst_y - top,
                   place->dst_x + geometry->width + right,
                   place->dst_y + geometry->height + bottom,
                   f.title};
        return f;
    }

  private:
    // T must be 32 bits wide, because the bytes are read in place as T. The request's limit counts
    // four-byte units, so at most 4096 items are returned and longer lists are cut.
    template <class T = std::uint32_t>
    std::vector<T> property_list(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
    {
        if (property == XCB_ATOM_NONE)
            return {};
        auto reply =
            take_reply(xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, property, type, 0, 4096), nullptr));
        // An absent property has format 0 and ends here too.
        if (!reply || reply->format != 32)
            return {};
        const auto* values = static_cast<const T*>(xcb_get_property_value(reply.get()));
        // The length is in bytes: 12 bytes make three items.
        return std::vector<T>(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }

    QString text_property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
    {
        // Without this check a type of zero would mean "any type" to the server.
        if (property == XCB_ATOM_NONE || type == XCB_ATOM_NONE)
            return {};
        // The limit of 1024 units is 4096 bytes of text; the rest of a longer title is dropped.
        auto reply =
            take_reply(xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, property, type, 0, 1024), nullptr));
        if (!reply || reply->format != 8)
            return {};
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
        return QString::fromUtf8(bytes, xcb_get_property_value_length(reply.get()));
    }

    QString title(xcb_window_t window)
    {
        // An empty or absent UTF-8 title falls back to the older WM_NAME.
        const QString modern = text_property(window, name_, utf8_);
        return modern.isEmpty() ? text_property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING) : modern;
    }

    // An empty input shape lets every click through.
    bool click_through(xcb_window_t window)
    {
        // xcb shuts the connection down when a request uses an extension the server lacks, so this
        // must come first.
        if (!has_shape_)
            return false;
        auto reply = take_reply(
            xcb_shape_get_rectangles_reply(c_, xcb_shape_get_rectangles(c_, window, XCB_SHAPE_SK_INPUT), nullptr));
        // A window that never set an input shape reports its default region, not an empty list. A
        // failed request counts as not click-through.
        return reply && xcb_shape_get_rectangles_rectangles_length(reply.get()) == 0;
    }

    xcb_connection_t* c_;
    xcb_atom_t stacking_ = XCB_ATOM_NONE;
    xcb_atom_t state_ = XCB_ATOM_NONE;
    xcb_atom_t hidden_ = XCB_ATOM_NONE;
    xcb_atom_t type_ = XCB_ATOM_NONE;
    xcb_atom_t desktop_ = XCB_ATOM_NONE;
    xcb_atom_t extents_ = XCB_ATOM_NONE;
    xcb_atom_t name_ = XCB_ATOM_NONE;
    xcb_atom_t utf8_ = XCB_ATOM_NONE;
    std::vector<xcb_atom_t> tool_types_;
    bool has_shape_ = false;
};

} // namespace

// The result is topmost first. The flag behind ok, which may be null, tells a failed connection
// from a desktop with no selectable windows; both return an empty list.
std::vector<TopLevelWindow> list_top_level_windows(bool* ok)
{
    x11::Connection connection;
    if (ok)
        *ok = connection.ok();
    if (!connection.ok())
        return {};
    Collector collector(connection.get());
    std::vector<TopLevelWindow> windows;
    for (const xcb_window_t window : collector.candidates(connection.root())) {
        // The program's own capture windows are never a candidate.
        if (is_excluded_from_capture(window))
            continue;
        const std::optional<WindowFacts> facts = collector.facts(window, connection.root());
        // A window that vanished during the listing is skipped and does not end the listing.
        if (facts && is_selectable_window(*facts))
            windows.push_back(facts->frame);
    }
    return windows;
}

} // namespace velqa::platform
