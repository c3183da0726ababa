// Standard-engine screen reads on a private XCB connection: RandR for the geometry, MIT-SHM for
// the pixels (segments reused between grabs and lent to the images), core GetImage when the server
// has no SHM.
#include "platform/screen_grabber.h"

#include "platform/linux/screen_region_linux.h"
#include "platform/linux/x11/atoms.h"
#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/image.h"
#include "platform/linux/x11/opaque_root_reader.h"
#include "platform/linux/x11/reply.h"
#include "platform/linux/x11/shm_segment.h"
#include "platform/linux/x11_root_properties.h"
#include "platform/window_system.h"

#include <QGuiApplication>
#include <QRegion>

#include <xcb/damage.h>
#include <xcb/randr.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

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

template <class T> auto screen_grabber_take(T* raw)
{
    return x11::take_reply(raw);
}

// Copies rows of 32-bit pixels into dst at (dst_x, dst_y), making every pixel opaque.
void copy_opaque_rows(const std::uint8_t* src, std::size_t src_stride, QImage& dst, int dst_x, int dst_y, int width,
                      int height)
{
    x11::copy_opaque_rows(src, src_stride, dst.scanLine(dst_y) + static_cast<std::size_t>(dst_x) * 4,
                          static_cast<std::size_t>(dst.bytesPerLine()), width, height);
}

// The name of a RandR output, or empty.
QString output_name(xcb_connection_t* conn, xcb_randr_output_t output)
{
    auto r = screen_grabber_take(
        xcb_randr_get_output_info_reply(conn, xcb_randr_get_output_info(conn, output, XCB_CURRENT_TIME), nullptr));
    if (!r) {
        return {};
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(r.get())),
                             xcb_randr_get_output_info_name_length(r.get()));
}

// Shared-memory segments attached to the server. A grab reads into one and the image it returns
// uses the segment's pixels directly; the segment comes back here when the last copy of that
// image is gone, from whatever thread drops it, possibly after the grabber itself is gone (then
// it is only detached on our side: the server lets go when the connection closes).
class SegmentPool {
  public:
    using Segment = std::unique_ptr<x11::ShmSegment>;

    explicit SegmentPool(xcb_connection_t* connection) : conn_(connection) {}

    // A free segment of at least bytes, or a new one; null when the system refuses one.
    Segment take(std::size_t bytes)
    {
        std::lock_guard lock(mutex_);
        for (auto it = free_.begin(); it != free_.end(); ++it) {
            if ((*it)->size() >= bytes) {
                Segment found = std::move(*it);
                free_.erase(it);
                return found;
            }
        }
        if (!conn_) {
            return nullptr;
        }
        auto made = std::make_unique<x11::ShmSegment>(conn_, bytes);
        return made->ok() ? std::move(made) : nullptr;
    }

    void give_back(Segment segment)
    {
        std::lock_guard lock(mutex_);
        if (!conn_) {
            segment->forget_connection();
            return;
        }
        if (free_.size() < kKeep) {
            free_.push_back(std::move(segment));
        }
    }

    // The free segments' memory goes back to the system: a resident at rest holds no screenful
    // of old pixels. The next grab into one pays its page faults once.
    void release_free_pages()
    {
        std::lock_guard lock(mutex_);
        for (const Segment& segment : free_)
            segment->release_pages();
    }

    // The connection is about to close: every free segment goes, later returns are only detached.
    void close()
    {
        std::lock_guard lock(mutex_);
        free_.clear();
        conn_ = nullptr;
    }

  private:
    static constexpr std::size_t kKeep = 2; // one in use by the caller, one for the next grab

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
    lease->pool->give_back(std::move(lease->segment));
}

