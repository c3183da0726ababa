// Grabs of one rectangle of the root window into a shared-memory segment made once.
#include "platform/region_snapshot.h"

#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/reply.h"
#include "platform/linux/x11/shm_segment.h"

#include <xcb/xcb.h>

#include <cstring>
#include <optional>
#include <stdexcept>

namespace velqa::platform {

namespace {

// Works out the buffer size and the way of reading once, at construction, so that repeated grabs
// of the same rectangle only read and copy. It takes no lock of its own.
class X11RegionSnapshot final : public RegionSnapshot {
  public:
    // Throws when there is no display or the rectangle is empty, so a constructed object has a
    // size above zero.
    explicit X11RegionSnapshot(const QRect& rect) : rect_(rect)
    {
        if (!conn_.ok())
            throw std::runtime_error("cannot open the display");
        if (rect.isEmpty())
            throw std::runtime_error("empty region");
        // Four bytes a pixel: 100 by 50 gives 20000. Widening before multiplying keeps a large
        // area from overflowing int.
        bytes_ = static_cast<std::size_t>(rect.width()) * static_cast<std::size_t>(rect.height()) * 4;
        if (x11::shm_available(conn_.get())) {
            segment_.emplace(conn_.get(), bytes_);
            // A segment that could not be set up is dropped, and later grabs go through grab_core.
            if (!segment_->ok())
                segment_.reset();
        }
    }

    std::size_t size() const override { return bytes_; }

    bool grab_into(std::span<std::uint8_t> out) override
    {
        // The copies below write exactly bytes_, so a span of another size is refused.
        if (out.size() != bytes_)
            return false;
        if (segment_)
            return grab_shared(out);
        return grab_core(out);
    }

  private:
    bool grab_shared(std::span<std::uint8_t> out)
    {
        if (!segment_->read(conn_.root(), static_cast<std::int16_t>(rect_.x()), static_cast<std::int16_t>(rect_.y()),
                            static_cast<std::uint16_t>(rect_.width()), static_cast<std::uint16_t>(rect_.height())))
            return false;
        // The next grab overwrites the segment, so the caller gets a copy of the pixels.
        std::memcpy(out.data(), segment_->data(), bytes_);
        return true;
    }

    bool grab_core(std::span<std::uint8_t> out)
    {
        auto reply = x11::take_reply(xcb_get_image_reply(
            conn_.get(),
            xcb_get_image(conn_.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, conn_.root(), static_cast<std::int16_t>(rect_.x()),
                          static_cast<std::int16_t>(rect_.y()), static_cast<std::uint16_t>(rect_.width()),
                          static_cast<std::uint16_t>(rect_.height()), ~0u),
            nullptr));
        // No reply means the server refused, as it does for a rectangle that leaves the root. A
        // different length means the root does not use four bytes a pixel, and the copy would read
        // past the reply or fill out wrongly.
        if (!reply || static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) != bytes_)
            return false;
        std::memcpy(out.data(), xcb_get_image_data(reply.get()), bytes_);
        return true;
    }

    // Declared first: the segment detaches through the connection, so it must go before it.
    x11::Connection conn_;
    QRect rect_;
    std::size_t bytes_ = 0;
    std::optional<x11::ShmSegment> segment_;
};

} // namespace

std::unique_ptr<RegionSnapshot> make_region_snapshot(const QRect& rect)
{
    return std::make_unique<X11RegionSnapshot>(rect);
}

} // namespace velqa::platform
