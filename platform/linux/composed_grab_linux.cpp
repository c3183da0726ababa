// Grabs of a root rectangle that compose the areas of left-out windows again from the other
// windows' XComposite pixmaps, over the root's background.
#include "platform/composed_grab.h"

#include "platform/linux/x11/atoms.h"
#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/image.h"
#include "platform/linux/x11/reply.h"
#include "platform/linux/x11/root_grab.h"
#include "platform/window_system.h"

#include <xcb/composite.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace velqa::platform {

namespace {

// The grey a compositor paints where no wallpaper pixmap is set on the root.
constexpr std::uint8_t kBareRootGrey = 0x80;
// Deeper than any window manager's frames nest a client.

// One mapped top-level window, in root coordinates (its border included).
struct TopLevel {
    xcb_window_t id = XCB_WINDOW_NONE;
    QRect outer;
    int border = 0;
    std::uint8_t depth = 0;
};

// The target buffer of one grab: the grabbed rectangle's BGRA rows.
struct Canvas {
    std::uint8_t* pixels;
    QRect rect;

    std::uint8_t* at(int x, int y) const
    {
        return pixels + (std::size_t(y - rect.y()) * std::size_t(rect.width()) + std::size_t(x - rect.x())) * 4;
    }
};

void blend_over(const std::uint8_t* source, std::uint8_t* target, int width)
{
    for (int i = 0; i < width; ++i, source += 4, target += 4) {
        const unsigned alpha = source[3];
        if (alpha == 0)
            continue;
        const unsigned rest = 255 - alpha;
        for (int c = 0; c < 3; ++c)
            target[c] = static_cast<std::uint8_t>(std::min(255u, source[c] + (target[c] * rest + 127) / 255));
    }
}

class X11ComposedGrab final : public ComposedGrab {
  public:
    X11ComposedGrab(const QRect& rect, ScreenRead read, xcb_atom_t compositor)
        : grab_(rect.x(), rect.y(), rect.width(), rect.height(), read == ScreenRead::shared_memory), rect_(rect)
    {
        xcb_connection_t* c = conn();
        compositor_ = compositor == XCB_ATOM_NONE
                          ? x11::intern_atom(c, x11::compositor_selection(grab_.connection().screen_number()))
                          : compositor;
        const xcb_query_extension_reply_t* composite = xcb_get_extension_data(c, &xcb_composite_id);
        has_composite_ = composite != nullptr && composite->present;
        const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
        has_shape_ = shape != nullptr && shape->present;
        root_pixmap_atoms_ = {x11::intern_atom(c, x11::atom_text(x11::Atom::xrootpmap_id), true),
                              x11::intern_atom(c, x11::atom_text(x11::Atom::xsetroot_id), true)};
        mark_ = x11::intern_atom(c, x11::atom_text(x11::Atom::velqa_capture_excluded));
    }

    std::size_t size() const override { return std::size_t(rect_.width()) * std::size_t(rect_.height()) * 4; }

    bool grab_into(std::span<std::uint8_t> out) override
    {
        if (out.size() != size())
            return false;
        if (!grab_.grab_into(out))
            return false;
        if (has_composite_ && something_left_out() && x11::selection_owned(conn(), compositor_))
            compose_without_excluded(Canvas{out.data(), rect_});
        return true;
    }

  private:
    xcb_connection_t* conn() const { return grab_.connection().get(); }
    xcb_window_t root() const { return grab_.connection().root(); }

