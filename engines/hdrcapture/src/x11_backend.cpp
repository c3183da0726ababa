// The X11 side of the engine: display topology from RandR (X11 has no HDR output, so every display
// reports HDR off and SDR white 1.0) and per-display frames from the root window through MIT-SHM,
// with XDamage telling a new desktop image from an unchanged one.
#include "capture_error.h"
#include "frame_source.h"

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

namespace velqa::hdr {
namespace {

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T> Reply<T> reply(T* raw)
{
    return Reply<T>(raw, &std::free);
}

struct Connection {
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = 0;

    Connection()
    {
        int screen_number = 0;
        conn = xcb_connect(nullptr, &screen_number);
        if (xcb_connection_has_error(conn)) {
            return;
        }
        auto it = xcb_setup_roots_iterator(xcb_get_setup(conn));
        for (int i = 0; i < screen_number && it.rem; ++i) {
            xcb_screen_next(&it);
        }
        root = it.data ? it.data->root : 0;
    }
    ~Connection() { xcb_disconnect(conn); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    bool ok() const { return conn && !xcb_connection_has_error(conn) && root; }
};

std::string atom_name(xcb_connection_t* conn, xcb_atom_t atom)
{
    auto r = reply(xcb_get_atom_name_reply(conn, xcb_get_atom_name(conn, atom), nullptr));
    if (!r) {
        return {};
    }
    return std::string(xcb_get_atom_name_name(r.get()),
                       static_cast<std::size_t>(xcb_get_atom_name_name_length(r.get())));
}

std::string output_name(xcb_connection_t* conn, xcb_randr_output_t output)
{
    auto r = reply(
        xcb_randr_get_output_info_reply(conn, xcb_randr_get_output_info(conn, output, XCB_CURRENT_TIME), nullptr));
    if (!r) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(r.get())),
                       static_cast<std::size_t>(xcb_randr_get_output_info_name_length(r.get())));
}

DisplayDescription describe(std::uint64_t index, std::string device, std::string friendly, std::int32_t x,
                            std::int32_t y, std::uint32_t w, std::uint32_t h)
{
    DisplayDescription d;
    d.device_name = std::move(device);
    d.friendly_name = friendly.empty() ? d.device_name : std::move(friendly);
    d.colour_encoding = colour_encoding_name(0);
    d.colour_space = 0;
    d.colour_space_name = colour_space_name(0);
    d.index = index;
    d.x = x;
    d.y = y;
    d.width = w;
    d.height = h;
    d.sdr_white_scale = sdr_white_scale_from_level(std::nullopt);
    return d;
}

// A shared-memory segment attached to the X server; removed from the system once both sides hold it.
class ShmSegment {
  public:
    ShmSegment(xcb_connection_t* conn, std::size_t size) : conn_(conn)
    {
        id_ = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (id_ < 0) {
            return;
        }
        void* addr = shmat(id_, nullptr, 0);
        if (addr == reinterpret_cast<void*>(-1)) {
            shmctl(id_, IPC_RMID, nullptr);
            id_ = -1;
            return;
        }
        data_ = static_cast<std::uint8_t*>(addr);
        seg_ = xcb_generate_id(conn);
        auto err = xcb_request_check(conn, xcb_shm_attach_checked(conn, seg_, static_cast<std::uint32_t>(id_), 0));
        shmctl(id_, IPC_RMID, nullptr);
        if (err) {
            std::free(err);
            shmdt(data_);
            data_ = nullptr;
            return;
        }
        size_ = size;
    }
    ~ShmSegment()
    {
        if (data_) {
            xcb_shm_detach(conn_, seg_);
            xcb_flush(conn_);
            shmdt(data_);
        }
    }
    ShmSegment(const ShmSegment&) = delete;
    ShmSegment& operator=(const ShmSegment&) = delete;
    bool ok() const { return data_ != nullptr; }
    std::size_t size() const { return size_; }
    std::uint8_t* data() const { return data_; }
    xcb_shm_seg_t id() const { return seg_; }

