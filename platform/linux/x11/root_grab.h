// Repeated grabs of one fixed rectangle of the root window over a private X connection (MIT-SHM
// when asked for and the server offers it, core GetImage otherwise), clipped to the root and filled black outside
// (GetImage fails with BadMatch outside the root), into one buffer reused for every grab.
#pragma once

#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/shm_segment.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace velqa::x11 {

class RootGrab {
  public:
    // Throws std::runtime_error with the reason when the source cannot be made.
    RootGrab(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, bool shared_memory = true);

    // The rectangle as BGRA (alpha 255), or null when the server refused the read.
    std::vector<std::uint8_t>* grab();
    // The same into out (exactly width x height x 4 bytes), straight from the server's pixels
    // when the rectangle lies inside the root: a recording's frame is not copied twice. False
    // when the server refused or out has another size.
    bool grab_into(std::span<std::uint8_t> out);

    std::int32_t x() const { return x_; }
    std::int32_t y() const { return y_; }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    // Whether grabs go through a shared-memory segment (false: core GetImage every time).
    bool shared_memory() const { return segment_ != nullptr; }
    // The connection the grabs go over (for reads that belong with them).
    const Connection& connection() const { return connection_; }

  private:
    // The part inside the root into frame, a buffer of the whole rectangle.
    bool read_clipped(std::uint8_t* frame);

    Connection connection_;
    std::int32_t x_, y_, width_, height_;
    // The part of the rectangle inside the root, in root coordinates.
    std::int32_t clip_x_ = 0, clip_y_ = 0, clip_w_ = 0, clip_h_ = 0;
    std::unique_ptr<ShmSegment> segment_;
    std::vector<std::uint8_t> pixels_;
};

} // namespace velqa::x11
