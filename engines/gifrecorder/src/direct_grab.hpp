// The plain screen grab of a recording: one fixed rectangle of the root window read over a private
// X connection (MIT-SHM when the server offers it), clipped to the root and filled black outside,
// into one buffer reused for every frame.
#pragma once

#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/shm_segment.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velqa::gif_engine {

class DirectGrab {
  public:
    // Throws std::runtime_error with the reason when the source cannot be made.
    DirectGrab(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

    // The rectangle as BGRA (alpha 255), or null when the server refused the read.
    const std::vector<std::uint8_t>* grab();

  private:
    bool read_clipped();

    x11::Connection connection_;
    std::int32_t x_, y_, width_, height_;
    // The part of the rectangle inside the root, in root coordinates.
    std::int32_t clip_x_ = 0, clip_y_ = 0, clip_w_ = 0, clip_h_ = 0;
    std::unique_ptr<x11::ShmSegment> segment_;
    std::vector<std::uint8_t> pixels_;
};

} // namespace velqa::gif_engine