  private:
    xcb_connection_t* conn_;
    int id_ = -1;
    xcb_shm_seg_t seg_ = 0;
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

class X11FrameSource final : public FrameSource {
  public:
    explicit X11FrameSource(const DisplayDescription& display)
        : x_(static_cast<std::int16_t>(display.x)), y_(static_cast<std::int16_t>(display.y)), width_(display.width),
          height_(display.height)
    {
        if (!connection_.ok()) {
            throw std::runtime_error("Windows API error: cannot open the X display");
        }
        xcb_connection_t* c = connection_.conn;
        auto shm = reply(xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
        if (shm) {
            segment_ = std::make_unique<ShmSegment>(c, std::size_t{width_} * height_ * 4);
            if (!segment_->ok()) {
                segment_.reset();
            }
        }
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_damage_id);
        auto version = reply(xcb_damage_query_version_reply(
            c, xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
        if (ext && ext->present && version) {
            damage_event_ = static_cast<std::uint8_t>(ext->first_event + XCB_DAMAGE_NOTIFY);
            damage_ = xcb_generate_id(c);
            xcb_damage_create(c, damage_, connection_.root, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(c);
        }
        pixels_.resize(std::size_t{width_} * height_ * 4);
    }

    std::uint32_t mode_width() const override { return width_; }
    std::uint32_t mode_height() const override { return height_; }
    ContentFormat format() const override { return ContentFormat::bgra8; }
    int rotation_steps() const override { return 0; }

    AcquireStatus acquire_next_frame(std::uint32_t timeout_ms, SourceFrame& frame) override
    {
        if (xcb_connection_has_error(connection_.conn)) {
            return AcquireStatus::access_lost;
        }
        // Without damage tracking every acquire is a new image.
        const bool changed = first_ || !damage_ || drain_damage() || wait_for_damage(timeout_ms);
        if (xcb_connection_has_error(connection_.conn)) {
            return AcquireStatus::access_lost;
        }
        if (!changed) {
            return AcquireStatus::timeout;
        }
        if (damage_) {
            xcb_damage_subtract(connection_.conn, damage_, XCB_NONE, XCB_NONE);
        }
        if (!read_root()) {
            return AcquireStatus::access_lost;
        }
        first_ = false;
        frame.new_image = true;
        frame.format = ContentFormat::bgra8;
        frame.width = width_;
        frame.height = height_;
        frame.pitch = std::size_t{width_} * 4;
        frame.data = pixels_.data();
        return AcquireStatus::ok;
    }

    AcquireStatus release_frame() override { return AcquireStatus::ok; }

  private:
    bool drain_damage()
    {
        bool seen = false;
        while (xcb_generic_event_t* ev = xcb_poll_for_event(connection_.conn)) {
            seen = seen || (ev->response_type & 0x7F) == damage_event_;
            std::free(ev);
        }
        return seen;
    }

    bool wait_for_damage(std::uint32_t timeout_ms)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd pfd{xcb_get_file_descriptor(connection_.conn), POLLIN, 0};
            if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) {
                return false;
            }
            if (drain_damage()) {
                return true;
            }
            if (xcb_connection_has_error(connection_.conn)) {
                return false;
            }
        }
    }

    // X11 depth-24 pixels carry no alpha: the copy makes every pixel opaque.
    void copy_opaque(const std::uint8_t* src)
    {
        const auto* in = reinterpret_cast<const std::uint32_t*>(src);
        auto* out = reinterpret_cast<std::uint32_t*>(pixels_.data());
        const std::size_t n = std::size_t{width_} * height_;
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = in[i] | 0xFF000000u;
        }
    }

    bool read_root()
    {
        xcb_connection_t* c = connection_.conn;
        if (segment_) {
            auto r = reply(xcb_shm_get_image_reply(c,
                                                   xcb_shm_get_image(c, connection_.root, x_, y_,
                                                                     static_cast<std::uint16_t>(width_),
                                                                     static_cast<std::uint16_t>(height_), ~0u,
                                                                     XCB_IMAGE_FORMAT_Z_PIXMAP, segment_->id(), 0),
                                                   nullptr));
            if (r) {
                copy_opaque(segment_->data());
                return true;
            }
        }
        auto r = reply(xcb_get_image_reply(c,
                                           xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, connection_.root, x_, y_,
                                                         static_cast<std::uint16_t>(width_),
                                                         static_cast<std::uint16_t>(height_), ~0u),
                                           nullptr));
        if (!r || static_cast<std::size_t>(xcb_get_image_data_length(r.get())) < pixels_.size()) {
            return false;
        }
        copy_opaque(xcb_get_image_data(r.get()));
        return true;
    }

    Connection connection_;
    std::int16_t x_;
    std::int16_t y_;
    std::uint32_t width_;
    std::uint32_t height_;
    std::unique_ptr<ShmSegment> segment_;
    xcb_damage_damage_t damage_ = 0;
    std::uint8_t damage_event_ = 0;
    bool first_ = true;
    std::vector<std::uint8_t> pixels_;
};

class X11Backend final : public CaptureBackend {
  public:
    std::vector<DisplayDescription> query_topology() override
    {
        Connection connection;
        if (!connection.ok()) {
            throw errors::topology("EnumDisplayMonitors failed: cannot open the X display");
        }
        xcb_connection_t* c = connection.conn;
        auto monitors = reply(xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, connection.root, 1), nullptr));
        std::vector<DisplayDescription> displays;
        if (!monitors) {
            return root_only(connection);
        }
        std::uint64_t index = 1;
        for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
             xcb_randr_monitor_info_next(&it)) {
            const xcb_randr_monitor_info_t* m = it.data;
            if (m->width == 0 || m->height == 0) {
                continue;
            }
            std::string friendly = atom_name(c, m->name);
            std::string device = friendly;
            if (xcb_randr_monitor_info_outputs_length(m) > 0) {
                device = output_name(c, xcb_randr_monitor_info_outputs(m)[0]);
            }
            if (device.empty()) {
                device = friendly;
            }
            displays.push_back(describe(index++, device, friendly, m->x, m->y, m->width, m->height));
        }
        return displays.empty() ? root_only(connection) : displays;
    }

    int adapter_of(const DisplayDescription&) override { return 0; }

    std::unique_ptr<FrameSource> duplicate(const DisplayDescription& display) override
    {
        return std::make_unique<X11FrameSource>(display);
    }

  private:
    static std::vector<DisplayDescription> root_only(Connection& connection)
    {
        auto geometry =
            reply(xcb_get_geometry_reply(connection.conn, xcb_get_geometry(connection.conn, connection.root), nullptr));
        if (!geometry) {
            throw errors::topology("GetMonitorInfoW failed: cannot read the root window");
        }
        return {describe(1, "screen", "screen", 0, 0, geometry->width, geometry->height)};
    }
};

} // namespace

std::shared_ptr<CaptureBackend> make_x11_backend()
{
    return std::make_shared<X11Backend>();
}

} // namespace velqa::hdr
