// Standard-engine screen reads on a private XCB connection: RandR for the geometry, MIT-SHM for
// the pixels (segments reused between grabs and lent to the images), core GetImage when the server
// has no SHM.
#include "platform/screen_grabber.h"

#include "platform/linux/xcb_connection.h"
#include "platform/window_system.h"

#include <QGuiApplication>

#include <xcb/damage.h>
#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace velqa::platform {
namespace {

using linux_x11::XcbConnection;

template <class T> auto take(T* raw)
{
    return linux_x11::take_reply(raw);
}

// Copies rows of 32-bit pixels, making every alpha byte opaque in the same pass.
void copy_opaque_rows(const std::uint8_t* src, std::size_t src_stride, QImage& dst, int dst_x, int dst_y, int width,
                      int height)
{
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(src + static_cast<std::size_t>(y) * src_stride);
        auto* out = reinterpret_cast<std::uint32_t*>(dst.scanLine(dst_y + y)) + dst_x;
        for (int x = 0; x < width; ++x) {
            out[x] = in[x] | 0xFF000000u;
        }
    }
}

void make_opaque(std::uint8_t* pixels, std::size_t count)
{
    auto* p = reinterpret_cast<std::uint32_t*>(pixels);
    for (std::size_t i = 0; i < count; ++i) {
        p[i] |= 0xFF000000u;
    }
}

// Shared-memory segments attached to the server. A grab reads into one and the image it returns
// uses the segment's pixels directly; the segment comes back here when the last copy of that
// image is gone, from whatever thread drops it, possibly after the grabber itself is gone (then
// it is only detached on our side: the server lets go when the connection closes).
class SegmentPool {
  public:
    struct Segment {
        xcb_shm_seg_t id = 0;
        std::uint8_t* data = nullptr;
        std::size_t size = 0;
    };

    explicit SegmentPool(xcb_connection_t* connection) : conn_(connection) {}

    // A free segment of at least bytes, or a new one; nullopt when the system refuses one.
    std::optional<Segment> take(std::size_t bytes)
    {
        {
            std::lock_guard lock(mutex_);
            for (auto it = free_.begin(); it != free_.end(); ++it) {
                if (it->size >= bytes) {
                    const Segment found = *it;
                    free_.erase(it);
                    return found;
                }
            }
        }
        return create(bytes);
    }

    void give_back(const Segment& segment)
    {
        std::lock_guard lock(mutex_);
        if (conn_ && free_.size() < kKeep) {
            free_.push_back(segment);
            return;
        }
        destroy(segment);
    }

    // The connection is about to close: every free segment goes, later returns are only detached.
    void close()
    {
        std::lock_guard lock(mutex_);
        for (const Segment& segment : free_) {
            destroy(segment);
        }
        free_.clear();
        if (conn_) {
            xcb_flush(conn_);
        }
        conn_ = nullptr;
    }

  private:
    static constexpr std::size_t kKeep = 2; // one in use by the caller, one for the next grab

    std::optional<Segment> create(std::size_t bytes)
    {
        std::lock_guard lock(mutex_);
        if (!conn_) {
            return std::nullopt;
        }
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0) {
            return std::nullopt;
        }
        void* addr = shmat(id, nullptr, 0);
        if (addr == reinterpret_cast<void*>(-1)) {
            shmctl(id, IPC_RMID, nullptr);
            return std::nullopt;
        }
        const xcb_shm_seg_t segment = xcb_generate_id(conn_);
        auto err = linux_x11::take_reply(
            xcb_request_check(conn_, xcb_shm_attach_checked(conn_, segment, static_cast<std::uint32_t>(id), 0)));
        shmctl(id, IPC_RMID, nullptr); // gone from the system once both sides let go
        if (err) {
            shmdt(addr);
            return std::nullopt;
        }
        return Segment{segment, static_cast<std::uint8_t*>(addr), bytes};
    }

    void destroy(const Segment& segment)
    {
        if (conn_) {
            xcb_shm_detach(conn_, segment.id);
        }
        shmdt(segment.data);
    }

    std::mutex mutex_;
    xcb_connection_t* conn_;
    std::vector<Segment> free_;
};

