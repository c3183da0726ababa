/*
 * Answers questions about windows by asking the X server directly: which ones a process shows,
 * where they lie, whether they hold the focus or take clicks, and what their pixels are. The
 * public functions share small helpers that send a request, wait for its reply and free it on
 * leaving scope. Nothing is cached between calls, and a window may vanish between two requests, so
 * a missing reply is treated as an ordinary result: an empty value, false or a skipped window.
 */
#include "tests/support/x11_windows.h"

#include <xcb/shape.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace velqa::test {

namespace {

// xcb allocates replies with malloc, so they go back through free. A null reply is held without
// calling the deleter.
template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> Owned<Reply> own(Reply* reply)
{
    return Owned<Reply>(reply, &std::free);
}

std::vector<xcb_window_t> children_of(xcb_connection_t* c, xcb_window_t window)
{
    const auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // The ids lie inside the reply, so they are copied out before it is freed.
    return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

QString title_of(xcb_connection_t* c, xcb_window_t window, xcb_atom_t net_wm_name)
{
    // The UTF-8 _NET_WM_NAME is preferred; WM_NAME is read when that is missing or empty.
    for (const xcb_atom_t property : {net_wm_name, xcb_atom_t{XCB_ATOM_WM_NAME}}) {
        const auto reply =
            own(xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ANY, 0, 256), nullptr));
        if (reply && xcb_get_property_value_length(reply.get()) > 0)
            return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                     xcb_get_property_value_length(reply.get()));
    }
    return {};
}

QRect place_of(xcb_connection_t* c, xcb_window_t window, xcb_window_t root)
{
    const auto geometry = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    // The geometry's own x and y are relative to the parent, often a window manager's frame, so
    // the window's corner is translated to the root instead. Without borders, a client at (4, 24)
    // in a frame at (100, 100) gives (104, 124).
    const auto origin =
        own(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr));
    if (!geometry || !origin)
        return {};
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

// Asks for the attributes and the pid of every window of the level at once, then reads the
// answers: one round trip per level instead of two per window.
void collect(xcb_connection_t* c, xcb_window_t root, const std::vector<xcb_window_t>& level, std::int64_t pid,
             xcb_atom_t pid_atom, xcb_atom_t net_wm_name, int depth, std::vector<ShownWindow>& out)
{
    // Both lists run parallel to level: entry i belongs to window i.
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    std::vector<xcb_get_property_cookie_t> pids;
    for (const xcb_window_t window : level) {
        attributes.push_back(xcb_get_window_attributes(c, window));
        pids.push_back(xcb_get_property(c, 0, window, pid_atom, XCB_ATOM_CARDINAL, 0, 1));
    }
    std::vector<xcb_window_t> deeper;
    for (std::size_t i = 0; i < level.size(); ++i) {
        // Both replies are fetched before any window is skipped, so that none stays queued in the
        // connection.
        const auto state = own(xcb_get_window_attributes_reply(c, attributes[i], nullptr));
        const auto owner = own(xcb_get_property_reply(c, pids[i], nullptr));
        // No reply means that the window has gone since the level was listed. A window that is not
        // viewable is dropped together with its children, which cannot be viewable either.
        if (!state || state->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        // The pid counts only as exactly one 32-bit value, which is 4 bytes; this also guards the
        // read through the cast pointer.
        if (owner && owner->format == 32 && xcb_get_property_value_length(owner.get()) == 4 &&
            *static_cast<const std::uint32_t*>(xcb_get_property_value(owner.get())) == std::uint32_t(pid)) {
            out.push_back({level[i], title_of(c, level[i], net_wm_name), place_of(c, level[i], root)});
            continue; // what lies inside the program's window is its own business
        }
        // Depth 1 is the root's children and depth 2 theirs, where the search ends. A client
        // nested deeper than one frame is not found.
        if (depth < 2) { // a window manager's frame holds the client one level down
            const std::vector<xcb_window_t> children = children_of(c, level[i]);
            deeper.insert(deeper.end(), children.begin(), children.end());
        }
    }
    if (!deeper.empty())
        collect(c, root, deeper, pid, pid_atom, net_wm_name, depth + 1, out);
}

} // namespace