class LinuxScreenGrabber final : public ScreenGrabber {
  public:
    LinuxScreenGrabber()
    {
        if (!connection_.ok()) {
            return;
        }
        root_ = connection_.root();
        depth_ = connection_.root_depth();
        has_shm_ = x11::shm_available(conn_);
        if (has_shm_) {
            opaque_reader_.emplace(conn_, connection_.screen());
        }
        damage_event_ = x11::damage_notify_event(conn_);
        compositor_atom_ = x11::intern_atom(conn_, x11::compositor_selection(connection_.screen_number()));
        opacity_atom_ = x11::AtomTable(conn_)[x11::Atom::net_wm_window_opacity];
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

    void flush_before_grab(Wait wait) override
    {
        // Qt's own requests (a window just hidden) reach the server first.
        if (xcb_connection_t* qt = x11::qt_connection()) {
            x11::sync(qt);
        }
        std::lock_guard lock(mutex_);
        x11::sync(conn_);
        if (wait == Wait::presented) {
            wait_until_presented();
            return;
        }
        wait_for_compositor_frame(wait == Wait::window_hidden ? kRepaintWait : kFrameWait);
    }

    void flush_redrawn(NativeWindow window, const QRect& area) override
    {
        // The drawing reaches the window's pixels first: anything the compositor paints after
        // this shows it.
        if (xcb_connection_t* qt = x11::qt_connection()) {
            x11::sync(qt);
        }
        std::lock_guard lock(mutex_);
        if (!damage_event_ || !compositor_running()) {
            x11::sync(conn_);
            return;
        }
        const auto w = static_cast<xcb_window_t>(window);
        auto origin = screen_grabber_take(
            xcb_translate_coordinates_reply(conn_, xcb_translate_coordinates(conn_, w, root_, 0, 0), nullptr));
        const QRect shown = area.intersected(root_rect());
        if (!origin || shown.isEmpty()) {
            return;
        }
        // The compositor may have painted the drawing already, before any marker of ours: copying
        // the window's pixels over themselves changes nothing there but makes it paint that area
        // once more, after the marker that follows the copy in the same batch.
        RepaintWatch watch(*this);
        const xcb_gcontext_t gc = xcb_generate_id(conn_);
        const std::uint32_t no_exposures = 0;
        xcb_create_gc(conn_, gc, w, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
        const QRect local = shown.translated(-origin->dst_x, -origin->dst_y);
        xcb_copy_area(conn_, w, w, gc, static_cast<std::int16_t>(local.x()), static_cast<std::int16_t>(local.y()),
                      static_cast<std::int16_t>(local.x()), static_cast<std::int16_t>(local.y()),
                      static_cast<std::uint16_t>(local.width()), static_cast<std::uint16_t>(local.height()));
        xcb_free_gc(conn_, gc);
        watch.wait_until_repainted(QRegion(shown), kRepaintWait);
    }

    std::vector<ScreenDisplay> displays() override
    {
        std::lock_guard lock(mutex_);
        if (!is_available()) {
            throw std::runtime_error("cannot open the X display");
        }
        std::vector<ScreenDisplay> displays;
        auto monitors =
            screen_grabber_take(xcb_randr_get_monitors_reply(conn_, xcb_randr_get_monitors(conn_, root_, 1), nullptr));
        if (monitors) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                add_display(*it.data, displays);
            }
        }
        if (displays.empty()) {
            const QRect root = root_rect();
            if (root.isEmpty()) {
                throw std::runtime_error("cannot read the root window");
            }
            displays.push_back({QStringLiteral("screen"), QStringLiteral("screen"), root});
        }
        return displays;
    }

    std::unique_ptr<RegionSnapshot> open_region(const QRect& rect, ScreenRead read) override
    {
        return std::make_unique<LinuxScreenRegion>(rect, read);
    }

    void release_idle_buffers() override { pool_->release_free_pages(); }

  private:
    void add_display(const xcb_randr_monitor_info_t& m, std::vector<ScreenDisplay>& displays)
    {
        if (m.width == 0 || m.height == 0) {
            return;
        }
        ScreenDisplay display{
            QString::fromStdString(x11::atom_name(conn_, m.name)), {}, QRect(m.x, m.y, m.width, m.height)};
        if (xcb_randr_monitor_info_outputs_length(&m) > 0) {
            display.device = output_name(conn_, xcb_randr_monitor_info_outputs(&m)[0]);
        }
        displays.push_back(display);
    }