// What an image made over a segment needs to hand it back.
struct SegmentLease {
    std::shared_ptr<SegmentPool> pool;
    SegmentPool::Segment segment;
};

void return_segment(void* info)
{
    std::unique_ptr<SegmentLease> lease(static_cast<SegmentLease*>(info));
    lease->pool->give_back(lease->segment);
}

class LinuxScreenGrabber final : public ScreenGrabber {
  public:
    LinuxScreenGrabber()
    {
        if (!connection_.ok()) {
            return;
        }
        const int screen_number = connection_.screen_number();
        root_ = connection_.root();
        depth_ = connection_.root_depth();
        auto shm = take(xcb_shm_query_version_reply(conn_, xcb_shm_query_version(conn_), nullptr));
        has_shm_ = shm != nullptr;
        auto damage = take(xcb_damage_query_version_reply(
            conn_, xcb_damage_query_version(conn_, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn_, &xcb_damage_id);
        if (damage && ext && ext->present) {
            damage_event_ = static_cast<std::uint8_t>(ext->first_event + XCB_DAMAGE_NOTIFY);
        }
        compositor_atom_ = intern("_NET_WM_CM_S" + std::to_string(screen_number));
        opacity_atom_ = intern("_NET_WM_WINDOW_OPACITY");
    }

    ~LinuxScreenGrabber() override { pool_->close(); }

    bool is_available() const override { return root_ != 0 && !xcb_connection_has_error(conn_); }

    QRect virtual_desktop() override
    {
        std::lock_guard lock(mutex_);
        return read_geometry();
    }

    DesktopImage grab_desktop() override
    {
        std::lock_guard lock(mutex_);
        const ExcludedHidden hidden(*this);
        // A display change between reading the geometry and the pixels makes the read fail or
        // the sizes differ; reading both again gives a consistent pair.
        for (int attempt = 0;; ++attempt) {
            const QRect geometry = read_geometry();
            QImage image = read_image(geometry);
            if (!image.isNull() && read_geometry() == geometry) {
                return {image, geometry};
            }
            if (attempt == 2) {
                throw std::runtime_error("the screen could not be read");
            }
        }
    }

    QImage grab(const QRect& rect) override
    {
        std::lock_guard lock(mutex_);
        const ExcludedHidden hidden(*this);
        // The server refuses a read that leaves the root, so the common case (all of rect on
        // screen) needs no geometry request first.
        if (QImage image = read_image(rect); !image.isNull()) {
            return image;
        }
        const QRect visible = rect.intersected(root_rect());
        if (visible == rect) {
            throw std::runtime_error("the screen could not be read");
        }
        QImage image = new_image(rect.size());
        image.fill(0xFF000000u);
        if (!visible.isEmpty() && !read_into(visible, image, visible.topLeft() - rect.topLeft())) {
            throw std::runtime_error("the screen could not be read");
        }
        return image;
    }

    void flush_before_grab() override
    {
        // Qt's own requests (a window just hidden) reach the server first.
        if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
            xcb_connection_t* qt = x11->connection();
            std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
        }
        std::lock_guard lock(mutex_);
        std::free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
        wait_for_compositor_frame();
    }

  private:
    // The program's windows excluded from captures are made fully transparent for the grab when a
    // compositor runs (no unmapping: the window manager would re-place and re-focus them), and
    // restored afterwards. Without a compositor they cannot be hidden this way and stay visible.
    class ExcludedHidden {
      public:
        explicit ExcludedHidden(LinuxScreenGrabber& grabber) : grabber_(grabber)
        {
            const std::vector<NativeWindow> excluded = capture_excluded_windows();
            if (excluded.empty() || !grabber_.compositor_running()) {
                return;
            }
            for (NativeWindow window : excluded) {
                hide(static_cast<xcb_window_t>(window));
            }
            if (!hidden_.empty()) {
                grabber_.wait_for_compositor_frame();
            }
        }
        ~ExcludedHidden()
        {
            xcb_connection_t* c = grabber_.conn_;
            for (const Hidden& h : hidden_) {
                if (h.had_opacity) {
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, h.frame, grabber_.opacity_atom_, XCB_ATOM_CARDINAL,
                                        32, 1, &h.opacity);
                } else {
                    xcb_delete_property(c, h.frame, grabber_.opacity_atom_);
                }
            }
            if (!hidden_.empty()) {
                xcb_flush(c);
            }
        }
        ExcludedHidden(const ExcludedHidden&) = delete;
        ExcludedHidden& operator=(const ExcludedHidden&) = delete;

      private:
        struct Hidden {
            xcb_window_t frame;
            bool had_opacity;
            std::uint32_t opacity;
        };

        void hide(xcb_window_t window)
        {
            xcb_connection_t* c = grabber_.conn_;
            const xcb_window_t frame = grabber_.top_level_of(window);
            auto attributes = take(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, frame), nullptr));
            if (!frame || !attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
                return;
            }
            auto current = take(xcb_get_property_reply(
                c, xcb_get_property(c, 0, frame, grabber_.opacity_atom_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
            Hidden h{frame, false, 0};
            if (current && xcb_get_property_value_length(current.get()) == 4) {
                h.had_opacity = true;
                h.opacity = *static_cast<const std::uint32_t*>(xcb_get_property_value(current.get()));
            }
            const std::uint32_t transparent = 0;
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, frame, grabber_.opacity_atom_, XCB_ATOM_CARDINAL, 32, 1,
                                &transparent);
            hidden_.push_back(h);
        }

        LinuxScreenGrabber& grabber_;
        std::vector<Hidden> hidden_;
    };