xcb_atom_t atom_named(xcb_connection_t* connection, const char* name)
{
    const auto reply = own(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::vector<ShownWindow> shown_windows_of(xcb_connection_t* connection, std::int64_t pid)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    std::vector<ShownWindow> out;
    // The search starts at depth 1 with the root's children, so unframed windows come first in the
    // result and framed ones after them.
    collect(connection, root, children_of(connection, root), pid, atom_named(connection, "_NET_WM_PID"),
            atom_named(connection, "_NET_WM_NAME"), 1, out);
    return out;
}

QRect place_on_server(xcb_connection_t* connection, xcb_window_t window)
{
    return place_of(connection, window, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root);
}

bool holds_focus(xcb_connection_t* connection, xcb_window_t window)
{
    const auto focus = own(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (!focus)
        return false;
    // Climbs from the focused window through its parents. With the focus on a text field directly
    // inside window, the first pass compares the field and the second finds window. None and
    // PointerRoot are special focus values rather than windows, so they end the loop at once.
    for (xcb_window_t at = focus->focus; at != XCB_NONE && at != XCB_INPUT_FOCUS_POINTER_ROOT;) {
        if (at == window)
            return true;
        const auto tree = own(xcb_query_tree_reply(connection, xcb_query_tree(connection, at), nullptr));
        // The next step up would be the root, so window is not among the ancestors.
        if (!tree || tree->parent == tree->root)
            return false;
        at = tree->parent;
    }
    return false;
}

bool lets_clicks_through(xcb_connection_t* connection, xcb_window_t window)
{
    const auto rectangles = own(xcb_shape_get_rectangles_reply(
        connection, xcb_shape_get_rectangles(connection, window, XCB_SHAPE_SK_INPUT), nullptr));
    // A window without an input shape of its own reports its full rectangle, so a count of 0 means
    // that the region was emptied on purpose. A failed query gives false.
    return rectangles && xcb_shape_get_rectangles_rectangles_length(rectangles.get()) == 0;
}

namespace {

// The drawable's pixels in area (its own coordinates), row by row, as 0xRRGGBB; empty when the
// server refuses or the image is not of a 24- or 32-bit window (32 bits a pixel, blue first).
std::vector<std::uint32_t> drawable_pixels(xcb_connection_t* connection, xcb_drawable_t drawable, const QRect& area)
{
    // The server refuses an area that reaches outside the drawable, which leaves image null. The
    // mask ~0u asks for all colour planes.
    const auto image = own(xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, std::int16_t(area.x()), std::int16_t(area.y()),
                      std::uint16_t(area.width()), std::uint16_t(area.height()), ~0u),
        nullptr));
    // The data must hold 4 bytes for each pixel before the loop may read it: an area of 10 by 2
    // needs 80.
    const std::size_t count = std::size_t(area.width()) * std::size_t(area.height());
    if (!image || (image->depth != 24 && image->depth != 32) ||
        std::size_t(xcb_get_image_data_length(image.get())) < count * 4)
        return {};
    const std::uint8_t* data = xcb_get_image_data(image.get());
    std::vector<std::uint32_t> pixels(count);
    // Bytes 33 22 11 FF (hex) become 0x112233; the fourth byte, alpha or padding, is dropped. Rows
    // of 32-bit pixels have no padding between them, so one index runs through the whole image.
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] = std::uint32_t(data[4 * i + 2]) << 16 | std::uint32_t(data[4 * i + 1]) << 8 | data[4 * i];
    return pixels;
}

} // namespace

std::vector<std::uint32_t> root_pixels(xcb_connection_t* connection, const QRect& area)
{
    // The test desktop's root is 24 bits deep.
    return drawable_pixels(connection, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root, area);
}

std::vector<std::uint32_t> window_pixels(xcb_connection_t* connection, xcb_window_t window, const QRect& area)
{
    return drawable_pixels(connection, window, area);
}

} // namespace velqa::test
