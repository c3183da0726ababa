// Entry point of the smart erase engine: argument contract, work region, cell grid, the order of
// the fill methods and the write-back at full resolution. Runs on the caller's thread.
#include "smart_erase.h"
#include "engine_frame.hpp"
#include "grid_level.hpp"
#include "parallel.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velqa::smart_erase {

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// 1,048,576 cells, for instance a grid of 1024 x 1024. cell_factor coarsens the grid until it
// fits, so this bounds the grid arrays whatever the size of the image.
constexpr u64 kMaxCells = u64{1} << 20;
// Must not be smaller than kMaxMargin: work_region subtracts the outer box's edges from the
// margin's edges in unsigned arithmetic, which would wrap if the margin reached past the outer
// box.
constexpr u64 kOuterReach = 512;
constexpr u64 kMaxMargin = 512;
constexpr u64 kLattice = 32;
constexpr std::size_t kGridRowsPerUnit = 8;  // rows of cells per worker when the grid is built
constexpr std::size_t kGridRowsPerPoll = 64; // rows of cells between two cancel polls there

// View of the caller's pixels, four bytes each with alpha in byte 3. at() checks no bounds;
// arguments_valid has established that every offset inside the image fits in 64 bits and in the
// buffer.
struct Image {
    const std::uint8_t* pixels;
    u64 width, height, stride;
    int red, blue; // byte positions of red and blue; green is byte 1 in both orders
    const std::uint8_t* at(u64 x, u64 y) const { return pixels + y * stride + x * 4; }
};