    // The child of the root that holds window (its window-manager frame, or itself).
    xcb_window_t top_level_of(xcb_window_t window)
    {
        for (int depth = 0; window && depth < 32; ++depth) {
            auto tree = take(xcb_query_tree_reply(conn_, xcb_query_tree(conn_, window), nullptr));
            if (!tree) {
                return 0;
            }
            if (tree->parent == root_ || tree->parent == XCB_NONE) {
                return window;
            }
            window = tree->parent;
        }
        return 0;
    }

    bool compositor_running()
    {
        if (compositor_atom_ == XCB_ATOM_NONE) {
            return false;
        }
        auto owner =
            take(xcb_get_selection_owner_reply(conn_, xcb_get_selection_owner(conn_, compositor_atom_), nullptr));
        return owner && owner->owner != XCB_NONE;
    }

    xcb_atom_t intern(const std::string& name)
    {
        auto r = take(xcb_intern_atom_reply(
            conn_, xcb_intern_atom(conn_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
        return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    QRect root_rect()
    {
        auto g = take(xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, root_), nullptr));
        return g ? QRect(0, 0, g->width, g->height) : QRect();
    }

    QRect read_geometry()
    {
        if (!is_available()) {
            throw std::runtime_error("no X display to capture");
        }
        auto monitors = take(xcb_randr_get_monitors_reply(conn_, xcb_randr_get_monitors(conn_, root_, 1), nullptr));
        QRect united;
        if (monitors) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                united = united.united(QRect(it.data->x, it.data->y, it.data->width, it.data->height));
            }
        }
        return united.isEmpty() ? root_rect() : united;
    }

    // Reads rect of the root into image at offset; false when the server refused.
    bool read_into(const QRect& rect, QImage& image, QPoint offset)
    {
        if (depth_ != 24 && depth_ != 32) {
            throw std::runtime_error("unsupported root window depth");
        }
        const std::size_t bytes = static_cast<std::size_t>(rect.width()) * rect.height() * 4;
        if (const auto segment = has_shm_ ? pool_->take(bytes) : std::nullopt) {
            const bool ok = shm_read(rect, *segment);
            if (ok) {
                copy_opaque_rows(segment->data, static_cast<std::size_t>(rect.width()) * 4, image, offset.x(),
                                 offset.y(), rect.width(), rect.height());
            }
            pool_->give_back(*segment);
            if (ok) {
                return true;
            }
        }
        return core_read(rect, image, offset);
    }

