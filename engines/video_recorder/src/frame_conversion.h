// BGRA screen frames into the encoder's NV12: limited-range BT.601, chroma from the average of
// each 2 x 2 block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velqa::video_recorder {

// width and height even; bgra holds height rows of stride bytes (stride >= width * 4); nv12
// holds width * height * 3 / 2 bytes. Throws std::invalid_argument otherwise.
void bgra_to_nv12(std::span<const std::uint8_t> bgra, std::size_t stride, std::uint32_t width, std::uint32_t height,
                  std::span<std::uint8_t> nv12);

} // namespace velqa::video_recorder
