// The desktop's top-level windows from the window manager's stacking list on a private
// connection (QueryTree of the root where no window manager keeps the list).
#include "platform/linux/x11_top_level_windows.h"

#include "platform/linux/x11/atoms.h"
#include "platform/linux/x11/client_list.h"
#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/reply.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <optional>

namespace velqa::platform {

namespace {

using x11::take_reply;

// Lists the windows worth looking at and gathers what is needed to judge each one. candidates()
// comes first, then facts() for each window it returned; every fact costs its own round trip to
// the server. The connection is borrowed and must outlive the object.
class Collector {
  public:
    explicit Collector(xcb_connection_t* c) : c_(c), atoms_(c)
    {
        for (const x11::Atom type : x11::kToolWindowTypes)
            tool_types_.push_back(atoms_[type]);
        // Asked once here, because XCB shuts the connection down when a request uses an extension
        // the server lacks.
        const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
        has_shape_ = shape && shape->present;
    }

    // Topmost first.
    std::vector<xcb_window_t> candidates(xcb_window_t root)
    {
        std::vector<xcb_window_t> list =
            x11::client_stacking_top_first(c_, root, atoms_[x11::Atom::net_client_list_stacking]);
        // An empty list also covers a manager that does not publish one. The root's children then
        // stand in, turned round to match the topmost-first order.
        if (list.empty()) {
            auto tree = take_reply(xcb_query_tree_reply(c_, xcb_query_tree(c_, root), nullptr));
            if (tree) {
                const xcb_window_t* children = xcb_query_tree_children(tree.get()); // bottom first
                list.assign(children, children + xcb_query_tree_children_length(tree.get()));
                std::reverse(list.begin(), list.end());
            }
        }
        return list;
    }

    // Nothing is returned when one of the three basic replies fails, as happens when a window
    // closes between the listing and this call.
    std::optional<WindowFacts> facts(xcb_window_t window, xcb_window_t root)
    {
        auto attributes =
            take_reply(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr));
        auto geometry = take_reply(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr));
        // Geometry gives a position relative to the parent, which may be a frame, so the window's
        // own origin is translated to root coordinates instead.
        auto place =
            take_reply(xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, root, 0, 0), nullptr));
        if (!attributes || !geometry || !place)
            return std::nullopt;
        WindowFacts f;
        f.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        const std::vector<xcb_atom_t> states = property_list(window, atoms_[x11::Atom::net_wm_state], XCB_ATOM_ATOM);
        f.hidden = std::find(states.begin(), states.end(), atoms_[x11::Atom::net_wm_state_hidden]) != states.end();
        // A window may name several types, and one match among them is enough to set a flag.
        for (xcb_atom_t type : property_list(window, atoms_[x11::Atom::net_wm_window_type], XCB_ATOM_ATOM)) {
            f.desktop = f.desktop || type == atoms_[x11::Atom::net_wm_window_type_desktop];
            f.tool_window =
                f.tool_window || std::find(tool_types_.begin(), tool_types_.end(), type) != tool_types_.end();
        }
        f.title = title(window);
        f.click_through = click_through(window);
        // The extents come as left, right, top, bottom; a list of another length counts as no
        // frame. A client of 800 x 600 at (100, 130) with extents 1, 1, 30, 1 gives the rectangle
        // from (99, 100) to (901, 731), with right and bottom one past the last pixel.
        const std::vector<std::uint32_t> e =
            property_list(window, atoms_[x11::Atom::net_frame_extents], XCB_ATOM_CARDINAL);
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
    // Reads a property of 32-bit items, at most 4096 of them, so T must be four bytes wide. An
    // absent property has format 0 and gives an empty list. The values are copied because the
    // reply is freed on return.
    template <class T = std::uint32_t>
    std::vector<T> property_list(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
    {
        if (property == XCB_ATOM_NONE)
            return {};
        auto reply =
            take_reply(xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, property, type, 0, 4096), nullptr));
        if (!reply || reply->format != 32)
            return {};
        const auto* values = static_cast<const T*>(xcb_get_property_value(reply.get()));
        return std::vector<T>(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }

    QString text_property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
    {
        // A type of none would mean "any type" to GetProperty, so a missing UTF8_STRING atom must
        // not reach the request.
        if (property == XCB_ATOM_NONE || type == XCB_ATOM_NONE)
            return {};
        // The limit counts 32-bit units, so text is cut after 4096 bytes.
        auto reply =
            take_reply(xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, property, type, 0, 1024), nullptr));
        if (!reply || reply->format != 8)
            return {};
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
        return QString::fromUtf8(bytes, xcb_get_property_value_length(reply.get()));
    }

    QString title(xcb_window_t window)
    {
        // The UTF-8 name wins; WM_NAME is asked for when it is missing or empty.
        const QString modern = text_property(window, atoms_[x11::Atom::net_wm_name], atoms_[x11::Atom::utf8_string]);
        return modern.isEmpty() ? text_property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING) : modern;
    }

    // An empty input shape lets every click through.
    bool click_through(xcb_window_t window)
    {
        if (!has_shape_)
            return false;
        auto reply = take_reply(
            xcb_shape_get_rectangles_reply(c_, xcb_shape_get_rectangles(c_, window, XCB_SHAPE_SK_INPUT), nullptr));
        // A window that never set an input shape reports its whole area as a rectangle, so zero
        // rectangles means that it was emptied on purpose. A failed reply counts as taking clicks.
        return reply && xcb_shape_get_rectangles_rectangles_length(reply.get()) == 0;
    }

    xcb_connection_t* c_;
    x11::AtomTable atoms_;
    std::vector<xcb_atom_t> tool_types_;
    bool has_shape_ = false;
};

} // namespace

// Opens a connection for this one call and returns the selectable windows with their frames,
// topmost first. ok may be null; it lets the caller tell an unreachable display from a desktop
// with no suitable window, as both give an empty list.
std::vector<TopLevelWindow> x11_top_level_windows(bool* ok)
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
        // Windows that closed in the meantime have no facts and are skipped without failing the
        // whole list.
        const std::optional<WindowFacts> facts = collector.facts(window, connection.root());
        if (facts && is_selectable_window(*facts))
            windows.push_back(facts->frame);
    }
    return windows;
}

} // namespace velqa::platform