    // The same through the core protocol, the pixels travelling over the connection.
    bool core_read(const QRect& rect, QImage& image, QPoint offset)
    {
        const std::size_t bytes = static_cast<std::size_t>(rect.width()) * rect.height() * 4;
        xcb_generic_error_t* error = nullptr;
        auto r = take(xcb_get_image_reply(
            conn_,
            xcb_get_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<std::int16_t>(rect.x()),
                          static_cast<std::int16_t>(rect.y()), static_cast<std::uint16_t>(rect.width()),
                          static_cast<std::uint16_t>(rect.height()), ~0u),
            &error));
        std::free(error);
        if (!r || static_cast<std::size_t>(xcb_get_image_data_length(r.get())) < bytes) {
            return false;
        }
        copy_opaque_rows(xcb_get_image_data(r.get()), static_cast<std::size_t>(rect.width()) * 4, image, offset.x(),
                         offset.y(), rect.width(), rect.height());
        return true;
    }

    static QImage new_image(QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        if (image.isNull()) {
            throw std::runtime_error("screen image could not be allocated");
        }
        return image;
    }

    bool shm_read(const QRect& rect, const SegmentPool::Segment& segment)
    {
        xcb_generic_error_t* error = nullptr; // taken here so that a refusal does not queue up as an event
        auto r = take(xcb_shm_get_image_reply(
            conn_,
            xcb_shm_get_image(conn_, root_, static_cast<std::int16_t>(rect.x()), static_cast<std::int16_t>(rect.y()),
                              static_cast<std::uint16_t>(rect.width()), static_cast<std::uint16_t>(rect.height()), ~0u,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, segment.id, 0),
            &error));
        std::free(error);
        return r != nullptr;
    }

    // Rect (inside the root) as an opaque image; null when the server refused. With shared memory
    // the image is the segment the server wrote into, made opaque in place: no copy on our side.
    QImage read_image(const QRect& rect)
    {
        const std::size_t bytes = static_cast<std::size_t>(rect.width()) * rect.height() * 4;
        if (depth_ != 24 && depth_ != 32) {
            throw std::runtime_error("unsupported root window depth");
        }
        const auto segment = has_shm_ ? pool_->take(bytes) : std::nullopt;
        if (!segment || !shm_read(rect, *segment)) {
            if (segment) {
                pool_->give_back(*segment);
            }
            QImage image = new_image(rect.size());
            return core_read(rect, image, QPoint(0, 0)) ? image : QImage();
        }
        make_opaque(segment->data, bytes / 4);
        auto lease = std::make_unique<SegmentLease>(SegmentLease{pool_, *segment});
        QImage image(segment->data, rect.width(), rect.height(), rect.width() * 4, QImage::Format_RGB32,
                     &return_segment, lease.get());
        if (image.isNull()) {
            pool_->give_back(*segment);
            throw std::runtime_error("screen image could not be allocated");
        }
        lease.release(); // the image owns it now
        return image;
    }

    // With a compositor the screen shows a change only after its next repaint of the root.
    void wait_for_compositor_frame()
    {
        if (!damage_event_ || !compositor_running()) {
            return;
        }
        if (!damage_) {
            damage_ = xcb_generate_id(conn_);
            xcb_damage_create(conn_, damage_, root_, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        }
        xcb_damage_subtract(conn_, damage_, XCB_NONE, XCB_NONE);
        xcb_flush(conn_);
        discard_events();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(34);
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd pfd{xcb_get_file_descriptor(conn_), POLLIN, 0};
            if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) <= 0 || discard_events()) {
                return;
            }
        }
    }

    // True when a damage report was among the events.
    bool discard_events()
    {
        bool damaged = false;
        while (xcb_generic_event_t* ev = xcb_poll_for_event(conn_)) {
            damaged = damaged || (ev->response_type & 0x7F) == damage_event_;
            std::free(ev);
        }
        return damaged;
    }

    std::mutex mutex_;
    XcbConnection connection_;
    xcb_connection_t* conn_ = connection_.get();
    xcb_window_t root_ = 0;
    std::uint8_t depth_ = 0;
    bool has_shm_ = false;
    std::shared_ptr<SegmentPool> pool_ = std::make_shared<SegmentPool>(conn_);
    std::uint8_t damage_event_ = 0;
    xcb_damage_damage_t damage_ = 0;
    xcb_atom_t compositor_atom_ = XCB_ATOM_NONE;
    xcb_atom_t opacity_atom_ = XCB_ATOM_NONE;
};

} // namespace

std::unique_ptr<ScreenGrabber> make_screen_grabber()
{
    return std::make_unique<LinuxScreenGrabber>();
}

} // namespace velqa::platform