// The mask bytes cover only their own rectangle, packed w to a row, while all coordinates passed
// in are image pixels. set() subtracts x and y unsigned, so it may be asked only where covers()
// holds.
struct MaskRect {
    const std::uint8_t* bytes;
    u64 x, y, w, h;
    bool covers(u64 px, u64 py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    bool set(u64 px, u64 py) const { return bytes[(py - y) * w + (px - x)] != 0; }
};

// Half-open pixel rectangle: x1 and y1 lie one past the last column and row.
struct Box {
    u64 x0, y0, x1, y1;
};

// One attempt's working area: box in image pixels, f the side of a square cell in pixels, and room
// telling for each side whether the outer box still has pixels beyond it.
struct Region {
    Box box;
    Room room;
    u64 f = 1;
};

bool arguments_valid(const std::uint8_t* pixels, u64 pixels_len, u64 width, u64 height, u64 stride, u64 mask_x,
                     u64 mask_y, u64 mask_w, u64 mask_h, const std::uint8_t* mask, const std::uint8_t* out, u64 out_len)
{
    // A height of zero has to be refused before the next step, which computes height - 1.
    if (pixels == nullptr || mask == nullptr || out == nullptr || height == 0)
        return false;
    // All sums and products in 128 bits, so that no wrapping value can pass a bound.
    const u128 needed = u128{stride} * (height - 1) + u128{width} * 4;
    // Keeps pixels + y * stride + x * 4 free of wrapping later on. The last row counts only width
    // * 4 bytes, not a full stride: 100 x 50 pixels at stride 512 need 512 * 49 + 400 = 25488
    // bytes.
    if (needed > std::numeric_limits<u64>::max())
        return false;
    if (width == 0 || u128{stride} < u128{width} * 4 || u128{pixels_len} < needed)
        return false;
    if (mask_w == 0 || mask_h == 0 || mask_x + mask_w > width || mask_y + mask_h > height)
        return false;
    // An exact match, not a minimum, since out is addressed as packed rows of mask_w * 4 bytes.
    return u128{out_len} == u128{mask_w} * mask_h * 4;
}

// With a step of 32, 70 goes down to 64 and up to 96, and ceil_div(70, 32) is 3. The step must not
// be zero.
u64 round_down(u64 v, u64 step)
{
    return v / step * step;
}
u64 round_up(u64 v, u64 step)
{
    return (v + step - 1) / step * step;
}
u64 ceil_div(u64 a, u64 b)
{
    return (a + b - 1) / b;
}

// Smallest cell side that keeps the grid within kMaxCells. The square root gives a start near the
// answer, the first loop steps down while a finer grid still fits, and the second steps up until
// the rounded-up cell counts fit. For 3000 x 2000 pixels the start is 1; a side of 2 gives
// 1,500,000 cells, too many, and 3 gives 1000 x 667, which fits.
u64 cell_factor(u64 w, u64 h)
{
    const auto cells = [&](u64 f) { return u128{ceil_div(w, f)} * ceil_div(h, f); };
    // The cell count falls with f, and f^2 >= w h / 2^20 bounds it from below.
    auto f = static_cast<u64>(std::sqrt(static_cast<double>(w) * static_cast<double>(h) / kMaxCells));
    f = f > 2 ? f - 1 : 1;
    while (f > 1 && cells(f - 1) <= kMaxCells)
        --f;
    while (cells(f) > kMaxCells)
        ++f;
    return f;
}

// Widens the fill box by the margin and snaps the edges outwards to steps of kLattice counted from
// the outer box, not from the image. With fill.x0 = 1000, outer.x0 = 488 and a margin of 67, the
// left edge 933 is 445 from the outer edge, which rounds down to 416 and gives 904.
Region work_region(const Box& fill, const Box& outer, u64 margin, u64 width, u64 height)
{
    const u64 left = fill.x0 > margin ? fill.x0 - margin : 0;
    const u64 top = fill.y0 > margin ? fill.y0 - margin : 0;
    const u64 ux1 = outer.x0 + round_up(std::min(fill.x1 + margin, width) - outer.x0, kLattice);
    const u64 uy1 = outer.y0 + round_up(std::min(fill.y1 + margin, height) - outer.y0, kLattice);
    Region region;
    region.box = {outer.x0 + round_down(left - outer.x0, kLattice), outer.y0 + round_down(top - outer.y0, kLattice),
                  std::min(ux1, outer.x1), std::min(uy1, outer.y1)};
    // The right and bottom sides compare the edges before clipping; an edge that snapped onto or
    // past the outer box has no room left.
    region.room = {region.box.x0 > outer.x0, region.box.y0 > outer.y0, ux1 < outer.x1, uy1 < outer.y1};
    region.f = cell_factor(region.box.x1 - region.box.x0, region.box.y1 - region.box.y0);
    return region;
}

// One row of cells of the grid: which cells hold visible pixels or hole pixels, and the mean colour
// of each cell's visible pixels outside the hole. sums and counts are the caller's scratch rows.
void build_grid_row(const Image& image, const MaskRect& mask, const Region& region, u64 cy, GridLevel& grid,
                    std::vector<double>& sums, std::vector<u64>& counts)
{
    const Box& r = region.box;
    const u64 f = region.f;
    const u64 gw = grid.width;
    std::fill(sums.begin(), sums.end(), 0.0);
    std::fill(counts.begin(), counts.end(), 0);
    // The last row of cells may be cut short by the region's edge, so its pixel rows are clamped
    // here, as the columns are below.
    const u64 y_end = std::min(r.y0 + (cy + 1) * f, r.y1);
    for (u64 y = r.y0 + cy * f; y < y_end; ++y) {
        // Cell by cell along the row, the pixels of each in order: no division per pixel.
        for (u64 cx = 0, x = r.x0; cx < gw; ++cx) {
            const std::size_t cell = cy * gw + cx;
            for (const u64 x_end = std::min(x + f, r.x1); x < x_end; ++x) {
                const std::uint8_t* p = image.at(x, y);
                // A fully transparent pixel contributes nothing, so a cell made only of such
                // pixels stays unknown.
                if (p[3] == 0)
                    continue;
                grid.known[cell] = 1;
                // One masked visible pixel turns the whole cell into hole. covers() has to come
                // first because set() indexes the mask without a bounds check.
                if (mask.covers(x, y) && mask.set(x, y)) {
                    grid.hole[cell] = 1;
                    continue;
                }
                sums[cx * 3 + 0] += p[image.red];
                sums[cx * 3 + 1] += p[1];
                sums[cx * 3 + 2] += p[image.blue];
                ++counts[cx];
            }
        }
    }
    for (u64 cx = 0; cx < gw; ++cx) {
        const std::size_t cell = cy * gw + cx;
        // A hole cell gets no mean even if some of its pixels lie outside the mask, so the fill
        // methods rebuild it whole. The count check also prevents a division by zero.
        if (grid.hole[cell] != 0 || counts[cx] == 0)
            continue;
        for (int k = 0; k < 3; ++k)
            grid.colours[cell][k] = static_cast<float>(sums[cx * 3 + k] / static_cast<double>(counts[cx]));
    }
}

GridLevel build_grid(const Image& image, const MaskRect& mask, const Region& region, const Box& outer,
                     const CancelCheck& cancel)
{
    const Box& r = region.box;
    const u64 f = region.f;
    // Rounded up so that the edge pixels get cells too: 100 pixels at a side of 3 make 34 cells,
    // the last one a single pixel wide.
    const u64 gw = ceil_div(r.x1 - r.x0, f), gh = ceil_div(r.y1 - r.y0, f);
    GridLevel grid = new_grid_level(gw, gh);
    // Measured on the outer box rather than the region, so at the same cell side it does not
    // change when the margin grows.
    grid.extent = std::max<u64>(ceil_div(std::max(outer.x1 - outer.x0, outer.y1 - outer.y0), f), 1);
    // Every row of cells is summed by one worker only, from pixels no other row reads. The cancel
    // check stays on this thread, before every block of rows.
    for (u64 block = 0; block < gh; block += kGridRowsPerPoll) {
        cancel.poll();
        const u64 block_rows = std::min<u64>(kGridRowsPerPoll, gh - block);
        parallel_ranges(block_rows, kGridRowsPerUnit, [&](std::size_t first_row, std::size_t rows) {
            // The scratch rows belong to one range of rows, so workers never share them;
            // build_grid_row clears them for each row.
            std::vector<double> sums(gw * 3);
            std::vector<u64> counts(gw);
            for (u64 cy = block + first_row; cy < block + first_row + rows; ++cy)
                build_grid_row(image, mask, region, cy, grid, sums, counts);
        });
    }
    return grid;
}

// False sends the caller to a wider region, or ends the call when there is no room to grow.
bool has_valid_cell(const GridLevel& grid)
{
    for (std::size_t i = 0; i < grid.size(); ++i) {
        if (grid.valid(i))
            return true;
    }
    return false;
}

// method is the SMART_ERASE code that the call returns. colours covers the whole grid, not just
// the hole, because sample blends across the hole's edge.
struct Filled {
    int method = 0;
    std::vector<Colour> colours;
};

// The fill methods in their fixed order; nothing when the region must grow first.
std::optional<Filled> run_cascade(GridLevel& grid, bool can_grow, Room room, const CancelCheck& cancel)
{
    // The plane is tried on two rings in turn; the second gets its chance when the first has too
    // few cells or too many that miss the plane.
    const CellList ring2 = ring_cells(grid, 2, cancel);
    if (auto colours = fit_surface(grid, ring2, cancel))
        return Filled{SMART_ERASE_SURFACE, std::move(*colours)};
    const CellList ring4 = ring_cells(grid, 4, cancel);
    if (auto colours = fit_surface(grid, ring4, cancel))
        return Filled{SMART_ERASE_SURFACE, std::move(*colours)};
    const std::size_t band = choose_source_band(grid, cancel);
    // Asked only after both plane fits have failed, so smooth surroundings never cost a larger
    // region. Nothing is returned only when can_grow is set, which is what lets the loop in fill
    // end.
    if (can_grow && needs_larger_region(grid, band + 16, room))
        return std::nullopt;
    if (auto colours = fill_periodic(grid, cancel))
        return Filled{SMART_ERASE_PERIODIC, std::move(*colours)};
    if (membrane_suits(grid, ring4))
        return Filled{SMART_ERASE_MEMBRANE, fill_membrane(grid, cancel)};
    return Filled{SMART_ERASE_PATCH, synthesize_patches(grid, cancel)};
}

std::uint8_t to_byte(float v)
{
    const float rounded = std::round(v); // half away from zero
    return static_cast<std::uint8_t>(std::clamp(rounded, 0.0f, 255.0f));
}

// Colour of one image pixel, blended from the four cells whose centres surround it. At a cell side
// of 4, the pixel 5 columns into the region lies at 5.5 / 4 - 0.5 = 0.875, so it takes 1/8 from
// column 0 and 7/8 from column 1.
Colour sample(const GridLevel& grid, const std::vector<Colour>& colours, const Region& region, u64 x, u64 y)
{
    const u64 f = region.f;
    if (f == 1)
        return colours[(y - region.box.y0) * grid.width + (x - region.box.x0)];
    const float ff = static_cast<float>(f);
    const float gx = std::clamp((static_cast<float>(x - region.box.x0) + 0.5f) / ff - 0.5f, 0.0f,
                                static_cast<float>(grid.width - 1));
    const float gy = std::clamp((static_cast<float>(y - region.box.y0) + 0.5f) / ff - 0.5f, 0.0f,
                                static_cast<float>(grid.height - 1));
    const auto x0 = static_cast<std::size_t>(gx), y0 = static_cast<std::size_t>(gy);
    // At the last column or row both indices coincide, but the clamped position then gives the
    // second one a weight of zero, so no cell counts twice.
    const std::size_t x1 = std::min(x0 + 1, grid.width - 1), y1 = std::min(y0 + 1, grid.height - 1);
    const float wx = gx - static_cast<float>(x0), wy = gy - static_cast<float>(y0);
    const std::size_t cells[4] = {y0 * grid.width + x0, y0 * grid.width + x1, y1 * grid.width + x0,
                                  y1 * grid.width + x1};
    const float weights[4] = {(1 - wx) * (1 - wy), wx * (1 - wy), (1 - wx) * wy, wx * wy};
    float total = 0.0f;
    Colour sum{0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        // Unknown cells have no colour to give; leaving them out and dividing by the remaining
        // weight keeps them from tinting pixels beside transparent areas.
        if (!(weights[i] > 0.0f) || grid.known[cells[i]] == 0)
            continue;
        total += weights[i];
        for (int k = 0; k < 3; ++k)
            sum[k] += weights[i] * colours[cells[i]][k];
    }
    if (total > 0.0f) {
        for (int k = 0; k < 3; ++k)
            sum[k] /= total;
        return sum;
    }
    const auto rx = static_cast<std::size_t>(std::round(gx)), ry = static_cast<std::size_t>(std::round(gy));
    return colours[ry * grid.width + rx];
}

// Writes three colour bytes for masked visible pixels only. Their alpha, and all other pixels of
// the rectangle, keep what copy_source put there.
void write_back(const Image& image, const MaskRect& mask, const GridLevel& grid, const Filled& filled,
                const Region& region, std::uint8_t* out)
{
    for (u64 my = 0; my < mask.h; ++my) {
        for (u64 mx = 0; mx < mask.w; ++mx) {
            const u64 x = mask.x + mx, y = mask.y + my;
            if (mask.bytes[my * mask.w + mx] == 0 || image.at(x, y)[3] == 0)
                continue;
            const Colour c = sample(grid, filled.colours, region, x, y);
            std::uint8_t* o = out + (my * mask.w + mx) * 4;
            o[image.red] = to_byte(c[0]);
            o[1] = to_byte(c[1]);
            o[image.blue] = to_byte(c[2]);
        }
    }
}

// The mask rectangle of the source, row after row: out holds a complete picture from here on,
// and again after a failed fill.
void copy_source(const Image& image, const MaskRect& mask, std::uint8_t* out)
{
    // Copied row by row because the rows of out are packed while those of the image are stride
    // bytes apart.
    for (u64 row = 0; row < mask.h; ++row)
        std::memcpy(out + row * mask.w * 4, image.at(mask.x, mask.y + row), mask.w * 4);
}

// Finds the pixels to replace, then builds a grid and runs the cascade on growing regions until a
// method delivers. out is touched only by the first copy and by write_back, so the early returns
// leave the source picture in it.
int32_t fill(const Image& image, const MaskRect& mask, const CancelCheck& cancel, std::uint8_t* out)
{
    copy_source(image, mask, out);
    // One set of workers for every pass of the call, from the grid's first array to the last level.
    const WorkerScope workers;

    // Starts inverted so that the first pixel sets all four edges: a lone pixel at (10, 20) gives
    // 10, 20, 11, 21. Since x1 is exclusive, it stays 0 only when no pixel was found.
    Box fill_box{std::numeric_limits<u64>::max(), std::numeric_limits<u64>::max(), 0, 0};
    for (u64 my = 0; my < mask.h; ++my) {
        for (u64 mx = 0; mx < mask.w; ++mx) {
            const u64 x = mask.x + mx, y = mask.y + my;
            if (mask.bytes[my * mask.w + mx] == 0 || image.at(x, y)[3] == 0)
                continue;
            fill_box = {std::min(fill_box.x0, x), std::min(fill_box.y0, y), std::max(fill_box.x1, x + 1),
                        std::max(fill_box.y1, y + 1)};
        }
    }
    if (fill_box.x1 == 0)
        return SMART_ERASE_NOTHING;

    // Computed once for all attempts, so the snapped edges of every region count from the same
    // origin.
    const Box outer{fill_box.x0 > kOuterReach ? fill_box.x0 - kOuterReach : 0,
                    fill_box.y0 > kOuterReach ? fill_box.y0 - kOuterReach : 0,
                    std::min(fill_box.x1 + kOuterReach, image.width),
                    std::min(fill_box.y1 + kOuterReach, image.height)};
    u64 t = std::min(fill_box.x1 - fill_box.x0, fill_box.y1 - fill_box.y0) / 2;
    if (t < 33)
        t = 32;
    // Half the fill box's shorter side, held between 32 and 96, plus 32: a 200 x 80 box starts at
    // 72, and the start is always between 64 and 128.
    u64 margin = std::min<u64>(t, 96) + 32;

    // Every attempt that finds its surroundings too narrow retries on a region twice as wide.
    for (;;) {
        cancel.poll();
        const Region region = work_region(fill_box, outer, margin, image.width, image.height);
        GridLevel grid = build_grid(image, mask, region, outer, cancel);
        const Room room = region.room;
        // Doubling from at least 64 reaches kMaxMargin by the fourth attempt. Growing is then
        // ruled out, so that attempt has to fill, return or throw.
        const bool can_grow = margin < kMaxMargin && (room.left || room.top || room.right || room.bottom);
        std::optional<Filled> filled;
        if (has_valid_cell(grid))
            filled = run_cascade(grid, can_grow, room, cancel);
        else if (!can_grow)
            return SMART_ERASE_NO_SURROUNDINGS;
        if (filled) {
            write_back(image, mask, grid, *filled, region, out);
            return filled->method;
        }
        margin = std::min(margin * 2, kMaxMargin);
    }
}

} // namespace

} // namespace velqa::smart_erase

