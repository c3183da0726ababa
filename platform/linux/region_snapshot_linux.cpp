// Grabs of one rectangle of the root window into a shared-memory segment made once.
#include "platform/region_snapshot.h"

#include "platform/linux/xcb_connection.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>
#include <stdexcept>

namespace velqa::platform {

namespace {

using linux_x11::take_reply;

class X11RegionSnapshot final : public RegionSnapshot {
  public:
    explicit X11RegionSnapshot(const QRect& rect) : rect_(rect)
    {
        if (!conn_.ok())
            throw std::runtime_error("cannot open the display");
        if (rect.isEmpty())
            throw std::runtime_error("empty region");
        bytes_ = static_cast<std::size_t>(rect.width()) * static_cast<std::size_t>(rect.height()) * 4;
        attach_segment();
    }

    ~X11RegionSnapshot() override
    {
        if (segment_ != 0)
            xcb_shm_detach(conn_.get(), segment_);
        xcb_flush(conn_.get());
        if (data_ != nullptr)
            shmdt(data_);
    }

    std::size_t size() const override { return bytes_; }

    bool grab_into(std::span<std::uint8_t> out) override
    {
        if (out.size() != bytes_)
            return false;
        if (segment_ != 0)
            return grab_shared(out);
        return grab_core(out);
    }

  private:
    void attach_segment()
    {
        auto version =
            take_reply(xcb_shm_query_version_reply(conn_.get(), xcb_shm_query_version(conn_.get()), nullptr));
        if (!version)
            return;
        const int id = shmget(IPC_PRIVATE, bytes_, IPC_CREAT | 0600);
        if (id < 0)
            return;
        void* addr = shmat(id, nullptr, 0);
        if (addr == reinterpret_cast<void*>(-1)) {
            shmctl(id, IPC_RMID, nullptr);
            return;
        }
        const xcb_shm_seg_t segment = xcb_generate_id(conn_.get());
        xcb_generic_error_t* error = xcb_request_check(
            conn_.get(), xcb_shm_attach_checked(conn_.get(), segment, static_cast<std::uint32_t>(id), 0));
        shmctl(id, IPC_RMID, nullptr); // removed from the system once both sides let go
        if (error != nullptr) {
            std::free(error);
            shmdt(addr);
            return;
        }
        segment_ = segment;
        data_ = addr;
    }

    bool grab_shared(std::span<std::uint8_t> out)
    {
        xcb_generic_error_t* error = nullptr;
        auto reply = take_reply(xcb_shm_get_image_reply(
            conn_.get(),
            xcb_shm_get_image(conn_.get(), conn_.root(), static_cast<std::int16_t>(rect_.x()),
                              static_cast<std::int16_t>(rect_.y()), static_cast<std::uint16_t>(rect_.width()),
                              static_cast<std::uint16_t>(rect_.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, 0),
            &error));
        std::free(error);
        if (!reply)
            return false;
        std::memcpy(out.data(), data_, bytes_);
        return true;
    }

    bool grab_core(std::span<std::uint8_t> out)
    {
        auto reply = take_reply(xcb_get_image_reply(
            conn_.get(),
            xcb_get_image(conn_.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, conn_.root(), static_cast<std::int16_t>(rect_.x()),
                          static_cast<std::int16_t>(rect_.y()), static_cast<std::uint16_t>(rect_.width()),
                          static_cast<std::uint16_t>(rect_.height()), ~0u),
            nullptr));
        if (!reply || static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) != bytes_)
            return false;
        std::memcpy(out.data(), xcb_get_image_data(reply.get()), bytes_);
        return true;
    }

    linux_x11::XcbConnection conn_;
    QRect rect_;
    std::size_t bytes_ = 0;
    xcb_shm_seg_t segment_ = 0;
    void* data_ = nullptr;
};

} // namespace

std::unique_ptr<RegionSnapshot> make_region_snapshot(const QRect& rect)
{
    return std::make_unique<X11RegionSnapshot>(rect);
}

} // namespace velqa::platform