    // Reports of every rectangle painted on the root after a marker that follows the hiding
    // changes in the server's order: paints reported before it were drawn without them. The first
    // report after the marker may be of another window's repaint, so the hidden windows' places
    // count as shown-through only once each of their pixels was painted again.
    class RepaintWatch {
      public:
        explicit RepaintWatch(LinuxScreenGrabber& grabber) : grabber_(grabber)
        {
            if (grabber_.damage_event_ && grabber_.marker_window()) {
                damage_ = xcb_generate_id(grabber_.conn_);
                xcb_damage_create(grabber_.conn_, damage_, grabber_.root_, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
            }
        }
        ~RepaintWatch()
        {
            if (damage_) {
                xcb_damage_destroy(grabber_.conn_, damage_);
                xcb_flush(grabber_.conn_);
            }
        }
        RepaintWatch(const RepaintWatch&) = delete;
        RepaintWatch& operator=(const RepaintWatch&) = delete;

        // True when the area was repainted within the bound (or there was nothing to wait for).
        bool wait_until_repainted(QRegion area, std::chrono::milliseconds bound)
        {
            if (!damage_ || area.isEmpty()) {
                return true;
            }
            xcb_connection_t* c = grabber_.conn_;
            const xcb_window_t marker = grabber_.marker_window();
            xcb_change_property(c, XCB_PROP_MODE_APPEND, marker, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
            xcb_flush(c);
            bool after_marker = false;
            x11::wait_until_event(c, bound, [&](const xcb_generic_event_t& event) {
                const std::uint8_t type = event.response_type & 0x7F;
                if (type == XCB_PROPERTY_NOTIFY) {
                    after_marker =
                        after_marker || reinterpret_cast<const xcb_property_notify_event_t&>(event).window == marker;
                } else if (type == grabber_.damage_event_ && after_marker) {
                    const auto& notice = reinterpret_cast<const xcb_damage_notify_event_t&>(event);
                    if (notice.damage == damage_) {
                        area -= QRect(notice.area.x, notice.area.y, notice.area.width, notice.area.height);
                    }
                }
                return area.isEmpty();
            });
            return area.isEmpty();
        }

      private:
        LinuxScreenGrabber& grabber_;
        xcb_damage_damage_t damage_ = 0;
    };

    // An unmapped window of this connection whose property changes give points in the server's
    // order of requests.
    xcb_window_t marker_window()
    {
        if (!marker_) {
            marker_ = xcb_generate_id(conn_);
            const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_create_window(conn_, XCB_COPY_FROM_PARENT, marker_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                              XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        }
        return marker_;
    }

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
            RepaintWatch watch(grabber_);
            const QRect root = grabber_.root_rect();
            QRegion area;
            for (NativeWindow window : excluded) {
                area += remember(static_cast<xcb_window_t>(window));
            }
            if (hidden_.empty()) {
                return;
            }
            // The changes and the watch's marker leave in one batch, with no round trip between:
            // a repaint drawn before the marker would otherwise hide the one that shows them.
            const std::uint32_t transparent = 0;
            for (const Hidden& h : hidden_) {
                xcb_change_property(grabber_.conn_, XCB_PROP_MODE_REPLACE, h.frame, grabber_.opacity_atom_,
                                    XCB_ATOM_CARDINAL, 32, 1, &transparent);
            }
            watch.wait_until_repainted(area & root, kRepaintWait);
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

        // Notes a shown window's frame and its opacity; gives its place on the root, empty when
        // it is not shown.
        QRect remember(xcb_window_t window)
        {
            xcb_connection_t* c = grabber_.conn_;
            const xcb_window_t frame = x11::top_level_of(c, window);
            auto attributes =
                screen_grabber_take(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, frame), nullptr));
            if (!frame || !attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
                return {};
            }
            auto geometry = screen_grabber_take(xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr));
            if (!geometry) {
                return {};
            }
            auto current = screen_grabber_take(xcb_get_property_reply(
                c, xcb_get_property(c, 0, frame, grabber_.opacity_atom_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
            Hidden h{frame, false, 0};
            if (current && xcb_get_property_value_length(current.get()) == 4) {
                h.had_opacity = true;
                h.opacity = *static_cast<const std::uint32_t*>(xcb_get_property_value(current.get()));
            }
            hidden_.push_back(h);
            const int border = 2 * geometry->border_width;
            return QRect(geometry->x, geometry->y, geometry->width + border, geometry->height + border);
        }

        LinuxScreenGrabber& grabber_;
        std::vector<Hidden> hidden_;
    };

    bool compositor_running() { return x11::selection_owned(conn_, compositor_atom_); }

    QRect root_rect()
    {
        auto g = screen_grabber_take(xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, root_), nullptr));
        return g ? QRect(0, 0, g->width, g->height) : QRect();
    }

