#include "grid_level.hpp"

#include <algorithm>

namespace velqa::smart_erase {

GridLevel new_grid_level(std::size_t width, std::size_t height)
{
    GridLevel grid;
    grid.width = width;
    grid.height = height;
    grid.extent = std::max(width, height);
    const std::size_t n = width * height;
    grid.colours.assign(n, Colour{0.0f, 0.0f, 0.0f});
    grid.hole.assign(n, 0);
    grid.known.assign(n, 0);
    grid.source.assign(n, 0);
    return grid;
}

CellList flagged_cells(const Flags& flags)
{
    CellList cells;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (flags[i] == 1)
            cells.push_back(i);
    }
    return cells;
}

std::size_t count_set(const Flags& flags)
{
    return static_cast<std::size_t>(std::count_if(flags.begin(), flags.end(), [](std::uint8_t f) { return f != 0; }));
}

HoleBox hole_box(const GridLevel& grid)
{
    HoleBox box;
    for (std::size_t y = 0; y < grid.height; ++y) {
        for (std::size_t x = 0; x < grid.width; ++x) {
            if (grid.hole[y * grid.width + x] == 0)
                continue;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x + 1);
            box.y1 = std::max(box.y1, y + 1);
        }
    }
    return box;
}

CellList ring_cells(const GridLevel& grid, int radius, const CancelCheck& cancel)
{
    Flags in_ring(grid.size(), 0);
    const long long w = static_cast<long long>(grid.width);
    const long long h = static_cast<long long>(grid.height);
    const long long limit = static_cast<long long>(radius) * (radius + 1);
    std::size_t seen = 0;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        if (grid.hole[i] == 0)
            continue;
        if (seen++ % 64 == 0)
            cancel.poll();
        const long long x = static_cast<long long>(i % grid.width);
        const long long y = static_cast<long long>(i / grid.width);
        for (long long dy = -radius; dy <= radius; ++dy) {
            for (long long dx = -radius; dx <= radius; ++dx) {
                if (dx * dx + dy * dy > limit)
                    continue;
                const long long nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                    continue;
                const auto n = static_cast<std::size_t>(ny * w + nx);
                if (grid.valid(n))
                    in_ring[n] = 1;
            }
        }
    }
    return flagged_cells(in_ring);
}

std::vector<std::size_t> nearest_flagged(std::size_t width, std::size_t height, const Flags& flags,
                                         const CancelCheck& cancel)
{
    const std::size_t n = width * height;
    std::vector<std::size_t> nearest(n, kNoCell);
    std::vector<std::size_t> queue;
    queue.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (flags[i] == 1) {
            nearest[i] = i;
            queue.push_back(i);
        }
    }
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const std::size_t cell = queue[head];
        if (cell % 4096 == 0)
            cancel.poll();
        const std::size_t x = cell % width, y = cell / width;
        const auto visit = [&](std::size_t neighbour) {
            if (nearest[neighbour] != kNoCell)
                return;
            nearest[neighbour] = nearest[cell];
            queue.push_back(neighbour);
        };
        if (x > 0)
            visit(cell - 1);
        if (x + 1 < width)
            visit(cell + 1);
        if (y > 0)
            visit(cell - width);
        if (y + 1 < height)
            visit(cell + width);
    }
    return nearest;
}

Flags complete_window_map(const Flags& flags, std::size_t width, std::size_t height, std::size_t radius)
{
    Flags centres(width * height, 0);
    const std::size_t side = 2 * radius + 1;
    if (width < side || height < side)
        return centres;
    // Summed-area table with one leading row and column of zeros.
    const std::size_t sw = width + 1;
    std::vector<std::uint32_t> sums(sw * (height + 1), 0);
    for (std::size_t y = 0; y < height; ++y) {
        std::uint32_t row = 0;
        for (std::size_t x = 0; x < width; ++x) {
            row += flags[y * width + x] != 0 ? 1u : 0u;
            sums[(y + 1) * sw + x + 1] = sums[y * sw + x + 1] + row;
        }
    }
    const auto full = static_cast<std::uint32_t>(side * side);
    for (std::size_t y = radius; y + radius < height; ++y) {
        for (std::size_t x = radius; x + radius < width; ++x) {
            const std::size_t x0 = x - radius, y0 = y - radius, x1 = x + radius + 1, y1 = y + radius + 1;
            const std::uint32_t sum = sums[y1 * sw + x1] - sums[y0 * sw + x1] - sums[y1 * sw + x0] + sums[y0 * sw + x0];
            centres[y * width + x] = sum == full ? 1 : 0;
        }
    }
    return centres;
}

std::size_t choose_source_band(GridLevel& grid, const CancelCheck& cancel)
{
    const HoleBox box = hole_box(grid);
    std::size_t band = 16;
    if (!box.empty()) {
        const std::size_t t = std::min(box.x1 - box.x0, box.y1 - box.y0);
        band = t > 33 ? t / 2 : 16;
    }
    band = std::min<std::size_t>(band, 96);

    const std::vector<std::size_t> nearest = nearest_flagged(grid.width, grid.height, grid.hole, cancel);
    for (;;) {
        cancel.poll();
        const double band_sq = static_cast<double>(band) * static_cast<double>(band);
        for (std::size_t i = 0; i < grid.size(); ++i) {
            std::uint8_t flag = 0;
            if (grid.valid(i) && nearest[i] != kNoCell) {
                const double dx = static_cast<double>(i % grid.width) - static_cast<double>(nearest[i] % grid.width);
                const double dy = static_cast<double>(i / grid.width) - static_cast<double>(nearest[i] / grid.width);
                flag = dx * dx + dy * dy <= band_sq ? 1 : 0;
            }
            grid.source[i] = flag;
        }
        if (count_set(complete_window_map(grid.source, grid.width, grid.height, 3)) >= 64 || band >= 512)
            return band;
        band = std::min<std::size_t>(2 * band, 512);
    }
}

bool needs_larger_region(const GridLevel& grid, std::size_t distance, Room room)
{
    const HoleBox box = hole_box(grid);
    return (room.left && box.x0 < distance) || (room.top && box.y0 < distance) ||
           (room.right && grid.width < distance + box.x1) || (room.bottom && grid.height < distance + box.y1);
}

} // namespace velqa::smart_erase
