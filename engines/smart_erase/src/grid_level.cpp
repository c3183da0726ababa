#include "grid_level.hpp"
#include "parallel.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace velqa::smart_erase {

namespace {

constexpr std::size_t kRingRows = 32;   // of the grid per worker in the ring search
constexpr std::size_t kWindowRows = 64; // centre rows per worker in the complete-window map

// Flags are scanned eight at a time where they are all clear, as most of a level's hole flags
// and the flags around a hole are.
constexpr std::size_t kWord = sizeof(std::uint64_t);

bool all_clear(const std::uint8_t* flags)
{
    std::uint64_t word = 0;
    std::memcpy(&word, flags, kWord);
    return word == 0;
}

// The first set flag in [from, to), or to.
std::size_t first_set(const std::uint8_t* flags, std::size_t from, std::size_t to)
{
    while (from + kWord <= to && all_clear(flags + from))
        from += kWord;
    while (from < to && flags[from] == 0)
        ++from;
    return from;
}

// One past the last set flag in [from, to), or from.
std::size_t last_set_end(const std::uint8_t* flags, std::size_t from, std::size_t to)
{
    while (to >= from + kWord && all_clear(flags + to - kWord))
        to -= kWord;
    while (to > from && flags[to - 1] == 0)
        --to;
    return to;
}

} // namespace

GridLevel new_grid_level(std::size_t width, std::size_t height)
{
    GridLevel grid;
    grid.width = width;
    grid.height = height;
    grid.extent = std::max(width, height);
    // A fresh grid's pages are touched first by the workers that clear them.
    const std::size_t n = width * height;
    grid.colours = parallel_filled(n, Colour{0.0f, 0.0f, 0.0f});
    grid.hole = parallel_filled(n, std::uint8_t{0});
    grid.known = parallel_filled(n, std::uint8_t{0});
    grid.source = parallel_filled(n, std::uint8_t{0});
    return grid;
}

CellList flagged_cells(const Flags& flags)
{
    CellList cells;
    cells.reserve(static_cast<std::size_t>(std::count(flags.begin(), flags.end(), std::uint8_t{1})));
    const std::uint8_t* f = flags.data();
    const std::size_t n = flags.size();
    std::size_t i = 0;
    for (; i + kWord <= n; i += kWord) {
        if (all_clear(f + i))
            continue;
        for (std::size_t k = i; k < i + kWord; ++k) {
            if (f[k] == 1)
                cells.push_back(k);
        }
    }
    for (; i < n; ++i) {
        if (f[i] == 1)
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
        const std::uint8_t* row = grid.hole.data() + y * grid.width;
        const std::size_t first = first_set(row, 0, grid.width);
        if (first == grid.width)
            continue;
        box.x0 = std::min(box.x0, first);
        box.y0 = std::min(box.y0, y);
        box.x1 = std::max(box.x1, last_set_end(row, first, grid.width));
        box.y1 = y + 1;
    }
    return box;
}

CellList ring_cells(const GridLevel& grid, int radius, const CancelCheck& cancel)
{
    const std::size_t w = grid.width, h = grid.height;
    const auto r = static_cast<std::size_t>(radius);
    const std::size_t limit = r * (r + 1);
    std::size_t seen = 0;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        if (grid.hole[i] != 0 && seen++ % 64 == 0)
            cancel.poll();
    }
    // Per column, the smallest row distance to a hole cell within radius rows of the current row:
    // a cell is in the ring when some column within radius has dx^2 + that^2 inside the limit.
    // Far less work than stamping the disc of every hole cell, which a large hole made the cost.
    constexpr std::size_t kFar = std::numeric_limits<std::size_t>::max() / 4;
    Flags in_ring(grid.size());
    parallel_ranges(h, kRingRows, [&](std::size_t first_row, std::size_t rows) {
        std::vector<std::size_t> row_gap(w);
        for (std::size_t y = first_row; y < first_row + rows; ++y) {
            const std::size_t y0 = y >= r ? y - r : 0, y1 = std::min(y + r, h - 1);
            for (std::size_t x = 0; x < w; ++x) {
                std::size_t gap = kFar;
                for (std::size_t yy = y0; yy <= y1 && gap > 0; ++yy) {
                    if (grid.hole[yy * w + x] != 0)
                        gap = std::min(gap, yy > y ? yy - y : y - yy);
                }
                row_gap[x] = gap;
            }
            for (std::size_t x = 0; x < w; ++x) {
                std::uint8_t flag = 0;
                if (grid.valid(y * w + x)) {
                    const std::size_t x0 = x >= r ? x - r : 0, x1 = std::min(x + r, w - 1);
                    for (std::size_t xx = x0; xx <= x1 && flag == 0; ++xx) {
                        const std::size_t dx = xx > x ? xx - x : x - xx;
                        flag = row_gap[xx] != kFar && dx * dx + row_gap[xx] * row_gap[xx] <= limit ? 1 : 0;
                    }
                }
                in_ring[y * w + x] = flag;
            }
        }
    });
    return flagged_cells(in_ring);
}

