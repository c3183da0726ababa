// The cell grid every fill method works on, and the analyses several methods share.
// Everything here is called on the thread of the smart_erase_fill call; some passes hand their cells to workers.
#pragma once

#include "parallel.hpp"
#include "smart_erase.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace velqa::smart_erase {

using Colour = std::array<float, 3>; // red, green, blue on the 0 to 255 scale
using Flags = CellArray<std::uint8_t>;

// Squared Euclidean distance of two colour triples (RGB or Lab).
inline float distance_sq(const Colour& a, const Colour& b)
{
    float sum = 0.0f;
    for (int k = 0; k < 3; ++k)
        sum += (a[k] - b[k]) * (a[k] - b[k]);
    return sum;
}
using CellList = std::vector<std::size_t>; // ascending cell indices

inline constexpr std::size_t kNoCell = std::numeric_limits<std::size_t>::max();

// Thrown by a cancel poll that was answered with yes; caught at the entry point.
struct Cancelled {};
// Thrown when patch synthesis finds no source patch at any size; caught at the entry point.
struct NoSource {};

// The caller's cancel pair; a null function never cancels.
class CancelCheck {
  public:
    CancelCheck(SmartEraseCancelFn fn = nullptr, void* ctx = nullptr) : fn_(fn), ctx_(ctx) {}
    void poll() const
    {
        if (fn_ != nullptr && fn_(ctx_) != 0)
            throw Cancelled{};
    }

  private:
    SmartEraseCancelFn fn_;
    void* ctx_;
};

struct GridLevel {
    CellArray<Colour> colours;
    Flags hole;
    Flags known;
    Flags source;
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t extent = 0; // a length in cells that scales the patch search

    std::size_t size() const { return width * height; }
    bool valid(std::size_t i) const { return known[i] != 0 && hole[i] == 0; }
};

GridLevel new_grid_level(std::size_t width, std::size_t height);

CellList flagged_cells(const Flags& flags);

// Bounding box of the hole cells, end exclusive; for a grid without holes x0 = y0 = the largest
// value and x1 = y1 = 0.
struct HoleBox {
    std::size_t x0 = kNoCell, y0 = kNoCell, x1 = 0, y1 = 0;
    bool empty() const { return x1 == 0; }
};
HoleBox hole_box(const GridLevel& grid);

CellList ring_cells(const GridLevel& grid, int radius, const CancelCheck& cancel);

// The nearest flagged cell (by 4-neighbour steps) of every cell, kNoCell where none is reachable.
CellArray<std::size_t> nearest_flagged(std::size_t width, std::size_t height, const Flags& flags,
                                       const CancelCheck& cancel);

// 1 for every cell whose (2 radius + 1)^2 window lies inside the grid with every flag set.
Flags complete_window_map(const Flags& flags, std::size_t width, std::size_t height, std::size_t radius);

std::size_t count_set(const Flags& flags);

// Fills the grid's source flags and returns the band width in cells.
std::size_t choose_source_band(GridLevel& grid, const CancelCheck& cancel);

// Where the work region can still move outward.
struct Room {
    bool left = false, top = false, right = false, bottom = false;
};
bool needs_larger_region(const GridLevel& grid, std::size_t distance, Room room);

// The fill methods: a new colour array for the whole grid, or nothing when not applicable.
std::optional<std::vector<Colour>> fit_surface(const GridLevel& grid, const CellList& ring, const CancelCheck& cancel);
std::optional<std::vector<Colour>> fill_periodic(const GridLevel& grid, const CancelCheck& cancel);
bool membrane_suits(const GridLevel& grid, const CellList& ring);
std::vector<Colour> fill_membrane(const GridLevel& grid, const CancelCheck& cancel);
std::vector<Colour> synthesize_patches(const GridLevel& grid, const CancelCheck& cancel);

} // namespace velqa::smart_erase
