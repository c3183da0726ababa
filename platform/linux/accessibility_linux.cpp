// Accessible nodes from AT-SPI (libatspi, the accessibility bus) and the window tree from X11.
// libatspi is not made for concurrent callers, so every call into it holds one process-wide lock.
#include <atspi/atspi.h>

#include "platform/accessibility.h"
#include "platform/base/shared_library.h"
#include "platform/linux/x11/atoms.h"
#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/reply.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velqa::platform {
namespace {

// libatspi is loaded by the first query instead of linked: with its object system and X input
// libraries it was five shared objects that every start of the program mapped for a service
// that only element detection uses.
constexpr char kAtspiLibrary[] = "libatspi.so.0";

#define VELQA_ATSPI_ENTRIES(X)                                                                                         \
    X(atspi_init)                                                                                                      \
    X(atspi_set_timeout)                                                                                               \
    X(atspi_get_desktop)                                                                                               \
    X(atspi_accessible_get_component_iface)                                                                            \
    X(atspi_component_get_extents)                                                                                     \
    X(atspi_component_get_accessible_at_point)                                                                         \
    X(atspi_accessible_get_parent)                                                                                     \
    X(atspi_accessible_get_child_count)                                                                                \
    X(atspi_accessible_get_child_at_index)                                                                             \
    X(atspi_accessible_get_process_id)                                                                                 \
    X(g_object_unref)

#define VELQA_ATSPI_MEMBER(name) decltype(&::name) name = nullptr;
struct AtspiEntries {
    VELQA_ATSPI_ENTRIES(VELQA_ATSPI_MEMBER)
};
#undef VELQA_ATSPI_MEMBER

AtspiEntries& lib()
{
    static AtspiEntries entries;
    return entries;
}

// Binds every entry point; g_object_unref comes from the object library libatspi brings along.
bool load_atspi()
{
    std::string why;
    const std::optional<base::NativeLibrary> library = base::load_native_library(kAtspiLibrary, why);
    if (!library)
        return false;
    AtspiEntries& e = lib();
#define VELQA_ATSPI_BIND(name)                                                                                         \
    if (!library->resolve_into(#name, e.name))                                                                         \
        return false;
    VELQA_ATSPI_ENTRIES(VELQA_ATSPI_BIND)
#undef VELQA_ATSPI_BIND
    return true;
}

std::mutex& atspi_mutex()
{
    static std::mutex m;
    return m;
}

// Starts libatspi once; false when there is no accessibility bus.
bool atspi_ready()
{
    static const bool ready = [] {
        if (!load_atspi() || lib().atspi_init() > 1) {
            return false;
        }
        lib().atspi_set_timeout(300, 1000);
        return true;
    }();
    return ready;
}

std::optional<ScreenRect> extents_of(AtspiAccessible* object)
{
    AtspiComponent* component = lib().atspi_accessible_get_component_iface(object);
    if (!component) {
        return std::nullopt;
    }
    GError* error = nullptr;
    AtspiRect* rect = lib().atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
    lib().g_object_unref(component);
    if (error || !rect) {
        g_clear_error(&error);
        g_free(rect);
        return std::nullopt;
    }
    ScreenRect out{rect->x, rect->y, rect->x + rect->width, rect->y + rect->height};
    g_free(rect);
    return out;
}

class AtspiNode final : public AccessibleNode {
  public:
    explicit AtspiNode(AtspiAccessible* object) : object_(object) {} // takes the reference
    ~AtspiNode() override
    {
        std::lock_guard lock(atspi_mutex());
        lib().g_object_unref(object_);
    }

    std::optional<ScreenRect> location(int) override
    {
        std::lock_guard lock(atspi_mutex());
        return extents_of(object_);
    }

    AccessibleHit hit_test(int x, int y) override
    {
        std::lock_guard lock(atspi_mutex());
        AtspiComponent* component = lib().atspi_accessible_get_component_iface(object_);
        if (!component) {
            throw std::runtime_error("accHitTest failed");
        }
        GError* error = nullptr;
        AtspiAccessible* child =
            lib().atspi_component_get_accessible_at_point(component, x, y, ATSPI_COORD_TYPE_SCREEN, &error);
        lib().g_object_unref(component);
        if (error) {
            g_clear_error(&error);
            throw std::runtime_error("accHitTest failed");
        }
        if (!child) {
            return {};
        }
        return {AccessibleHit::Kind::node, 0, std::make_shared<AtspiNode>(child)};
    }

    std::shared_ptr<AccessibleNode> parent() override
    {
        std::lock_guard lock(atspi_mutex());
        GError* error = nullptr;
        AtspiAccessible* up = lib().atspi_accessible_get_parent(object_, &error);
        if (error || !up) {
            g_clear_error(&error);
            return nullptr;
        }
        return std::make_shared<AtspiNode>(up);
    }

    int child_count() override
    {
        std::lock_guard lock(atspi_mutex());
        GError* error = nullptr;
        const int count = lib().atspi_accessible_get_child_count(object_, &error);
        g_clear_error(&error);
        return count;
    }

    // libatspi keeps one object per remote element, so the pointer names the element.
    const void* identity() const override { return object_; }

  private:
    AtspiAccessible* object_;
};

template <class T> auto take(T* raw)
{
    return x11::take_reply(raw);
}

class LinuxAccessibility final : public Accessibility {
  public:
    LinuxAccessibility()
    {
        if (!connection_.ok()) {
            return;
        }
        root_ = connection_.root();
        // Ping answers are sent to the root window, some clients with the structure mask, the
        // form the window-manager hints standard prescribes with the substructure one.
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn_, root_, XCB_CW_EVENT_MASK, &mask);
        const x11::AtomTable atoms(conn_);
        wm_protocols_ = atoms[x11::Atom::wm_protocols];
        ping_ = atoms[x11::Atom::net_wm_ping];
        frame_extents_ = atoms[x11::Atom::net_frame_extents];
        pid_ = atoms[x11::Atom::net_wm_pid];
        xcb_flush(conn_);
    }

    std::shared_ptr<AccessibleNode> root_for_window(WindowId window) override
    {
        const std::optional<std::uint32_t> pid = window_pid(window);
        const std::optional<ScreenRect> frame = window_rect(window);
        if (!pid || !frame) {
            return nullptr;
        }
        std::lock_guard lock(atspi_mutex());
        if (!atspi_ready()) {
            return nullptr;
        }
        AtspiAccessible* desktop = lib().atspi_get_desktop(0);
        if (!desktop) {
            return nullptr;
        }
        AtspiAccessible* best = nullptr;
        long best_overlap = 0;
        GError* error = nullptr;
        const int apps = lib().atspi_accessible_get_child_count(desktop, &error);
        g_clear_error(&error);
        for (int a = 0; a < apps; ++a) {
            AtspiAccessible* app = lib().atspi_accessible_get_child_at_index(desktop, a, &error);
            g_clear_error(&error);
            if (!app) {
                continue;
            }
            const guint app_pid = lib().atspi_accessible_get_process_id(app, &error);
            g_clear_error(&error);
            if (app_pid == *pid) {
                pick_best_top_level(app, *frame, best, best_overlap);
            }
            lib().g_object_unref(app);
        }
        lib().g_object_unref(desktop);
        return best ? std::make_shared<AtspiNode>(best) : nullptr;
    }

    bool is_hung(WindowId) override { return false; } // X11 keeps no such state; the ping decides

    bool answers_within(WindowId window, int timeout_ms) override
    {
        std::lock_guard lock(mutex_);
        if (!supports_ping(window)) {
            return true;
        }
        drain();
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = static_cast<xcb_window_t>(window);
        event.type = wm_protocols_;
        event.data.data32[0] = ping_;
        event.data.data32[1] = XCB_CURRENT_TIME;
        event.data.data32[2] = static_cast<std::uint32_t>(window);
        xcb_send_event(conn_, 0, static_cast<xcb_window_t>(window), XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(conn_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            if (drain(static_cast<std::uint32_t>(window))) {
                return true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd pfd{xcb_get_file_descriptor(conn_), POLLIN, 0};
            if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) <= 0) {
                return drain(static_cast<std::uint32_t>(window));
            }
        }
    }

    std::optional<ScreenRect> window_rect(WindowId window) override
    {
        std::lock_guard lock(mutex_);
        const auto w = static_cast<xcb_window_t>(window);
        auto geometry = take(xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, w), nullptr));
        auto origin =
            take(xcb_translate_coordinates_reply(conn_, xcb_translate_coordinates(conn_, w, root_, 0, 0), nullptr));
        if (!geometry || !origin) {
            return std::nullopt;
        }
        ScreenRect rect{origin->dst_x, origin->dst_y, origin->dst_x + geometry->width,
                        origin->dst_y + geometry->height};
        // A managed window's frame belongs to it, as the system's window bounds include it.
        auto extents = take(xcb_get_property_reply(
            conn_, xcb_get_property(conn_, 0, w, frame_extents_, XCB_ATOM_CARDINAL, 0, 4), nullptr));
        if (extents && xcb_get_property_value_length(extents.get()) == 16) {
            const auto* e = static_cast<const std::uint32_t*>(xcb_get_property_value(extents.get()));
            rect.left -= static_cast<int>(e[0]);
            rect.right += static_cast<int>(e[1]);
            rect.top -= static_cast<int>(e[2]);
            rect.bottom += static_cast<int>(e[3]);
        }
        return rect;
    }