    // Whether this process excludes a window or the root lists windows a process of the program
    // marked: most grabs have nothing to leave out, and then the window tree is not read.
    bool something_left_out() const
    {
        if (!capture_excluded_windows().empty())
            return true;
        if (mark_ == XCB_ATOM_NONE)
            return false;
        xcb_connection_t* c = conn();
        auto listed = x11::take_reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, root(), mark_, XCB_ATOM_WINDOW, 0, 1), nullptr));
        return listed && xcb_get_property_value_length(listed.get()) > 0;
    }

    // Leaves out this process's capture-exclusion set and the windows any of the program's
    // processes marked as excluded (a recording worker has no set of its own).
    void compose_without_excluded(const Canvas& canvas)
    {
        const std::vector<TopLevel> windows = top_levels();
        std::vector<bool> skipped = marked(windows);
        for (const NativeWindow id : capture_excluded_windows()) {
            const xcb_window_t top = x11::top_level_of(conn(), static_cast<xcb_window_t>(id));
            for (std::size_t i = 0; i < windows.size(); ++i)
                if (windows[i].id == top)
                    skipped[i] = true;
        }
        std::vector<QRect> holes;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            const QRect hole = windows[i].outer & rect_;
            if (skipped[i] && !hole.isEmpty())
                holes.push_back(hole);
        }
        for (const QRect& hole : holes) {
            paint_background(canvas, hole);
            for (std::size_t i = 0; i < windows.size(); ++i)
                if (!skipped[i])
                    paint_window(canvas, windows[i], hole);
        }
    }

    // Which of the windows over the rectangle carry the exclusion mark, on themselves or on the
    // client a window manager framed in them.
    std::vector<bool> marked(const std::vector<TopLevel>& windows) const
    {
        std::vector<bool> marks(windows.size(), false);
        if (mark_ == XCB_ATOM_NONE)
            return marks;
        xcb_connection_t* c = conn();
        struct Asked {
            std::size_t index;
            xcb_get_property_cookie_t mark;
            xcb_query_tree_cookie_t tree;
        };
        std::vector<Asked> asked;
        for (std::size_t i = 0; i < windows.size(); ++i)
            if (windows[i].outer.intersects(rect_))
                asked.push_back({i, xcb_get_property(c, 0, windows[i].id, mark_, XCB_ATOM_CARDINAL, 0, 1),
                                 xcb_query_tree(c, windows[i].id)});
        std::vector<std::pair<std::size_t, xcb_get_property_cookie_t>> clients;
        for (const Asked& window : asked) {
            auto mark = x11::take_reply(xcb_get_property_reply(c, window.mark, nullptr));
            auto tree = x11::take_reply(xcb_query_tree_reply(c, window.tree, nullptr));
            if (mark && xcb_get_property_value_length(mark.get()) == 4) {
                marks[window.index] = true;
                continue;
            }
            if (!tree)
                continue;
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            for (int k = 0; k < xcb_query_tree_children_length(tree.get()); ++k)
                clients.emplace_back(window.index, xcb_get_property(c, 0, children[k], mark_, XCB_ATOM_CARDINAL, 0, 1));
        }
        for (const auto& [index, cookie] : clients) {
            auto mark = x11::take_reply(xcb_get_property_reply(c, cookie, nullptr));
            if (mark && xcb_get_property_value_length(mark.get()) == 4)
                marks[index] = true;
        }
        return marks;
    }

    // The mapped InputOutput children of the root, bottom to top.
    std::vector<TopLevel> top_levels() const
    {
        xcb_connection_t* c = conn();
        auto tree = x11::take_reply(xcb_query_tree_reply(c, xcb_query_tree(c, root()), nullptr));
        if (!tree)
            return {};
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        std::vector<xcb_get_window_attributes_cookie_t> attributes(static_cast<std::size_t>(count));
        std::vector<xcb_get_geometry_cookie_t> geometries(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            attributes[std::size_t(i)] = xcb_get_window_attributes(c, children[i]);
            geometries[std::size_t(i)] = xcb_get_geometry(c, children[i]);
        }
        std::vector<TopLevel> windows;
        for (int i = 0; i < count; ++i) {
            auto attribute = x11::take_reply(xcb_get_window_attributes_reply(c, attributes[std::size_t(i)], nullptr));
            auto geometry = x11::take_reply(xcb_get_geometry_reply(c, geometries[std::size_t(i)], nullptr));
            if (!attribute || !geometry || attribute->map_state != XCB_MAP_STATE_VIEWABLE ||
                attribute->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
                continue;
            const int border = geometry->border_width;
            windows.push_back(
                {children[i],
                 QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border), border,
                 geometry->depth});
        }
        return windows;
    }

    std::optional<xcb_pixmap_t> root_pixmap() const
    {
        xcb_connection_t* c = conn();
        for (const xcb_atom_t atom : root_pixmap_atoms_) {
            if (atom == XCB_ATOM_NONE)
                continue;
            auto reply = x11::take_reply(
                xcb_get_property_reply(c, xcb_get_property(c, 0, root(), atom, XCB_ATOM_PIXMAP, 0, 1), nullptr));
            if (reply && xcb_get_property_value_length(reply.get()) == 4)
                return *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(reply.get()));
        }
        return std::nullopt;
    }

    void paint_background(const Canvas& canvas, const QRect& hole) const
    {
        if (const auto pixmap = root_pixmap(); pixmap && copy_from(canvas, *pixmap, hole, hole.topLeft(), false))
            return;
        for (int y = hole.top(); y <= hole.bottom(); ++y) {
            std::uint8_t* row = canvas.at(hole.left(), y);
            std::memset(row, kBareRootGrey, std::size_t(hole.width()) * 4);
            for (int x = 0; x < hole.width(); ++x)
                row[x * 4 + 3] = 255;
        }
    }

    void paint_window(const Canvas& canvas, const TopLevel& window, const QRect& hole) const
    {
        const QRect area = window.outer & hole;
        if (area.isEmpty())
            return;
        xcb_connection_t* c = conn();
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        // A window the compositor has not redirected has no pixmap of its own: it is left out.
        if (x11::check_request(c, xcb_composite_name_window_pixmap_checked(c, window.id, pixmap)))
            return;
        for (const QRect& part : shape_of(window)) {
            const QRect piece = part & area;
            if (!piece.isEmpty())
                copy_from(canvas, pixmap, piece, piece.topLeft() - window.outer.topLeft(), window.depth == 32);
        }
        xcb_free_pixmap(c, pixmap);
    }

    // The window's bounding shape in root coordinates (its whole rectangle when unshaped).
    std::vector<QRect> shape_of(const TopLevel& window) const
    {
        if (!has_shape_)
            return {window.outer};
        xcb_connection_t* c = conn();
        auto reply = x11::take_reply(
            xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, window.id, XCB_SHAPE_SK_BOUNDING), nullptr));
        if (!reply)
            return {window.outer};
        const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply.get());
        const int count = xcb_shape_get_rectangles_rectangles_length(reply.get());
        // Shape rectangles are relative to the window's origin, inside its border.
        const QPoint origin = window.outer.topLeft() + QPoint(window.border, window.border);
        std::vector<QRect> parts;
        for (int i = 0; i < count; ++i)
            parts.push_back(QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height).translated(origin));
        return parts;
    }

    // Reads drawable's rectangle at source (its own coordinates) into the canvas at target.
    bool copy_from(const Canvas& canvas, xcb_drawable_t drawable, const QRect& target, QPoint source, bool blend) const
    {
        const auto image = x11::get_image(
            conn(), drawable, static_cast<std::int16_t>(source.x()), static_cast<std::int16_t>(source.y()),
            static_cast<std::uint16_t>(target.width()), static_cast<std::uint16_t>(target.height()));
        const std::size_t stride = std::size_t(target.width()) * 4;
        if (!image || std::size_t(xcb_get_image_data_length(image.get())) < stride * std::size_t(target.height()))
            return false;
        const std::uint8_t* data = xcb_get_image_data(image.get());
        const std::size_t canvas_stride = std::size_t(canvas.rect.width()) * 4;
        std::uint8_t* out = canvas.at(target.left(), target.top());
        if (!blend) {
            x11::copy_opaque_rows(data, stride, out, canvas_stride, target.width(), target.height());
            return true;
        }
        for (int y = 0; y < target.height(); ++y)
            blend_over(data + std::size_t(y) * stride, out + std::size_t(y) * canvas_stride, target.width());
        return true;
    }

    x11::RootGrab grab_;
    QRect rect_;
    xcb_atom_t compositor_ = XCB_ATOM_NONE;
    bool has_composite_ = false;
    bool has_shape_ = false;
    std::array<xcb_atom_t, 2> root_pixmap_atoms_{};
    xcb_atom_t mark_ = XCB_ATOM_NONE;
};

class X11ComposedGrabber final : public ComposedGrabber {
  public:
    bool composing() override
    {
        if (!probe_.ok())
            return false;
        const xcb_query_extension_reply_t* composite = xcb_get_extension_data(probe_.get(), &xcb_composite_id);
        return composite != nullptr && composite->present && x11::selection_owned(probe_.get(), compositor_);
    }

    std::unique_ptr<ComposedGrab> open(const QRect& rect, ScreenRead read) override
    {
        if (rect.isEmpty())
            throw std::runtime_error("empty region");
        return std::make_unique<X11ComposedGrab>(rect, read, compositor_);
    }

  private:
    x11::Connection probe_;
    xcb_atom_t compositor_ = probe_.ok()
                                 ? x11::intern_atom(probe_.get(), x11::compositor_selection(probe_.screen_number()))
                                 : xcb_atom_t{XCB_ATOM_NONE};
};

} // namespace

std::shared_ptr<ComposedGrabber> make_composed_grabber()
{
    return std::make_shared<X11ComposedGrabber>();
}

} // namespace velqa::platform
