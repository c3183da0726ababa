/*
 * Carries out the program's window requests on X11 and answers its questions about windows, over
 * the xcb connection Qt already holds. The connection is looked up once, at construction; without
 * it is_available() is false. Methods that change a window usually turn the given handle into an
 * X11 id with check_window, send their request and return an error code, where zero means success.
 * Stacking, activation and focus go to stacking_, which shares the connection and the atom table,
 * while properties, input regions and monitor checks are handled here.
 */
#include "platform/window_system.h"

#include "platform/linux/x11/atoms.h"
#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/reply.h"
#include "platform/linux/x11_desktop_stacking.h"
#include "platform/linux/x11_display.h"
#include "platform/linux/x11_top_level_windows.h"
#include "platform/linux/x11_window_calls.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/randr.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace velqa::platform {

namespace {

using x11::Reply;

// Windows on Qt's own connection: the ids Qt hands out belong to it, and requests sent on it
// reach the server after Qt's own (a window Qt has just created exists for us too).
class X11WindowSystem final : public WindowSystem {
  public:
    // The lookup happens only here, so an object made before Qt's xcb platform is running stays
    // unavailable for good.
    X11WindowSystem() : X11WindowSystem(qt_xcb()) {}

    bool is_available() const override { return conn_ != nullptr; }
    unsigned windows_build_number() const override { return 0; }

    // Frameless Qt windows carry no frame here, and X11 windows have no corner preference.
    void remove_system_frame(NativeWindow) override {}
    unsigned set_rounded_corners(NativeWindow, bool) override { return kErrorNotSupported; }