    QRect read_geometry()
    {
        if (!is_available()) {
            throw std::runtime_error("no X display to capture");
        }
        auto monitors =
            screen_grabber_take(xcb_randr_get_monitors_reply(conn_, xcb_randr_get_monitors(conn_, root_, 1), nullptr));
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
        if (auto segment = has_shm_ ? pool_->take(bytes) : nullptr) {
            const bool ok = shm_read(rect, *segment);
            if (ok) {
                copy_opaque_rows(segment->data(), static_cast<std::size_t>(rect.width()) * 4, image, offset.x(),
                                 offset.y(), rect.width(), rect.height());
            }
            pool_->give_back(std::move(segment));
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
        auto r = x11::get_image(conn_, root_, static_cast<std::int16_t>(rect.x()), static_cast<std::int16_t>(rect.y()),
                                static_cast<std::uint16_t>(rect.width()), static_cast<std::uint16_t>(rect.height()));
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

    bool shm_read(const QRect& rect, x11::ShmSegment& segment)
    {
        return segment.read(root_, static_cast<std::int16_t>(rect.x()), static_cast<std::int16_t>(rect.y()),
                            static_cast<std::uint16_t>(rect.width()), static_cast<std::uint16_t>(rect.height()));
    }

    // The segment holds rect as opaque pixels: written so by the server where it composites into
    // shared memory, otherwise read with GetImage and made opaque in place.
    bool read_opaque(const QRect& rect, x11::ShmSegment& segment)
    {
        if (opaque_reader_ && opaque_reader_->ok() &&
            opaque_reader_->read(segment, static_cast<std::int16_t>(rect.x()), static_cast<std::int16_t>(rect.y()),
                                 static_cast<std::uint16_t>(rect.width()), static_cast<std::uint16_t>(rect.height()))) {
            return true;
        }
        if (!shm_read(rect, segment)) {
            return false;
        }
        std::uint8_t* pixels = segment.data();
        const std::size_t stride = static_cast<std::size_t>(rect.width()) * 4;
        x11::copy_opaque_rows(pixels, stride, pixels, stride, rect.width(), rect.height());
        return true;
    }

    // Rect (inside the root) as an opaque image; null when the server refused. With shared memory
    // the image is the segment the server wrote into: no copy on our side.
    QImage read_image(const QRect& rect)
    {
        const std::size_t bytes = static_cast<std::size_t>(rect.width()) * rect.height() * 4;
        if (depth_ != 24 && depth_ != 32) {
            throw std::runtime_error("unsupported root window depth");
        }
        auto segment = has_shm_ ? pool_->take(bytes) : nullptr;
        if (!segment || !read_opaque(rect, *segment)) {
            if (segment) {
                pool_->give_back(std::move(segment));
            }
            QImage image = new_image(rect.size());
            return core_read(rect, image, QPoint(0, 0)) ? image : QImage();
        }
        std::uint8_t* pixels = segment->data();
        auto lease = std::make_unique<SegmentLease>(SegmentLease{pool_, std::move(segment)});
        QImage image(pixels, rect.width(), rect.height(), rect.width() * 4, QImage::Format_RGB32, &return_segment,
                     lease.get());
        if (image.isNull()) {
            pool_->give_back(std::move(lease->segment));
            throw std::runtime_error("screen image could not be allocated");
        }
        lease.release(); // the image owns it now
        return image;
    }

    // With a compositor the screen shows a change only after its next repaint of the root.
    // One frame at 30 Hz; the repaint after a hidden window, bounded for a compositor that is
    // gone or has nothing to repaint.
    static constexpr std::chrono::milliseconds kFrameWait{34};
    static constexpr std::chrono::milliseconds kRepaintWait{500};

    void wait_for_compositor_frame(std::chrono::milliseconds bound)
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
        x11::drain_events(conn_, 0); // reports of earlier changes
        x11::wait_for_event(conn_, damage_event_, bound);
    }

    // The compositor paints what was damaged before in one pass with the probe's pixel, which it
    // only paints once the probe is mapped: that pixel repainted after the marker, every earlier
    // drawing is on the screen. The probe is fully transparent and takes no input, and is mapped
    // for the wait only, so no compositor that goes away leaves it visible. It takes turns
    // between two pixels: the repaint after the last wait's unmap, which may still be on its way,
    // lies on the other one, and had to come before the pass that ended that wait. A compositor
    // starved of processor time may take many frames for that pass, and a grab before it reads
    // what was on the screen before: the wait is bounded as the repaint after a hidden window is.
    // A compositor that does not paint the probe at all is learnt from two waits in a row that
    // ran out; from then on the wait ends at the frame's bound, as before the probe.
    void wait_until_presented()
    {
        if (!damage_event_ || !compositor_running()) {
            return;
        }
        const xcb_window_t probe = presence_probe();
        probe_x_ = 1 - probe_x_;
        const std::uint32_t at[] = {std::uint32_t(probe_x_), 0u};
        xcb_configure_window(conn_, probe, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
        RepaintWatch watch(*this);
        xcb_map_window(conn_, probe);
        const bool painted =
            watch.wait_until_repainted(QRegion(probe_x_, 0, 1, 1), probe_misses_ >= 2 ? kFrameWait : kRepaintWait);
        probe_misses_ = painted ? 0 : probe_misses_ + 1;
        xcb_unmap_window(conn_, probe);
        xcb_flush(conn_);
    }

    // A 1×1 window in the root's top row the window manager leaves alone (override-redirect),
    // painted black by the server on each map, shown at zero opacity and with an empty input
    // region.
    xcb_window_t presence_probe()
    {
        if (probe_) {
            return probe_;
        }
        probe_ = xcb_generate_id(conn_);
        const std::uint32_t values[] = {0u, 1u}; // background pixel, override-redirect
        xcb_create_window(conn_, XCB_COPY_FROM_PARENT, probe_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        const std::uint32_t transparent = 0;
        xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, probe_, opacity_atom_, XCB_ATOM_CARDINAL, 32, 1,
                            &transparent);
        xcb_shape_rectangles(conn_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, probe_, 0, 0, 0,
                             nullptr);
        return probe_;
    }

    std::mutex mutex_;
    x11::Connection connection_;
    xcb_connection_t* conn_ = connection_.get();
    xcb_window_t root_ = 0;
    std::uint8_t depth_ = 0;
    bool has_shm_ = false;
    std::shared_ptr<SegmentPool> pool_ = std::make_shared<SegmentPool>(conn_);
    std::optional<x11::OpaqueRootReader> opaque_reader_; // before the connection closes
    std::uint8_t damage_event_ = 0;
    xcb_damage_damage_t damage_ = 0;
    xcb_atom_t compositor_atom_ = XCB_ATOM_NONE;
    xcb_atom_t opacity_atom_ = XCB_ATOM_NONE;
    xcb_window_t marker_ = 0;
    xcb_window_t probe_ = 0;
    int probe_x_ = 0;
    int probe_misses_ = 0;
};

} // namespace

std::unique_ptr<ScreenGrabber> make_screen_grabber()
{
    return std::make_unique<LinuxScreenGrabber>();
}

} // namespace velqa::platform
