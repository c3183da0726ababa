// Hand-made cell grids for the analysis and fill-method tests.
#pragma once

#include "grid_level.hpp"

#include <functional>

namespace velqa::test {

// A grid of known cells with a rectangle of hole cells; the others take paint's colour.
inline smart_erase::GridLevel painted_grid(
    std::size_t w, std::size_t h, std::size_t hx, std::size_t hy, std::size_t hw, std::size_t hh,
    const std::function<smart_erase::Colour(std::size_t, std::size_t)>& paint = [](std::size_t, std::size_t) {
        return smart_erase::Colour{};
    })
{
    smart_erase::GridLevel grid = smart_erase::new_grid_level(w, h);
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t i = y * w + x;
            grid.known[i] = 1;
            grid.hole[i] = x >= hx && x < hx + hw && y >= hy && y < hy + hh ? 1 : 0;
            if (grid.hole[i] == 0)
                grid.colours[i] = paint(x, y);
        }
    }
    return grid;
}

} // namespace velqa::test