    WindowId child_window_at(WindowId window, int x, int y) override
    {
        std::lock_guard lock(mutex_);
        auto r = take(xcb_translate_coordinates_reply(
            conn_,
            xcb_translate_coordinates(conn_, root_, static_cast<xcb_window_t>(window), static_cast<std::int16_t>(x),
                                      static_cast<std::int16_t>(y)),
            nullptr));
        return r && r->same_screen ? r->child : 0;
    }

    std::string class_name(WindowId window) override
    {
        std::lock_guard lock(mutex_);
        auto r = take(xcb_get_property_reply(
            conn_,
            xcb_get_property(conn_, 0, static_cast<xcb_window_t>(window), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64),
            nullptr));
        if (!r) {
            return {};
        }
        const char* value = static_cast<const char*>(xcb_get_property_value(r.get()));
        const std::string both(value, static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
        const std::size_t split = both.find('\0');
        return split == std::string::npos ? both : std::string(both.c_str() + split + 1);
    }

  private:
    // Among the application's top-level nodes, the one that covers most of the window.
    static void pick_best_top_level(AtspiAccessible* app, const ScreenRect& frame, AtspiAccessible*& best,
                                    long& best_overlap)
    {
        GError* error = nullptr;
        const int windows = lib().atspi_accessible_get_child_count(app, &error);
        g_clear_error(&error);
        for (int i = 0; i < windows; ++i) {
            AtspiAccessible* top = lib().atspi_accessible_get_child_at_index(app, i, &error);
            g_clear_error(&error);
            if (!top) {
                continue;
            }
            const std::optional<ScreenRect> r = extents_of(top);
            long overlap = 0;
            if (r) {
                const long w = std::min(r->right, frame.right) - std::max(r->left, frame.left);
                const long h = std::min(r->bottom, frame.bottom) - std::max(r->top, frame.top);
                overlap = w > 0 && h > 0 ? w * h : 0;
            }
            if (overlap > best_overlap) {
                if (best) {
                    lib().g_object_unref(best);
                }
                best = top;
                best_overlap = overlap;
            } else {
                lib().g_object_unref(top);
            }
        }
    }

    std::optional<std::uint32_t> window_pid(WindowId window)
    {
        std::lock_guard lock(mutex_);
        auto r = take(xcb_get_property_reply(
            conn_, xcb_get_property(conn_, 0, static_cast<xcb_window_t>(window), pid_, XCB_ATOM_CARDINAL, 0, 1),
            nullptr));
        if (!r || xcb_get_property_value_length(r.get()) != 4) {
            return std::nullopt;
        }
        return *static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    }

    bool supports_ping(WindowId window)
    {
        auto r = take(xcb_get_property_reply(
            conn_, xcb_get_property(conn_, 0, static_cast<xcb_window_t>(window), wm_protocols_, XCB_ATOM_ATOM, 0, 32),
            nullptr));
        if (!r) {
            return false;
        }
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
        const int n = xcb_get_property_value_length(r.get()) / 4;
        for (int i = 0; i < n; ++i) {
            if (atoms[i] == ping_) {
                return true;
            }
        }
        return false;
    }

    // Discards queued events; true when among them was the ping answer of window.
    bool drain(std::uint32_t window = 0)
    {
        bool answered = false;
        while (const auto ev = take(xcb_poll_for_event(conn_))) {
            if ((ev->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                const auto* msg = reinterpret_cast<const xcb_client_message_event_t*>(ev.get());
                answered = answered || (window && msg->type == wm_protocols_ && msg->data.data32[0] == ping_ &&
                                        msg->data.data32[2] == window);
            }
        }
        return answered;
    }

    std::mutex mutex_;
    x11::Connection connection_;
    xcb_connection_t* conn_ = connection_.get();
    xcb_window_t root_ = 0;
    xcb_atom_t wm_protocols_ = XCB_ATOM_NONE;
    xcb_atom_t ping_ = XCB_ATOM_NONE;
    xcb_atom_t frame_extents_ = XCB_ATOM_NONE;
    xcb_atom_t pid_ = XCB_ATOM_NONE;
};

} // namespace

std::shared_ptr<Accessibility> make_accessibility()
{
    return std::make_shared<LinuxAccessibility>();
}

} // namespace velqa::platform