    // Success means the request was sent, not that the window manager followed it: neither path
    // below waits for an answer.
    unsigned set_topmost(NativeWindow window, bool topmost) override
    {
        xcb_window_t w = 0;
        if (const unsigned error = check_window(window, &w))
            return error;
        const xcb_atom_t state = atoms_[x11::Atom::net_wm_state];
        const xcb_atom_t above = atoms_[x11::Atom::net_wm_state_above];
        // The choice matters because a window manager does not act on a property the client writes
        // to a window it already manages, and it has no managed state to change before the window
        // is mapped.
        if (is_mapped(w)) {
            // A mapped window's state belongs to the window manager: ask it (EWMH client message).
            xcb_client_message_event_t event = {};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = w;
            event.type = state;
            event.data.data32[0] = topmost ? 1 : 0; // _NET_WM_STATE_ADD / _REMOVE
            event.data.data32[1] = above;
            // Item 2, left at zero by the initialiser, says that no second state is changed along
            // with this one.
            event.data.data32[3] = 1; // source: a normal application
            // The event names the window but goes to the root with these two masks, because that
            // is where the window manager listens for such requests.
            xcb_send_event(conn_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&event));
        } else {
            // Before mapping the client sets the property itself; the manager reads it at map.
            std::vector<xcb_atom_t> atoms = atom_list(w, state);
            // The whole list is written back, so the window's other states survive. Removing the
            // atom first avoids duplicates: fullscreen and above becomes the same pair when
            // topmost is true, and fullscreen alone when it is false.
            std::erase(atoms, above);
            if (topmost)
                atoms.push_back(above);
            xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, w, state, XCB_ATOM_ATOM, 32,
                                static_cast<uint32_t>(atoms.size()), atoms.data());
        }
        // Neither path reads a reply after its request, so without the flush the request could
        // wait in xcb's output buffer.
        xcb_flush(conn_);
        return kErrorSuccess;
    }

    // The input region counts on the window and on the frame a window manager put it in: a
    // frame takes the clicks the window lets through unless its own input region is empty too.
    unsigned is_click_through(NativeWindow window, bool* click_through) override
    {
        xcb_window_t w = 0;
        if (const unsigned error = check_window(window, &w))
            return error;
        // This must come before the shape requests: xcb closes a connection on which a missing
        // extension is used, and this one is Qt's.
        if (!has_shape())
            return kErrorNotSupported;
        // The handle passed its check above, so a failure here is taken to mean that the window
        // has gone since.
        const std::optional<bool> own = input_region_empty(w);
        if (!own)
            return kErrorInvalidWindowHandle;
        const xcb_window_t frame = x11::top_level_of(conn_, w);
        // Without a separate frame the window's own answer stands for both. An empty window in a
        // frame with one rectangle gives false; if the frame cannot be read, the window's answer
        // decides. The output is written only on success.
        const std::optional<bool> framed = frame != XCB_WINDOW_NONE && frame != w ? input_region_empty(frame) : own;
        *click_through = *own && framed.value_or(*own);
        return kErrorSuccess;
    }

    // The window is changed first and the frame second, so an error from the frame leaves the
    // window already changed. The frame is looked up at the time of the call; one that is put
    // around the window later is not covered.
    unsigned set_click_through(NativeWindow window, bool enabled) override
    {
        xcb_window_t w = 0;
        if (const unsigned error = check_window(window, &w))
            return error;
        if (!has_shape())
            return kErrorNotSupported;
        if (const unsigned error = set_empty_input_region(w, enabled))
            return error;
        const xcb_window_t frame = x11::top_level_of(conn_, w);
        if (frame == XCB_WINDOW_NONE || frame == w)
            return kErrorSuccess;
        return set_empty_input_region(frame, enabled);
    }

    // Nullopt means the request failed, which callers must keep apart from false, a region that
    // still takes clicks.
    std::optional<bool> input_region_empty(xcb_window_t w)
    {
        Reply<xcb_shape_get_rectangles_reply_t> reply(
            xcb_shape_get_rectangles_reply(conn_, xcb_shape_get_rectangles(conn_, w, XCB_SHAPE_SK_INPUT), nullptr));
        if (!reply)
            return std::nullopt;
        return reply->rectangles_len == 0;
    }

    // An empty input region lets every pointer event through; "no mask" restores the window's
    // own shape as its input region.
    unsigned set_empty_input_region(xcb_window_t w, bool empty)
    {
        // Zero rectangles with a null array is the empty region. The checked variants are needed
        // so that request_result can collect the server's error for this very request.
        const xcb_void_cookie_t cookie =
            empty ? xcb_shape_rectangles_checked(conn_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                                                 XCB_CLIP_ORDERING_UNSORTED, w, 0, 0, 0, nullptr)
                  : xcb_shape_mask_checked(conn_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, w, 0, 0, XCB_PIXMAP_NONE);
        return request_result(cookie);
    }

    // An owner of zero removes the relation. Any other owner is checked before it is written, so
    // that an invalid handle is reported and the old relation stays.
    unsigned set_owner(NativeWindow window, NativeWindow owner) override
    {
        xcb_window_t w = 0;
        xcb_window_t o = 0;
        if (const unsigned error = check_window(window, &w))
            return error;
        if (owner == 0)
            return request_result(xcb_delete_property_checked(conn_, w, XCB_ATOM_WM_TRANSIENT_FOR));
        if (const unsigned error = check_window(owner, &o))
            return error;
        return request_result(xcb_change_property_checked(conn_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR,
                                                          XCB_ATOM_WINDOW, 32, 1, &o));
    }

    // A recording worker grabs the screen on a connection of its own and cannot see this
    // process's set: the mark on the window itself tells it what to leave out. The same property
    // on the root lists the marked windows, so that a grab with nothing to leave out need not
    // look at the window tree at all.
    unsigned mark_excluded_from_capture(NativeWindow window, bool exclude) override
    {
        xcb_window_t w = 0;
        if (const unsigned error = check_window(window, &w))
            return error;
        const xcb_atom_t mark = atoms_[x11::Atom::velqa_capture_excluded];
        // Erasing first keeps each window in the list once: marking the same window twice leaves
        // one entry, and unmarking one that was never marked changes nothing.
        std::erase(marked_, w);
        if (exclude)
            marked_.push_back(w);
        // An empty list deletes the property instead of storing it with no items, so its absence
        // is the sign that nothing is marked.
        if (marked_.empty())
            xcb_delete_property(conn_, root_, mark);
        else
            xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, root_, mark, XCB_ATOM_WINDOW, 32,
                                static_cast<uint32_t>(marked_.size()), marked_.data());
        // The root's list was sent unchecked, so the returned code speaks only for the mark on the
        // window itself.
        if (!exclude)
            return request_result(xcb_delete_property_checked(conn_, w, mark));
        const std::uint32_t on = 1;
        return request_result(
            xcb_change_property_checked(conn_, XCB_PROP_MODE_REPLACE, w, mark, XCB_ATOM_CARDINAL, 32, 1, &on));
    }

    // The tray host draws its own icons here; balloons go through QSystemTrayIcon.
    bool show_tray_balloon(const QString&, int) override { return false; }

    // The program's own windows never count. For other windows the declared state is asked first,
    // and the geometry only when that state is missing.
    bool is_full_screen_app_in_front() override
    {
        const auto active = static_cast<xcb_window_t>(stacking_.active_window());
        // A window that states no process id yields 0, which differs from this process's id, so it
        // is still examined.
        if (active == XCB_WINDOW_NONE || window_pid(active) == ::getpid())
            return false;
        const std::vector<xcb_atom_t> states = atom_list(active, atoms_[x11::Atom::net_wm_state]);
        if (std::find(states.begin(), states.end(), atoms_[x11::Atom::net_wm_state_fullscreen]) != states.end())
            return true;
        return covers_a_monitor(active);
    }

    // Returns 0 both when no window is active and when the active one states no process id.
    std::int64_t foreground_process_id() override
    {
        const auto active = static_cast<xcb_window_t>(stacking_.active_window());
        return active != XCB_WINDOW_NONE ? window_pid(active) : 0;
    }

    QStringList known_game_executables() override { return {}; }

    // Hands free heap memory back to the system and reports success in every case.
    bool trim_working_set() override
    {
        // Its answer says whether anything was returned, not whether it failed.
        malloc_trim(0);
        return true;
    }

    // Replaces the whole input region, in the window's own coordinates. An empty vector lets all
    // pointer input through. The handle is only tested for zero here; a window that no longer
    // exists shows up as an error of the checked request.
    unsigned set_input_region(NativeWindow window, const std::vector<QRect>& rects) override
    {
        if (conn_ == nullptr || !has_shape())
            return kErrorNotSupported;
        if (window == 0)
            return kErrorInvalidWindowHandle;
        std::vector<xcb_rectangle_t> boxes;
        // The protocol's fields have 16 bits: positions must lie within -32768 to 32767 and sizes
        // within 0 to 65535, since the casts do not clamp.
        for (const QRect& r : rects)
            boxes.push_back({static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
                             static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(r.height())});
        // Unsorted promises the server nothing about order, so callers may pass rectangles as they
        // come.
        return request_result(xcb_shape_rectangles_checked(
            conn_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, static_cast<xcb_window_t>(window),
            0, 0, static_cast<std::uint32_t>(boxes.size()), boxes.data()));
    }

    NativeWindow active_window() override { return stacking_.active_window(); }
    unsigned activate_window(NativeWindow window) override { return stacking_.activate_window(window); }
    NativeWindow keyboard_focus_window() override { return stacking_.keyboard_focus_window(); }
    void give_keyboard_focus(NativeWindow window) override { stacking_.give_keyboard_focus(window); }
    unsigned raise_to_top(NativeWindow window) override { return stacking_.raise_to_top(window); }
    unsigned stack_in_order(const std::vector<NativeWindow>& top_down) override
    {
        return stacking_.stack_in_order(top_down);
    }
    std::vector<NativeWindow> stacking_order(const std::vector<NativeWindow>& windows) override
    {
        return stacking_.stacking_order(windows);
    }
    std::vector<NativeWindow> window_stacking_order() override { return stacking_.window_stacking_order(); }
    unsigned place_window_below(NativeWindow window, NativeWindow sibling) override
    {
        return stacking_.place_window_below(window, sibling);
    }
    unsigned place_unmanaged_window_below(NativeWindow window, const std::vector<NativeWindow>& above) override
    {
        return stacking_.place_unmanaged_window_below(window, above);
    }
    std::vector<TopLevelWindow> list_top_level_windows(bool* ok) override { return x11_top_level_windows(ok); }

    bool compositor_running() override { return stacking_.compositor_running(); }
    bool is_display_change_event(const QByteArray& event_type, void* message) override
    {
        return x11_is_display_change_event(event_type, message);
    }
    std::optional<double> system_dpi() override { return x11_system_dpi(); }
    void watch_window_placement() override { x11_watch_window_placement(); }

  private:
    // Members are initialised in the order of their declaration, and stacking_ is built from
    // atoms_, so atoms_ must stay declared before it. A null connection skips the root lookup and
    // leaves root_ at 0.
    explicit X11WindowSystem(xcb_connection_t* connection)
        : conn_(connection), root_(connection ? x11::root_window(connection) : 0), atoms_(connection),
          stacking_(connection, atoms_)
    {
    }

    // The platform name is tested before qGuiApp is used, so another platform ends here with null.
    static xcb_connection_t* qt_xcb()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return nullptr;
        auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        return native != nullptr ? native->connection() : nullptr;
    }

    unsigned check_window(NativeWindow window, xcb_window_t* out) { return check_x11_window(conn_, window, out); }

    // A window that is mapped inside an unmapped parent, such as a hidden frame, is unviewable and
    // still counts as mapped. A failed request counts as unmapped.
    bool is_mapped(xcb_window_t w)
    {
        Reply<xcb_get_window_attributes_reply_t> reply(
            xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, w), nullptr));
        return reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
    }

    // xcb asks the server once and then answers from its cache, so calling this before each shape
    // request is cheap. The cached reply belongs to xcb.
    bool has_shape()
    {
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn_, &xcb_shape_id);
        return ext != nullptr && ext->present;
    }

    unsigned request_result(xcb_void_cookie_t cookie) { return x11_request_result(conn_, cookie); }

    // Reads at most 1024 atoms; the length is in bytes, so 8 bytes give two. An absent property
    // and a failed request both give an empty list.
    std::vector<xcb_atom_t> atom_list(xcb_window_t w, xcb_atom_t property)
    {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(conn_, xcb_get_property(conn_, 0, w, property, XCB_ATOM_ATOM, 0, 1024), nullptr));
        if (!reply || reply->format != 32)
            return {};
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        return {data, data + xcb_get_property_value_length(reply.get()) / 4};
    }

    std::optional<uint32_t> cardinal(xcb_window_t w, xcb_atom_t property, xcb_atom_t type)
    {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(conn_, xcb_get_property(conn_, 0, w, property, type, 0, 1), nullptr));
        // The length test covers a property that exists but is empty or of another type, where
        // reading a value would run past the data.
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
            return std::nullopt;
        return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    }

    std::int64_t window_pid(xcb_window_t w)
    {
        const auto pid = cardinal(w, atoms_[x11::Atom::net_wm_pid], XCB_ATOM_CARDINAL);
        return pid ? static_cast<std::int64_t>(*pid) : 0;
    }

    // A window that fills a whole monitor without saying so is full screen all the same.
    bool covers_a_monitor(xcb_window_t w)
    {
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, w), nullptr));
        // The geometry's own position is relative to the parent, which may be a frame, so the
        // origin is translated to root coordinates to compare with the monitors.
        Reply<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(conn_, xcb_translate_coordinates(conn_, w, root_, 0, 0), nullptr));
        // The argument 1 asks for active monitors only.
        Reply<xcb_randr_get_monitors_reply_t> monitors(
            xcb_randr_get_monitors_reply(conn_, xcb_randr_get_monitors(conn_, root_, 1), nullptr));
        if (!geometry || !origin || !monitors)
            return false;
        for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem > 0;
             xcb_randr_monitor_info_next(&it)) {
            const xcb_randr_monitor_info_t* m = it.data;
            // The match is exact. On a monitor at 1920,0 of 2560x1440, a window of 2560x1413 at
            // the same origin does not count, and neither does one spanning two monitors.
            if (m->x == origin->dst_x && m->y == origin->dst_y && m->width == geometry->width &&
                m->height == geometry->height)
                return true;
        }
        return false;
    }

    // Owned by Qt and never closed here.
    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
    x11::AtomTable atoms_;
    X11DesktopStacking stacking_;
    // The windows this process marked as excluded from captures, as the root lists them.
    std::vector<xcb_window_t> marked_;
};

} // namespace

// Each object starts with its own empty marked_, and a mark replaces the root's whole list, so a
// second object in the process would overwrite what the first one listed.
std::unique_ptr<WindowSystem> make_window_system()
{
    return std::make_unique<X11WindowSystem>();
}

} // namespace velqa::platform