extern "C" int32_t smart_erase_fill(const uint8_t* pixels, uint64_t pixels_len, uint32_t width, uint32_t height,
                                    uint64_t stride, uint8_t bgra, uint32_t mask_x, uint32_t mask_y, uint32_t mask_w,
                                    uint32_t mask_h, const uint8_t* mask, SmartEraseCancelFn cancel, void* cancel_ctx,
                                    uint8_t* out, uint64_t out_len)
{
    using namespace velqa::smart_erase;
    return velqa::engine::guarded<int32_t>(SMART_ERASE_INVALID, [&]() -> int32_t {
        if (!arguments_valid(pixels, pixels_len, width, height, stride, mask_x, mask_y, mask_w, mask_h, mask, out,
                             out_len))
            return SMART_ERASE_INVALID;
        // Red and blue swap between bytes 0 and 2 with the pixel order; sums, means and fills stay
        // in red, green, blue order throughout.
        const Image image{pixels, width, height, stride, bgra != 0 ? 2 : 0, bgra != 0 ? 0 : 2};
        const MaskRect rect{mask, mask_x, mask_y, mask_w, mask_h};
        // These two exceptions are ordinary outcomes with codes of their own, so they are caught
        // here, before guarded sees them.
        try {
            return fill(image, rect, CancelCheck(cancel, cancel_ctx), out);
        } catch (const Cancelled&) {
            copy_source(image, rect, out);
            return SMART_ERASE_CANCELLED;
        } catch (const NoSource&) {
            copy_source(image, rect, out);
            return SMART_ERASE_NO_SURROUNDINGS;
        }
    });
}
