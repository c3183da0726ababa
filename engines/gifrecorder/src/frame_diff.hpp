// What each later GIF frame must redraw: the export keeps, in palette indices, what a viewer sees
// so far (`shown`), compares every new frame with it while forgiving JPEG noise, and answers with
// the rectangle of marked pixels (sparse: the rest transparent) or of latest colours (dense).
#pragma once

#include "neuquant.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace velqa::gif_engine {

struct DiffRect {
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> indices; // width x height
};

class FrameDiffState {
  public:
    FrameDiffState(std::uint32_t width, std::uint32_t height);

    // The first frame (RGBA): every pixel's index; `shown` and `current` become it.
    std::vector<std::uint8_t> index_full_frame(const std::uint8_t* frame, const NeuQuant& quantiser);
    // A later frame against the prepared frame before it; nothing when no pixel needs redrawing.
    std::optional<DiffRect> diff_frame(const std::uint8_t* previous, const std::uint8_t* frame,
                                       const std::uint8_t (&palette)[768], const NeuQuant& quantiser);

    const std::vector<std::uint8_t>& shown() const { return shown_; }

  private:
    struct RowChange {
        bool changed = false;
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::uint64_t colour_changes = 0;
    };
    RowChange diff_row(std::uint32_t y, const std::uint8_t* previous, const std::uint8_t* frame,
                       const std::uint8_t (&palette)[768], const NeuQuant& quantiser);
    int tolerance(std::uint32_t x, std::uint32_t y, const std::uint8_t* previous, const std::uint8_t* frame) const;

    std::uint32_t width_;
    std::uint32_t height_;
    std::vector<std::uint8_t> shown_;
    std::vector<std::uint8_t> current_;
    std::vector<std::uint8_t> output_;
};

} // namespace velqa::gif_engine