namespace {

// The breadth-first walk of nearest_flagged from its seeds; every cell enters the queue at most
// once, so a queue of the grid's size, touched first in parallel, never grows. Index is the
// narrowest type that numbers every cell.
template <class Index>
void claim_outward(std::size_t width, std::size_t height, const Flags& flags, CellArray<std::size_t>& nearest,
                   const CancelCheck& cancel)
{
    const std::size_t n = width * height;
    const auto seed = [&](std::size_t i) { return flags[i] == 1; };
    CellArray<Index> queue = parallel_filled(n, Index{0});
    std::size_t tail = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!seed(i))
            continue;
        const std::size_t x = i % width, y = i / width;
        if ((x > 0 && !seed(i - 1)) || (x + 1 < width && !seed(i + 1)) || (y > 0 && !seed(i - width)) ||
            (y + 1 < height && !seed(i + width)))
            queue[tail++] = static_cast<Index>(i);
    }
    for (std::size_t head = 0; head < tail; ++head) {
        const std::size_t cell = queue[head];
        if (cell % 4096 == 0)
            cancel.poll();
        const std::size_t x = cell % width, y = cell / width;
        const auto visit = [&](std::size_t neighbour) {
            if (nearest[neighbour] != kNoCell)
                return;
            nearest[neighbour] = nearest[cell];
            queue[tail++] = static_cast<Index>(neighbour);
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
}

} // namespace

// Hole-free seeds have only seeds around them and claim nothing: leaving them out of the queue
// changes neither the order in which the others claim cells nor the result, and a large hole's
// interior was most of the queue.
CellArray<std::size_t> nearest_flagged(std::size_t width, std::size_t height, const Flags& flags,
                                       const CancelCheck& cancel)
{
    const std::size_t n = width * height;
    CellArray<std::size_t> nearest(n);
    parallel_ranges(n, kFillUnit, [&](std::size_t first, std::size_t count) {
        for (std::size_t i = first; i < first + count; ++i)
            nearest[i] = flags[i] == 1 ? i : kNoCell;
    });
    if (n <= std::numeric_limits<std::uint32_t>::max())
        claim_outward<std::uint32_t>(width, height, flags, nearest, cancel);
    else
        claim_outward<std::size_t>(width, height, flags, nearest, cancel);
    return nearest;
}

// Column counts over the last 2 radius + 1 rows, slid along each row: the same counts as a
// summed-area table without an array of the grid's size. Every worker takes a stretch of centre
// rows and starts its counts from the rows of its first window.
Flags complete_window_map(const Flags& flags, std::size_t width, std::size_t height, std::size_t radius)
{
    Flags centres(width * height, 0);
    const std::size_t side = 2 * radius + 1;
    if (width < side || height < side)
        return centres;
    const auto full = static_cast<std::uint32_t>(side * side);
    const auto add_row = [&](std::vector<std::uint32_t>& column, std::size_t y) {
        for (std::size_t x = 0; x < width; ++x)
            column[x] += flags[y * width + x] != 0 ? 1u : 0u;
    };
    parallel_ranges(height - 2 * radius, kWindowRows, [&](std::size_t first, std::size_t count) {
        // Centre row radius + j has the window rows j .. j + side - 1.
        std::vector<std::uint32_t> column(width, 0);
        for (std::size_t y = first; y + 1 < first + side; ++y)
            add_row(column, y);
        for (std::size_t j = first; j < first + count; ++j) {
            add_row(column, j + side - 1);
            if (j > first) {
                for (std::size_t x = 0; x < width; ++x)
                    column[x] -= flags[(j - 1) * width + x] != 0 ? 1u : 0u;
            }
            const std::size_t cy = j + radius;
            std::uint32_t sum = 0;
            for (std::size_t x = 0; x < side; ++x)
                sum += column[x];
            for (std::size_t cx = radius;; ++cx) {
                centres[cy * width + cx] = sum == full ? 1 : 0;
                if (cx + radius + 1 >= width)
                    break;
                sum += column[cx + radius + 1] - column[cx - radius];
            }
        }
    });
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

    const CellArray<std::size_t> nearest = nearest_flagged(grid.width, grid.height, grid.hole, cancel);
    for (;;) {
        cancel.poll();
        const double band_sq = static_cast<double>(band) * static_cast<double>(band);
        parallel_ranges(grid.size(), kFillUnit, [&](std::size_t first, std::size_t count) {
            for (std::size_t i = first; i < first + count; ++i) {
                std::uint8_t flag = 0;
                if (grid.valid(i) && nearest[i] != kNoCell) {
                    const double dx =
                        static_cast<double>(i % grid.width) - static_cast<double>(nearest[i] % grid.width);
                    const double dy =
                        static_cast<double>(i / grid.width) - static_cast<double>(nearest[i] / grid.width);
                    flag = dx * dx + dy * dy <= band_sq ? 1 : 0;
                }
                grid.source[i] = flag;
            }
        });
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
