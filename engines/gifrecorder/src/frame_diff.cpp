/*
 * Turns RGBA frames into palette indices and finds the rectangle of each later frame that needs
 * redrawing. index_full_frame has to run first, because diff_frame compares with the indices it
 * leaves in shown_. Later frames then go through diff_frame in order, each with the frame before
 * it as previous: diff_row judges the rows in parallel, asking tolerance how much colour error to
 * forgive, and diff_frame merges the rows, picks sparse or dense and updates shown_. Index 0 means
 * transparent, so quantiser results are stored one higher.
 */
#include "frame_diff.hpp"

#include "engine_parallel.hpp"

#include <cstdlib>

namespace velqa::gif_engine {

namespace {

constexpr int kSimilar = 2;
constexpr int kGradient = 2;
constexpr int kFlatTolerance = 2;
constexpr int kDetailTolerance = 10;
// The sparse form is used while the changed pixels stay below this share of the rectangle: of 1000
// pixels, 500 changes go sparse and 950 go dense.
constexpr float kSparseRatio = 0.9f;
constexpr std::size_t kRowGrain = 8;

bool same_rgb(const std::uint8_t* a, const std::uint8_t* b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

bool near_rgb(const std::uint8_t* a, const std::uint8_t* b, int limit)
{
    return std::abs(a[0] - b[0]) <= limit && std::abs(a[1] - b[1]) <= limit && std::abs(a[2] - b[2]) <= limit;
}

} // namespace

FrameDiffState::FrameDiffState(std::uint32_t width, std::uint32_t height)
    : width_(width), height_(height), shown_(std::size_t{width} * height), current_(shown_.size()),
      output_(shown_.size())
{
}

std::vector<std::uint8_t> FrameDiffState::index_full_frame(const std::uint8_t* frame, const NeuQuant& quantiser)
{
    engine::parallel_for(height_, kRowGrain, [&](std::size_t first, std::size_t end) {
        for (std::size_t p = first * width_; p < end * width_; ++p) {
            const std::uint8_t* px = frame + p * 4;
            // Adding 1 keeps 0 free for transparent; the result fits a byte as long as
            // nearest_index stays at 254 or below.
            current_[p] = static_cast<std::uint8_t>(quantiser.nearest_index(px[0], px[1], px[2], px[3]) + 1);
        }
    });
    shown_ = current_;
    return current_;
}

int FrameDiffState::tolerance(std::uint32_t x, std::uint32_t y, const std::uint8_t* previous,
                              const std::uint8_t* frame) const
{
    auto at = [&](const std::uint8_t* image, std::uint32_t px, std::uint32_t py) {
        return image + (std::size_t{py} * width_ + px) * 4;
    };
    const std::uint8_t* cur = at(frame, x, y);
    // Neighbours left, right, up, down: flat when none inside is dissimilar and two or more are similar.
    const std::int64_t neighbours[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    int similar = 0;
    bool dissimilar = false;
    for (const auto& offset : neighbours) {
        const std::int64_t nx = std::int64_t{x} + offset[0], ny = std::int64_t{y} + offset[1];
        // A frame edge takes neighbours away without counting against flatness: a corner pixel
        // still has two, enough when both are similar.
        if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_)
            continue;
        if (!near_rgb(at(frame, std::uint32_t(nx), std::uint32_t(ny)), cur, kSimilar)) {
            dissimilar = true;
            break;
        }
        ++similar;
    }
    if (!dissimilar && similar >= 2)
        return kFlatTolerance;

    // A uniform shift shared with both horizontal neighbours is a fade, not detail.
    if (x == 0 || x + 1 >= width_)
        return kDetailTolerance;
    const std::uint8_t* left = at(frame, x - 1, y);
    const std::uint8_t* right = at(frame, x + 1, y);
    const std::uint8_t* left_prev = at(previous, x - 1, y);
    const std::uint8_t* right_prev = at(previous, x + 1, y);
    const std::uint8_t* prev = at(previous, x, y);
    // A neighbour that did not change at all rules out a fade.
    if (same_rgb(left, left_prev) || same_rgb(right, right_prev))
        return kDetailTolerance;
    for (int c = 0; c < 3; ++c) {
        const int d = cur[c] - prev[c];
        const int dl = left[c] - left_prev[c];
        const int dr = right[c] - right_prev[c];
        // Example: the pixel moves by 5 and its neighbours by 6 and 4, so both are within 2 and it
        // is a fade; a neighbour moving by 8 is 3 away and makes it detail.
        if (std::abs(dl - d) > kGradient || std::abs(dr - d) > kGradient)
            return kDetailTolerance;
    }
    return kFlatTolerance;
}

FrameDiffState::RowChange FrameDiffState::diff_row(std::uint32_t y, const std::uint8_t* previous,
                                                   const std::uint8_t* frame, const std::uint8_t (&palette)[768],
                                                   const NeuQuant& quantiser)
{
    RowChange row;
    row.first = width_;
    for (std::uint32_t x = 0; x < width_; ++x) {
        const std::size_t p = std::size_t{y} * width_ + x;
        // Cleared before the early exits, so no mark from an earlier frame survives and a pixel
        // not redrawn stays transparent.
        output_[p] = 0;
        const std::uint8_t* cur = frame + p * 4;
        // An unchanged pixel keeps its entry in current_, which is right only if previous is the
        // frame handled last.
        if (same_rgb(cur, previous + p * 4))
            continue;
        const auto e = static_cast<std::uint8_t>(quantiser.nearest_index(cur[0], cur[1], cur[2], cur[3]) + 1);
        current_[p] = e;
        ++row.colour_changes;
        if (e == shown_[p])
            continue;
        const int limit = tolerance(x, y, previous, frame);
        // Measured against the shown colour, not the previous frame, so slow drift adds up: in a
        // flat area 1 and 2 steps away are forgiven, 3 are not.
        if (near_rgb(cur, &palette[std::size_t{shown_[p]} * 3], limit))
            continue;
        output_[p] = e;
        row.changed = true;
        row.first = std::min(row.first, x);
        row.last = x;
    }
    return row;
}

std::optional<DiffRect> FrameDiffState::diff_frame(const std::uint8_t* previous, const std::uint8_t* frame,
                                                   const std::uint8_t (&palette)[768], const NeuQuant& quantiser)
{
    std::vector<RowChange> rows(height_);
    // Each row writes only its own entries of rows, output_ and current_, so no lock is needed;
    // shown_ changes only afterwards.
    engine::parallel_for(height_, kRowGrain, [&](std::size_t first, std::size_t end) {
        for (std::size_t y = first; y < end; ++y)
            rows[y] = diff_row(static_cast<std::uint32_t>(y), previous, frame, palette, quantiser);
    });

    std::uint64_t colour_changes = 0;
    bool any = false;
    std::uint32_t top = 0, bottom = 0, left = width_, right = 0;
    for (std::uint32_t y = 0; y < height_; ++y) {
        colour_changes += rows[y].colour_changes;
        if (!rows[y].changed)
            continue;
        if (!any)
            top = y;
        any = true;
        bottom = y;
        left = std::min(left, rows[y].first);
        right = std::max(right, rows[y].last);
    }
    // Forgiven changes remain in current_ although nothing is drawn, ready for a later dense
    // rectangle.
    if (!any)
        return std::nullopt;

    DiffRect rect{left, top, right - left + 1, bottom - top + 1, {}};
    const float area = static_cast<float>(std::uint64_t{rect.width} * rect.height);
    const bool sparse = kSparseRatio * area > static_cast<float>(colour_changes);
    const std::vector<std::uint8_t>& chosen = sparse ? output_ : current_;
    rect.indices.resize(std::size_t{rect.width} * rect.height);
    for (std::uint32_t y = 0; y < rect.height; ++y)
        std::copy_n(&chosen[std::size_t{top + y} * width_ + left], rect.width,
                    &rect.indices[std::size_t{y} * rect.width]);

    if (sparse) {
        engine::parallel_for(height_, kRowGrain, [&](std::size_t first, std::size_t end) {
            // Outside the rectangle output_ holds only 0, so walking the whole frame updates just
            // the redrawn pixels.
            for (std::size_t p = first * width_; p < end * width_; ++p)
                if (output_[p] != 0)
                    shown_[p] = output_[p];
        });
    } else {
        // The dense rectangle redraws only its own pixels: outside it the viewer still sees the
        // old indices, so only the rectangle takes the latest colours.
        for (std::uint32_t y = top; y <= bottom; ++y)
            std::copy_n(&current_[std::size_t{y} * width_ + left], rect.width, &shown_[std::size_t{y} * width_ + left]);
    }
    return rect;
}

} // namespace velqa::gif_engine
