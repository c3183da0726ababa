#include "ocr_pipeline.h"

#include "engine_frame.hpp"
#include "engine_parallel.hpp"
#include "ocr_error.h"
#include "platform/base/cpu_count.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

namespace velqa::ocr {

namespace {

constexpr std::size_t kMinCanvasSide = 128;
constexpr std::size_t kCanvasAlign = 32;
constexpr std::size_t kTileFrom = 1440;
constexpr std::size_t kTileLength = 960;
constexpr std::size_t kTileStep = 768;
constexpr std::size_t kTileCutFrom = 1248;
constexpr float kRamp = 192.0f;
// A tile cut out of dense print, its lines running off both of its sides, comes back from the
// detector with its lines in broken pieces and stretches of them lost; the same tile inside a
// band of the page's ground is read whole. Each tile of a tiled page is read so. A band of 16 px
// was enough for sans print at 18 px pitches; serif print at a 16 px pitch kept coming back in
// pieces inside it (a 4K page of it read at CER 0.71 in 606 boxes for its 184 lines; 0.10 in
// 434 inside 48 px).
constexpr std::size_t kTileMargin = 48;
constexpr float kMean[3] = {0.485f, 0.456f, 0.406f};
constexpr float kStd[3] = {0.229f, 0.224f, 0.225f};
constexpr std::size_t kCell = 16;
constexpr int kLumaStep = 8;
constexpr std::size_t kDilation = 3;
constexpr float kBinaryThreshold = 0.3f;
constexpr std::size_t kMinComponent = 4;
constexpr float kMinBoxScore = 0.5f;
constexpr float kMinBoxSide = 3.0f;
constexpr std::size_t kFillRows = 32;
constexpr float kLowLineShare = 0.75f;
// Small print is read through a box this many times as high as its glyphs' rows, when its own is
// lower, and grown by at most kMostInkGrowth of its height.
constexpr float kInkMargin = 1.5f;
constexpr float kMostInkGrowth = 1.25f;
// Glyph rows up to this many pixels make small print.
constexpr std::size_t kSmallInkRows = 15;
// A pixel is ink when its luma stands this share of the crop's largest step away from the ground.
constexpr int kInkShareOfStep = 40;
constexpr int kLeastInkStep = 24;

std::size_t canvas_side(std::size_t n)
{
    const std::size_t side = std::max(n, kMinCanvasSide);
    return (side + kCanvasAlign - 1) / kCanvasAlign * kCanvasAlign;
}

int luma(const uint8_t* p)
{
    return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000;
}

float ramp_weight(std::size_t i, std::size_t start, std::size_t len, std::size_t canvas)
{
    float w = 1.0f;
    if (start > 0)
        w = std::min(w, (static_cast<float>(i) + 0.5f) / kRamp);
    if (start + len < canvas)
        w = std::min(w, (static_cast<float>(len - i) - 0.5f) / kRamp);
    return w;
}

bool inside(const PointList& rect, float px, float py)
{
    int sign = 0;
    for (std::size_t i = 0; i < rect.size(); ++i) {
        const Point a = rect[i], b = rect[(i + 1) % rect.size()];
        const float c = (py - a.y) * (b.x - a.x) - (px - a.x) * (b.y - a.y);
        if (c == 0)
            continue;
        const int s = c > 0 ? 1 : -1;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return false;
    }
    return true;
}

std::size_t to_index(float v)
{
    return v <= 0 ? 0 : static_cast<std::size_t>(v);
}

float point_distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

using Pixels = std::vector<std::pair<uint32_t, uint32_t>>;

// The mean probability of the map's pixels inside a rectangle; none when no pixel is.
std::optional<double> score_inside(const PointList& rect, std::span<const float> prob, std::size_t w, std::size_t h)
{
    float min_x = rect[0].x, max_x = rect[0].x, min_y = rect[0].y, max_y = rect[0].y;
    for (const Point& p : rect) {
        min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
    }
    std::size_t x0 = std::min(to_index(std::floor(min_x)), w - 1), y0 = std::min(to_index(std::floor(min_y)), h - 1);
    std::size_t x1 = to_index(std::ceil(max_x)), y1 = to_index(std::ceil(max_y));
    if (x1 < x0 || y1 < y0)
        return std::nullopt;
    x1 = std::max(std::min(x1, w - 1), x0);
    y1 = std::max(std::min(y1, h - 1), y0);
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t y = y0; y <= y1; ++y)
        for (std::size_t x = x0; x <= x1; ++x)
            if (inside(rect, static_cast<float>(x), static_cast<float>(y))) {
                sum += prob[y * w + x];
                ++count;
            }
    if (count == 0)
        return std::nullopt;
    return sum / static_cast<double>(count);
}

// A line of dense print whose map is a few rows high along its length, with a pixel or two of a
// glyph's map a row above or below it somewhere, gets a rectangle those rows higher over its
// whole length: mostly empty, it scored below kMinBoxScore though the line's own pixels stood
// near 1, and the line was lost from that point on (three lines of a serif 4K page, half of
// each). A component of kLeastSplitComponent pixels or more that scores too low is scored again
// without its rows above and below that hold fewer than kStrayRowShare of its fullest row's
// pixels, and boxed so. Rows inside, such as a bridge between two lines, stay.
constexpr std::size_t kLeastSplitComponent = 64;
constexpr float kStrayRowShare = 0.05f;

Pixels without_stray_rows(const Pixels& pixels)
{
    uint32_t top = UINT32_MAX, bottom = 0;
    for (auto [x, y] : pixels)
        top = std::min(top, y), bottom = std::max(bottom, y);
    std::vector<std::size_t> rows(bottom - top + 1, 0);
    for (auto [x, y] : pixels)
        ++rows[y - top];
    const float fullest = static_cast<float>(*std::max_element(rows.begin(), rows.end()));
    const auto dense = [&](std::size_t n) { return static_cast<float>(n) >= kStrayRowShare * fullest; };
    const uint32_t first = top + static_cast<uint32_t>(std::find_if(rows.begin(), rows.end(), dense) - rows.begin());
    const uint32_t last =
        bottom - static_cast<uint32_t>(std::find_if(rows.rbegin(), rows.rend(), dense) - rows.rbegin());
    Pixels kept;
    for (auto [x, y] : pixels)
        if (y >= first && y <= last)
            kept.emplace_back(x, y);
    return kept;
}

PointList pixel_rect(const Pixels& pixels)
{
    PointList points;
    points.reserve(pixels.size());
    for (auto [x, y] : pixels)
        points.push_back({static_cast<float>(x), static_cast<float>(y)});
    return ppocr_min_area_rect(ppocr_convex_hull(std::move(points)));
}

std::optional<Box> box_of_component(const Pixels& pixels, std::span<const float> prob, std::size_t w, std::size_t h)
{
    PointList rect = pixel_rect(pixels);
    const auto scores = [&](const PointList& r) { return score_inside(r, prob, w, h).value_or(0) >= kMinBoxScore; };
    if (!scores(rect)) {
        if (pixels.size() < kLeastSplitComponent)
            return std::nullopt;
        const Pixels kept = without_stray_rows(pixels);
        if (kept.size() == pixels.size() || !scores(rect = pixel_rect(kept)))
            return std::nullopt;
    }
    PointList box = ppocr_min_area_rect(ppocr_convex_hull(ppocr_expand_box(rect)));
    if (std::min(point_distance(box[0], box[1]), point_distance(box[1], box[2])) < kMinBoxSide)
        return std::nullopt;
    for (Point& p : box) {
        p.x = std::clamp(p.x, 0.0f, static_cast<float>(w - 1));
        p.y = std::clamp(p.y, 0.0f, static_cast<float>(h - 1));
    }
    box = ppocr_order_corners(box);
    return Box{box[0], box[1], box[2], box[3]};
}

// The pixels of a w × h bitmap marked 1 that join (x, y) side to side, marked 2 as they are
// reached, into out; stack is the search's room.
void flood_marked(uint8_t* marks, std::size_t w, std::size_t h, std::size_t x, std::size_t y,
                  std::vector<std::pair<uint32_t, uint32_t>>& stack, std::vector<std::pair<uint32_t, uint32_t>>& out)
{
    marks[y * w + x] = 2;
    stack.emplace_back(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        out.emplace_back(px, py);
        const auto visit = [&](std::size_t nx, std::size_t ny) {
            uint8_t& mark = marks[ny * w + nx];
            if (mark == 1) {
                mark = 2;
                stack.emplace_back(static_cast<uint32_t>(nx), static_cast<uint32_t>(ny));
            }
        };
        if (px > 0)
            visit(px - 1, py);
        if (px + 1 < w)
            visit(px + 1, py);
        if (py > 0)
            visit(px, py - 1);
        if (py + 1 < h)
            visit(px, py + 1);
    }
}

// Lines of dense print set close (serif 12 px at a 16 px pitch) touch in the map above the
// threshold, and a component of several lines scores below kMinBoxScore over its gaps: all of
// them were lost. Such a component is parted again at the next of kSplitThresholds until each
// line's core stands alone, and each part is scored and boxed on its own.
constexpr float kSplitThresholds[] = {0.5f, 0.6f, 0.7f, 0.8f};

// The parts of a component whose pixels lie above threshold, joined side to side.
std::vector<std::vector<std::pair<uint32_t, uint32_t>>>
split_component(const std::vector<std::pair<uint32_t, uint32_t>>& pixels, std::span<const float> prob, std::size_t w,
                float threshold)
{
    uint32_t x0 = UINT32_MAX, y0 = UINT32_MAX, x1 = 0, y1 = 0;
    for (auto [x, y] : pixels) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    const std::size_t bw = x1 - x0 + 1, bh = y1 - y0 + 1;
    std::vector<uint8_t> core(bw * bh, 0); // 1: above the threshold, 2: reached
    for (auto [x, y] : pixels)
        if (prob[std::size_t(y) * w + x] > threshold)
            core[(y - y0) * bw + (x - x0)] = 1;
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> parts;
    std::vector<std::pair<uint32_t, uint32_t>> stack;
    for (std::size_t at = 0; at < core.size(); ++at) {
        if (core[at] != 1)
            continue;
        parts.emplace_back();
        flood_marked(core.data(), bw, bh, at % bw, at / bw, stack, parts.back());
        for (auto& [x, y] : parts.back())
            x += x0, y += y0;
    }
    return parts;
}

// The boxes of a component's parts from kSplitThresholds[level] on: a part that scores too low
// is parted again at the next threshold.
std::vector<Box> split_boxes(const std::vector<std::pair<uint32_t, uint32_t>>& pixels, std::span<const float> prob,
                             std::size_t w, std::size_t h, std::size_t level = 0)
{
    std::vector<Box> boxes;
    if (level >= std::size(kSplitThresholds))
        return boxes;
    for (const auto& part : split_component(pixels, prob, w, kSplitThresholds[level])) {
        if (part.size() < kMinComponent)
            continue;
        if (auto piece = box_of_component(part, prob, w, h)) {
            boxes.push_back(*piece);
        } else if (part.size() >= kLeastSplitComponent) {
            const std::vector<Box> finer = split_boxes(part, prob, w, h, level + 1);
            boxes.insert(boxes.end(), finer.begin(), finer.end());
        }
    }
    return boxes;
}

// A component of two or more lines may also score above kMinBoxScore: its box, far higher than
// the page's lines, read as one line, and the recogniser gave back one of them at most. A level
// box kStackedLineHeights of the typical line high or more is parted as a low-scoring one is, when
// its parts stand one above the other.
constexpr float kStackedLineHeights = 1.7f;
constexpr std::size_t kLeastTypicalLines = 8;

float short_side(const Box& b)
{
    return std::min(point_distance(b[0], b[1]), point_distance(b[0], b[3]));
}

void part_stacked_lines(std::vector<Box>& boxes, std::vector<std::vector<std::pair<uint32_t, uint32_t>>>& components,
                        std::span<const float> prob, std::size_t w, std::size_t h)
{
    if (boxes.size() < kLeastTypicalLines)
        return;
    std::vector<float> sides;
    for (const Box& b : boxes)
        sides.push_back(short_side(b));
    std::nth_element(sides.begin(), sides.begin() + std::ptrdiff_t(sides.size() / 2), sides.end());
    const float typical = sides[sides.size() / 2];
    const std::size_t n = boxes.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Box b = boxes[i];
        if (components[i].empty() || short_side(b) < kStackedLineHeights * typical ||
            point_distance(b[0], b[1]) < point_distance(b[0], b[3]))
            continue;
        std::vector<Box> parts = split_boxes(components[i], prob, w, h);
        float top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();
        for (const Box& part : parts) {
            const float middle = (part[0].y + part[2].y) * 0.5f;
            top = std::min(top, middle), bottom = std::max(bottom, middle);
        }
        if (parts.size() < 2 || bottom - top < 0.5f * typical)
            continue;
        boxes[i] = parts[0];
        components[i].clear();
        for (std::size_t k = 1; k < parts.size(); ++k)
            boxes.push_back(parts[k]);
    }
}

// The detection canvas: the image centred in a padded area whose sides are multiples of 32.
struct Canvas {
    const RgbImage& image;
    std::size_t width, height, left, top;
    uint8_t pad[3];
};

using PlaneTable = float[3][256];

// The tile's input tensor filled from the canvas, inside a band of margin pixels of the ground
// on every side, into input (room for at least that) and run through the detection session.
OrtTensor run_tile(OrtSession& det, const Canvas& canvas, const DetTile& tile, std::size_t margin,
                   const PlaneTable& lut, float* input, const StoppableRuns& runs)
{
    const RgbImage& image = canvas.image;
    const std::size_t w = image.width, h = image.height, left = canvas.left, top = canvas.top;
    const std::size_t in_w = tile.width + 2 * margin, in_h = tile.height + 2 * margin;
    const std::size_t plane = in_w * in_h;
    // Rows are filled side by side on the engine pool: each value is a table look-up of its own.
    velqa::engine::parallel_for(in_h, kFillRows, [&](std::size_t first, std::size_t end) {
        for (std::size_t row = first; row < end; ++row) {
            const bool row_in_tile = row >= margin && row < margin + tile.height;
            const std::size_t Y = tile.y + row - margin;
            const bool row_in = row_in_tile && Y >= top && Y < top + h;
            const uint8_t* src = row_in ? image.pixels + (Y - top) * image.stride : nullptr;
            float* p0 = &input[row * in_w];
            float* p1 = p0 + plane;
            float* p2 = p1 + plane;
            for (std::size_t col = 0; col < in_w; ++col) {
                const bool col_in_tile = col >= margin && col < margin + tile.width;
                const std::size_t X = tile.x + col - margin;
                const uint8_t* b =
                    row_in && col_in_tile && X >= left && X < left + w ? src + (X - left) * 3 : canvas.pad;
                p0[col] = lut[0][b[2]];
                p1[col] = lut[1][b[1]];
                p2[col] = lut[2][b[0]];
            }
        }
    });
    return det.run({1, 3, static_cast<int64_t>(in_h), static_cast<int64_t>(in_w)}, input, plane * 3,
                   "det 推理失败: ", runs);
}

// The part of a tile over the image, in tile pixels: columns [col0, col1) and rows [row0, row1).
struct TilePart {
    std::size_t col0, col1, row0, row1;
    bool empty() const { return col0 >= col1 || row0 >= row1; }
};

TilePart image_part(const Canvas& canvas, const DetTile& tile)
{
    const std::size_t w = canvas.image.width, h = canvas.image.height, left = canvas.left, top = canvas.top;
    return {left > tile.x ? left - tile.x : 0, std::min(tile.width, left + w > tile.x ? left + w - tile.x : 0),
            top > tile.y ? top - tile.y : 0, std::min(tile.height, top + h > tile.y ? top + h - tile.y : 0)};
}

// Whether the tile's map can add anything that the texture mask keeps.
bool tile_meets_texture(const Canvas& canvas, const DetTile& tile, const TextureCells& texture)
{
    const TilePart part = image_part(canvas, tile);
    if (part.empty())
        return false;
    return texture.any_kept(tile.x + part.col0 - canvas.left, tile.y + part.row0 - canvas.top,
                            tile.x + part.col1 - canvas.left, tile.y + part.row1 - canvas.top);
}

// Adds the tile's map (read with margin pixels of ground about it), weighted by its ramps, to the
// image's probability map.
void blend_tile(const Canvas& canvas, const DetTile& tile, std::size_t margin, const OrtTensor& out,
                std::span<float> prob)
{
    const std::size_t w = canvas.image.width, top = canvas.top, left = canvas.left;
    const std::size_t in_w = tile.width + 2 * margin, in_h = tile.height + 2 * margin;
    if (out.count != in_w * in_h)
        throw OcrError("det 输出形状 " + format_shape(out.shape) + " 与输入 " + std::to_string(in_w) + "x" +
                       std::to_string(in_h) + " 不符");
    // Only the image part of the tile counts.
    const TilePart part = image_part(canvas, tile);
    const std::size_t col0 = part.col0, col1 = part.col1, row0 = part.row0, row1 = part.row1;
    std::vector<float> wx(tile.width);
    for (std::size_t col = col0; col < col1; ++col)
        wx[col] = ramp_weight(col, tile.x, tile.width, canvas.width);
    // Each row of the map gets this tile's share only once, so rows are summed side by side.
    velqa::engine::parallel_for(row1 > row0 ? row1 - row0 : 0, kFillRows, [&](std::size_t first, std::size_t end) {
        for (std::size_t row = row0 + first; row < row0 + end; ++row) {
            const float wy = ramp_weight(row, tile.y, tile.height, canvas.height);
            const float* src = out.data + (row + margin) * in_w + margin;
            float* dst = &prob[(tile.y + row - top) * w];
            for (std::size_t col = col0; col < col1; ++col)
                dst[tile.x + col - left] += src[col] * wy * wx[col];
        }
    });
}

// How often the cancel check is polled while a wave's items are read: a detection tile or a batch
// of lines inside the runtime can take seconds on a busy machine, and a cancel should not wait
// for it.
constexpr std::chrono::milliseconds kCancelPoll{20};

using ReadItem = std::function<void(std::size_t, std::size_t, const StoppableRuns&)>;

// Reads items [first, end) of a wave side by side on the engine pool. With a cancel check, the
// wave runs on a thread of its own while this thread polls the check; once it asks to stop, the
// runs under way are ended inside the runtime. False when cancelled.
bool read_wave(std::size_t first, std::size_t end, const CancelCheck& cancel, StoppableRuns& runs, const ReadItem& read)
{
    const auto read_part = [&] {
        velqa::engine::parallel_for(end - first, 1, [&](std::size_t from, std::size_t to) {
            for (std::size_t i = first + from; i < first + to && !runs.stopped(); ++i)
                read(i, i - first, runs);
        });
    };
    if (!cancel) {
        read_part();
        return true;
    }
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr fault, cancel_fault;
    std::thread wave([&] {
        velqa::engine::set_thread_name("ocr-wave");
        try {
            read_part();
        } catch (const RunsStopped&) {
        } catch (...) {
            fault = std::current_exception();
        }
        std::lock_guard hold(lock);
        done = true;
        ended.notify_all();
    });
    {
        std::unique_lock hold(lock);
        while (!ended.wait_for(hold, kCancelPoll, [&] { return done; }) && !runs.stopped()) {
            hold.unlock();
            bool stop = false;
            try {
                stop = cancel();
            } catch (...) {
                cancel_fault = std::current_exception();
                stop = true;
            }
            if (stop)
                runs.stop();
            hold.lock();
        }
        ended.wait(hold, [&] { return done; });
    }
    wave.join();
    if (cancel_fault)
        std::rethrow_exception(cancel_fault);
    // Once stopped, whatever the wave's items ended with is of no use: the call is cancelled.
    if (runs.stopped())
        return false;
    if (fault)
        std::rethrow_exception(fault);
    return true;
}

// Reads items 0 .. count - 1 side by side on the engine pool, a wave of at most `wave` at a time.
// The cancel check runs on this thread once before every item of a wave, ahead of the wave, and
// while the wave is read; read(item, place, runs) runs on the pool, place being the item's place
// in its wave, its model runs made under runs; after each wave finished(first, end) runs on this
// thread, so that what it adds up comes in item order, as in reading the items one after the
// other. False when cancelled.
bool read_in_waves(std::size_t count, std::size_t wave, const CancelCheck& cancel, const ReadItem& read,
                   const std::function<void(std::size_t, std::size_t)>& finished)
{
    const OrtRuntime* rt = OrtRuntime::loaded();
    if (!rt)
        throw OcrError("ONNX Runtime 尚未加载");
    StoppableRuns runs(*rt);
    for (std::size_t first = 0; first < count; first += wave) {
        const std::size_t end = std::min(count, first + wave);
        for (std::size_t i = first; i < end; ++i)
            if (cancel && cancel())
                return false;
        if (!read_wave(first, end, cancel, runs, read))
            return false;
        if (finished)
            finished(first, end);
    }
    return true;
}

// A line without ascenders or descenders gets a box hugging its glyphs, and the recognizer, which
// knows lines by their usual margins, then reads its words run together. Such a box, a little
// lower than the page's typical line, is read through a box as high as that line about the same
// middle; its own box stays the line's place. Text set clearly smaller (a footnote) keeps its box:
// grown, it would take in the lines around it.
// The box made `height` high about the same middle, its corners kept on the image.
void grow_about_middle(Box& b, float height, const RgbImage& image)
{
    const float grow = (height - point_distance(b[0], b[3])) / 2 / point_distance(b[0], b[3]);
    const Point down{(b[3].x - b[0].x) * grow, (b[3].y - b[0].y) * grow};
    const float max_x = static_cast<float>(image.width - 1), max_y = static_cast<float>(image.height - 1);
    for (const int top : {0, 1})
        b[top] = {std::clamp(b[top].x - down.x, 0.0f, max_x), std::clamp(b[top].y - down.y, 0.0f, max_y)};
    for (const int bottom : {2, 3})
        b[bottom] = {std::clamp(b[bottom].x + down.x, 0.0f, max_x), std::clamp(b[bottom].y + down.y, 0.0f, max_y)};
}

// Grows a box of small print whose glyphs fill it (the detector hugs them) to kInkMargin times their
// rows, about its middle: read through its own box, the recogniser runs the words of 12 to 14 px
// print together. Where the page's lines stand close, the box grows no more than kMostInkGrowth,
// which keeps the neighbouring lines out of the crop.
void grow_to_ink_margin(Box& b, const RgbImage& image)
{
    const float h = point_distance(b[0], b[3]);
    const std::size_t rows = glyph_rows(crop_box(image, b, CropPixels::Resampled).view());
    if (rows == 0 || rows > kSmallInkRows)
        return;
    const float wanted = std::min(kInkMargin * static_cast<float>(rows), kMostInkGrowth * h);
    if (wanted > h)
        grow_about_middle(b, wanted, image);
}

std::vector<Box> boxes_read_at_line_height(const std::vector<Box>& boxes, const RgbImage& image)
{
    // Lines along x only: a box taller than wide is read turned, its height is its length.
    const auto along_x = [](const Box& b) { return point_distance(b[0], b[1]) >= point_distance(b[0], b[3]); };
    std::vector<float> heights;
    for (const Box& b : boxes)
        if (along_x(b))
            heights.push_back(point_distance(b[0], b[3]));
    std::vector<Box> reading = boxes;
    for (Box& b : reading)
        if (along_x(b))
            grow_to_ink_margin(b, image);
    if (heights.size() < 3)
        return reading;
    std::nth_element(heights.begin(), heights.begin() + std::ptrdiff_t(heights.size() / 2), heights.end());
    const float typical = heights[heights.size() / 2];
    for (Box& b : reading) {
        const float h = point_distance(b[0], b[3]);
        if (!along_x(b) || h < kLowLineShare * typical || h >= typical)
            continue;
        grow_about_middle(b, typical, image);
    }
    return reading;
}

// The detector gives a line of dense small print (serif 12 px at a 16 px pitch on a tiled page)
// back in pieces: stretches of it as boxes of their own, some a few rows high over the line's
// middle, and stretches between them lost. Read so, the low pieces came out garbled, the lost
// stretches missing, and a page of prose looked like a table of its pieces. Level pieces of one
// line are read as one box: pieces whose rows stand together, kPieceGapRows of the line's height
// apart or closer (a word gap is about a third of it), or a low piece up to kLowPieceGapRows from
// its neighbour. A table's cells and a column's gutter stand further apart.
constexpr float kPieceLevelDrift = 1.5f;
// A piece's rectangle may lean a pixel or two off the level where a glyph's map pokes out of its
// line (a 1220 px piece rising 2 px, 13 to 17 px high): up to this share of its height it is
// taken for leaning, and joined only where the map goes on from its neighbour (below), since
// table cells close together lean as much.
constexpr float kPieceLeanShare = 0.2f;
constexpr float kPieceGapRows = 0.5f;
constexpr float kLowPieceGapRows = 1.5f;
constexpr float kLowPieceShare = 0.7f;
constexpr float kPieceRowsShared = 0.7f;
constexpr float kPieceMiddleDrift = 0.3f;
constexpr float kJoinedRowsGrowth = 1.3f;

struct PieceRect {
    float x0, y0, x1, y1;
    bool leaning = false;
    float height() const { return y1 - y0; }
};

PieceRect bounding_rect(const Box& b)
{
    PieceRect r{b[0].x, b[0].y, b[0].x, b[0].y};
    for (const Point& p : b)
        r = {std::min(r.x0, p.x), std::min(r.y0, p.y), std::max(r.x1, p.x), std::max(r.y1, p.y)};
    return r;
}

std::optional<PieceRect> level_rect(const Box& b)
{
    const float drift = std::max({std::fabs(b[0].y - b[1].y), std::fabs(b[3].y - b[2].y), std::fabs(b[0].x - b[3].x),
                                  std::fabs(b[1].x - b[2].x)});
    const bool leaning = drift > kPieceLevelDrift;
    if (leaning && drift > kPieceLeanShare * point_distance(b[0], b[3]))
        return std::nullopt;
    PieceRect r = bounding_rect(b);
    r.leaning = leaning;
    if (r.x1 <= r.x0 || r.y1 <= r.y0)
        return std::nullopt;
    return r;
}

// Inside a tile the map of dense print may thin, over a stretch of a line, to a row or two of
// dashes a column apart, below the threshold every other column (serif 12 px at a 16 px pitch:
// stretches of 30 to 100 px between two pieces of one line, on 43 lines of a 4K page). Their
// pixels make no component of kMinComponent and the stretch was lost. Two pieces of one line are
// joined over such a gap when, over the middle rows they share, neither the map nor the ink
// shows a clear run of columns wider than a piece gap: a word gap leaves 3 or 4 clear columns in
// both, a column's gutter is clear in both. The map alone went on between two table cells 25 px
// apart (its dashes reach from one cell's text towards the next), whose ink shows their gap; the
// ink alone goes on across a ruled table's rules.
constexpr float kBridgeRowsShare = 0.25f;

struct LineEvidence {
    std::span<const float> prob; // the map, image.width × image.height
    RgbImage image;
};

// The columns [x0, x1) of the image between two pieces' outer ends, the rows [y0, y1) tested over
// them and the rows [ground0, ground1) the ground is taken from.
struct Span {
    std::size_t x0, x1, y0, y1, ground0, ground1;
};

// Per column of the span, whether the map stays at or below the threshold over its rows.
std::vector<bool> clear_of_map(const LineEvidence& line, const Span& span)
{
    std::vector<bool> clear(span.x1 - span.x0, true);
    for (std::size_t y = span.y0; y < span.y1; ++y)
        for (std::size_t x = span.x0; x < span.x1; ++x)
            if (line.prob[y * line.image.width + x] > kBinaryThreshold)
                clear[x - span.x0] = false;
    return clear;
}

// Per column of the span, whether it holds no ink: no pixel whose luma stands as far from the
// ground (the most common luma of the pieces' rows) as glyph_rows asks of ink.
std::vector<bool> clear_of_ink(const LineEvidence& line, const Span& span)
{
    const RgbImage& image = line.image;
    int histogram[256] = {};
    for (std::size_t y = span.ground0; y < span.ground1; ++y)
        for (std::size_t x = span.x0; x < span.x1; ++x)
            ++histogram[luma(image.pixels + y * image.stride + x * 3)];
    const int ground = static_cast<int>(std::max_element(std::begin(histogram), std::end(histogram)) - histogram);
    int step = 0;
    for (int v = 0; v < 256; ++v)
        if (histogram[v] > 0)
            step = std::max(step, std::abs(v - ground));
    const int threshold = std::max(kLeastInkStep, step * kInkShareOfStep / 100);
    std::vector<bool> clear(span.x1 - span.x0, true);
    for (std::size_t y = span.y0; y < span.y1; ++y)
        for (std::size_t x = span.x0; x < span.x1; ++x)
            if (std::abs(luma(image.pixels + y * image.stride + x * 3) - ground) > threshold)
                clear[x - span.x0] = false;
    return clear;
}

// The widest run of clear columns that meets the columns [gap0, gap1) between two pieces; a run
// reaching into a piece's margin counts from its start.
std::size_t widest_run_meeting(const std::vector<bool>& clear, std::size_t gap0, std::size_t gap1)
{
    if (gap0 >= gap1)
        return 0;
    std::size_t c0 = gap0, c1 = gap1;
    while (c0 > 0 && clear[c0 - 1])
        --c0;
    while (c1 < clear.size() && clear[c1])
        ++c1;
    std::size_t widest = 0, run = 0;
    for (std::size_t x = c0; x < c1; ++x) {
        run = clear[x] ? run + 1 : 0;
        widest = std::max(widest, run);
    }
    return widest;
}

// Whether the map and the ink go on between a and b over the middle of the rows they share, but
// for clear runs of at most most_clear columns.
bool goes_on_between(const LineEvidence& line, const PieceRect& a, const PieceRect& b, float most_clear)
{
    const std::size_t w = line.image.width, h = line.image.height;
    const float top = std::max(a.y0, b.y0), bottom = std::min(a.y1, b.y1);
    const float inset = kBridgeRowsShare * std::min(a.height(), b.height());
    const auto row = [h](float y) { return std::min(to_index(y), h); };
    const Span span{std::min(to_index(a.x0), w), std::min(to_index(std::ceil(b.x1)), w),
                    row(std::ceil(top + inset)), row(bottom - inset + 1),
                    row(std::ceil(top)),         row(bottom + 1)};
    if (span.x0 >= span.x1 || span.y0 >= span.y1)
        return false;
    const std::size_t gap0 = std::min(to_index(std::ceil(a.x1)), span.x1) - span.x0;
    const std::size_t gap1 = std::max(std::min(to_index(b.x0), span.x1), span.x0) - span.x0;
    const auto within = [&](const std::vector<bool>& clear) {
        return static_cast<float>(widest_run_meeting(clear, gap0, gap1)) <= most_clear;
    };
    return within(clear_of_map(line, span)) && within(clear_of_ink(line, span));
}

// Whether b, starting at or right of a's start, goes on a's line.
bool same_line(const PieceRect& a, const PieceRect& b, const LineEvidence* evidence)
{
    const float high = std::max(a.height(), b.height()), low = std::min(a.height(), b.height());
    const float shared = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
    const float drift = std::fabs((a.y0 + a.y1) - (b.y0 + b.y1)) * 0.5f;
    if (shared < kPieceRowsShared * low || drift > kPieceMiddleDrift * high ||
        std::max(a.y1, b.y1) - std::min(a.y0, b.y0) > kJoinedRowsGrowth * high)
        return false;
    const float gap = b.x0 - a.x1;
    if (!a.leaning && !b.leaning &&
        (gap <= kPieceGapRows * high || (low < kLowPieceShare * high && gap <= kLowPieceGapRows * high)))
        return true;
    if (!evidence)
        return false;
    return goes_on_between(*evidence, a, b, kPieceGapRows * high);
}

} // namespace

std::vector<Box> join_line_pieces(const std::vector<Box>& boxes, std::span<const float> prob, const RgbImage* image)
{
    const std::optional<LineEvidence> line_evidence =
        image && prob.size() == image->width * image->height ? std::optional(LineEvidence{prob, *image}) : std::nullopt;
    const LineEvidence* evidence = line_evidence ? &*line_evidence : nullptr;
    std::vector<std::optional<PieceRect>> rects;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        rects.push_back(level_rect(boxes[i]));
        if (rects.back())
            order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return rects[a]->x0 < rects[b]->x0; });
    std::vector<bool> joined(boxes.size(), false), grown(boxes.size(), false);
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t i = order[k];
        if (joined[i])
            continue;
        PieceRect& line = *rects[i];
        for (std::size_t m = k + 1; m < order.size(); ++m) {
            const std::size_t j = order[m];
            if (joined[j] || !same_line(line, *rects[j], evidence))
                continue;
            const PieceRect& piece = *rects[j];
            line = {line.x0, std::min(line.y0, piece.y0), std::max(line.x1, piece.x1), std::max(line.y1, piece.y1),
                    line.leaning};
            joined[j] = grown[i] = true;
        }
    }
    // A piece leaning too far to be joined whose columns the joined box of its line covers, on the
    // line's rows, is read in that box: on its own too, its words came twice.
    const auto covered = [&](const Box& b) {
        const PieceRect r = bounding_rect(b);
        for (std::size_t k = 0; k < boxes.size(); ++k) {
            if (!grown[k] || r.x0 < rects[k]->x0 || r.x1 > rects[k]->x1)
                continue;
            const PieceRect& line = *rects[k];
            const float low = std::min(line.height(), r.height()), high = std::max(line.height(), r.height());
            const float shared = std::min(line.y1, r.y1) - std::max(line.y0, r.y0);
            if (shared >= kPieceRowsShared * low &&
                std::fabs((line.y0 + line.y1) - (r.y0 + r.y1)) * 0.5f <= kPieceMiddleDrift * high)
                return true;
        }
        return false;
    };
    std::vector<Box> out;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (joined[i])
            continue;
        if (!grown[i]) {
            if (rects[i] || !covered(boxes[i]))
                out.push_back(boxes[i]);
            continue;
        }
        const PieceRect& r = *rects[i];
        out.push_back(Box{Point{r.x0, r.y0}, Point{r.x1, r.y0}, Point{r.x1, r.y1}, Point{r.x0, r.y1}});
    }
    std::stable_sort(out.begin(), out.end(), [](const Box& a, const Box& b) {
        const auto key = [](const Box& box) { return box[0].y + box[1].y + box[2].y + box[3].y; };
        return total_order_less(key(a), key(b));
    });
    return out;
}

std::size_t glyph_rows(const RgbImage& crop)
{
    const std::size_t w = crop.width, h = crop.height;
    if (w == 0 || h == 0)
        return 0;
    std::vector<int> lumas(w * h);
    int histogram[256] = {};
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            const int v = luma(crop.pixels + y * crop.stride + x * 3);
            lumas[y * w + x] = v;
            ++histogram[v];
        }
    const int ground = static_cast<int>(std::max_element(std::begin(histogram), std::end(histogram)) - histogram);
    int step = 0;
    for (const int v : lumas)
        step = std::max(step, std::abs(v - ground));
    const int threshold = std::max(kLeastInkStep, step * kInkShareOfStep / 100);
    if (step < threshold)
        return 0;
    std::vector<std::size_t> ink(h, 0);
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x)
            ink[y] += std::abs(lumas[y * w + x] - ground) > threshold ? 1 : 0;
    // The line's own rows: those about its densest row up to a row without ink, so that a
    // neighbouring line's ascenders or descenders inside the box do not count.
    const std::size_t densest = static_cast<std::size_t>(std::max_element(ink.begin(), ink.end()) - ink.begin());
    std::size_t first = densest, last = densest;
    while (first > 0 && ink[first - 1] > 0)
        --first;
    while (last + 1 < h && ink[last + 1] > 0)
        ++last;
    return last - first + 1;
}

void check_image_buffer(std::size_t n, std::size_t w, std::size_t h, std::size_t s)
{
    if (h == 0)
        return;
    std::size_t row = 0, rows = 0, need = 0;
    const bool overflow = __builtin_mul_overflow(w, std::size_t{3}, &row) || __builtin_mul_overflow(h - 1, s, &rows) ||
                          __builtin_add_overflow(rows, row, &need);
    if (overflow || s < row || n < need)
        throw OcrError("图像数据不足: " + std::to_string(w) + "x" + std::to_string(h) + ", stride " +
                       std::to_string(s) + ", " + std::to_string(n) + " 字节");
}

std::vector<std::pair<std::size_t, std::size_t>> ppocr_tile_spans(std::size_t length)
{
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::size_t start = 0;
    while (length - start >= kTileCutFrom) {
        spans.emplace_back(start, kTileLength);
        start += kTileStep;
    }
    spans.emplace_back(start, length - start);
    return spans;
}

std::vector<DetTile> detection_tiles(std::size_t cw, std::size_t ch)
{
    if (std::max(cw, ch) < kTileFrom)
        return {{0, 0, cw, ch}};
    std::vector<DetTile> tiles;
    for (auto [y, th] : ppocr_tile_spans(ch))
        for (auto [x, tw] : ppocr_tile_spans(cw))
            tiles.push_back({x, y, tw, th});
    return tiles;
}

TextureCells texture_cells(const RgbImage& image)
{
    const std::size_t w = image.width, h = image.height;
    const std::size_t gw = (w + kCell - 1) / kCell, gh = (h + kCell - 1) / kCell;
    std::vector<uint8_t> grid(gw * gh, 0); // before widening
    TextureCells cells{w, h, gw, gh, std::vector<uint8_t>(gw * gh, 0)};
    // Rows of cells are marked side by side: each one reads its own pixel rows and the row below.
    velqa::engine::parallel_for(gh, 1, [&](std::size_t first, std::size_t end) {
        std::vector<int> row_luma(w), next_luma(w);
        const auto fill_luma = [&](std::size_t y, std::vector<int>& out) {
            const uint8_t* row = image.pixels + y * image.stride;
            for (std::size_t x = 0; x < w; ++x)
                out[x] = luma(row + x * 3);
        };
        fill_luma(first * kCell, row_luma);
        for (std::size_t y = first * kCell; y < std::min(h, end * kCell); ++y) {
            if (y + 1 < h)
                fill_luma(y + 1, next_luma);
            uint8_t* marks = &grid[(y / kCell) * gw];
            for (std::size_t x = 0; x < w; ++x) {
                if (marks[x / kCell])
                    continue;
                const bool step_x = x + 1 < w && std::abs(row_luma[x + 1] - row_luma[x]) >= kLumaStep;
                const bool step_y = y + 1 < h && std::abs(next_luma[x] - row_luma[x]) >= kLumaStep;
                if (step_x || step_y)
                    marks[x / kCell] = 1;
            }
            std::swap(row_luma, next_luma);
        }
    });
    for (std::size_t gy = 0; gy < gh; ++gy)
        for (std::size_t gx = 0; gx < gw; ++gx) {
            if (!grid[gy * gw + gx])
                continue;
            const std::size_t y0 = gy >= kDilation ? gy - kDilation : 0, y1 = std::min(gh - 1, gy + kDilation);
            const std::size_t x0 = gx >= kDilation ? gx - kDilation : 0, x1 = std::min(gw - 1, gx + kDilation);
            for (std::size_t yy = y0; yy <= y1; ++yy)
                std::fill(&cells.kept[yy * gw + x0], &cells.kept[yy * gw + x1] + 1, uint8_t{1});
        }
    return cells;
}

bool TextureCells::any_kept(std::size_t x0, std::size_t y0, std::size_t x1, std::size_t y1) const
{
    x1 = std::min(x1, width), y1 = std::min(y1, height);
    if (x0 >= x1 || y0 >= y1)
        return false;
    for (std::size_t gy = y0 / kCell; gy <= (y1 - 1) / kCell; ++gy) {
        const uint8_t* row = &kept[gy * columns];
        if (std::find(row + x0 / kCell, row + (x1 - 1) / kCell + 1, uint8_t{1}) != row + (x1 - 1) / kCell + 1)
            return true;
    }
    return false;
}

void apply_texture_mask(const TextureCells& cells, std::span<float> prob)
{
    const std::size_t w = cells.width;
    velqa::engine::parallel_for(cells.height, kFillRows, [&](std::size_t first, std::size_t end) {
        for (std::size_t y = first; y < end; ++y) {
            const uint8_t* kept = &cells.kept[(y / kCell) * cells.columns];
            float* row = &prob[y * w];
            for (std::size_t x = 0; x < w; ++x)
                if (!kept[x / kCell])
                    row[x] = 0.0f;
        }
    });
}

std::vector<Box> boxes_from_map(std::span<const float> prob, std::size_t w, std::size_t h)
{
    // The bitmap, made side by side: a pixel is set (1) when its probability is above the
    // threshold; the search marks the set pixels it has reached (2). Eight clear pixels in a row
    // are passed over at once.
    const auto bits = std::make_unique_for_overwrite<uint8_t[]>(w * h);
    velqa::engine::parallel_for(h, kFillRows, [&](std::size_t first, std::size_t end) {
        for (std::size_t at = first * w; at < end * w; ++at)
            bits[at] = prob[at] > kBinaryThreshold ? 1 : 0;
    });
    const auto set = [&](std::size_t at) { return bits[at] == 1; };
    std::vector<Box> boxes;
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> components; // each box's, while it may part
    std::vector<std::pair<uint32_t, uint32_t>> stack, component;
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            uint64_t eight = 0;
            if (x % 8 == 0 && x + 8 <= w && (std::memcpy(&eight, &bits[y * w + x], 8), eight == 0)) {
                x += 7;
                continue;
            }
            if (!set(y * w + x))
                continue;
            component.clear();
            flood_marked(bits.get(), w, h, x, y, stack, component);
            if (component.size() < kMinComponent)
                continue;
            if (auto box = box_of_component(component, prob, w, h)) {
                boxes.push_back(*box);
                components.push_back(component);
            } else if (component.size() >= kLeastSplitComponent) {
                for (const Box& piece : split_boxes(component, prob, w, h))
                    boxes.push_back(piece), components.emplace_back();
            }
        }
    part_stacked_lines(boxes, components, prob, w, h);
    std::stable_sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
        const auto key = [](const Box& box) { return box[0].y + box[1].y + box[2].y + box[3].y; };
        return total_order_less(key(a), key(b));
    });
    return boxes;
}

std::optional<std::vector<Box>> ppocr_detect_boxes(const DetectionLanes& det, const RgbImage& image,
                                                   const CancelCheck& cancel,
                                                   const std::function<void(std::size_t tiles)>& add_lanes,
                                                   const ProgressReport& progress)
{
    const std::size_t w = image.width, h = image.height;
    const std::size_t cw = canvas_side(w), ch = canvas_side(h);
    const std::size_t left = (cw - w) / 2, top = (ch - h) / 2;
    uint8_t pad[3];
    const uint8_t* corners[] = {image.pixels, image.pixels + (w - 1) * 3, image.pixels + (h - 1) * image.stride,
                                image.pixels + (h - 1) * image.stride + (w - 1) * 3};
    for (std::size_t c = 0; c < 3; ++c) {
        float sum = 0;
        for (const uint8_t* p : corners)
            sum += p[c];
        pad[c] = static_cast<uint8_t>(std::clamp(std::round(sum * 0.25f), 0.0f, 255.0f));
    }
    // Normalised values of every byte value, per plane: the tensor fill becomes table look-ups.
    PlaneTable lut;
    for (int plane = 0; plane < 3; ++plane)
        for (int v = 0; v < 256; ++v)
            lut[plane][v] = (static_cast<float>(v) / 255.0f - kMean[plane]) / kStd[plane];

    const Canvas canvas{image, cw, ch, left, top, {pad[0], pad[1], pad[2]}};
    // A tile whose image part holds no kept cell is not read: the mask would zero all it adds,
    // and where it overlaps a tile that is read every pixel is zeroed too, so the map is that of
    // reading every tile, bit for bit. A screenshot's empty stretches cost no model runs.
    const TextureCells texture = texture_cells(image);
    const std::vector<DetTile> all_tiles = detection_tiles(cw, ch);
    const std::size_t margin = all_tiles.size() > 1 ? kTileMargin : 0;
    std::vector<DetTile> tiles;
    for (const DetTile& tile : all_tiles)
        if (tile_meets_texture(canvas, tile, texture))
            tiles.push_back(tile);
    if (tiles.empty())
        return std::vector<Box>{};
    if (add_lanes)
        add_lanes(tiles.size());
    // Zeroed side by side: on one thread, zeroing the map and faulting its pages in took longer
    // than blending a tile into it.
    const auto prob_values = std::make_unique_for_overwrite<float[]>(w * h);
    const std::span<float> prob(prob_values.get(), w * h);
    velqa::engine::parallel_for(h, kFillRows, [&](std::size_t first, std::size_t end) {
        std::fill(prob.begin() + static_cast<std::ptrdiff_t>(first * w),
                  prob.begin() + static_cast<std::ptrdiff_t>(end * w), 0.0f);
    });
    // The lanes' input tensors share one buffer, made once here on the calling thread: buffers made
    // for every tile on the pool's threads leave their memory spread over per-thread heaps, and
    // fresh pages cost more to fault in than the fill itself.
    std::size_t largest = 0;
    for (const DetTile& tile : tiles)
        largest = std::max(largest, (tile.width + 2 * margin) * (tile.height + 2 * margin) * 3);
    const std::size_t lanes = std::min(det.size(), tiles.size());
    // Left unset: a tile's fill writes every value of its input, and faults its pages in on the pool.
    const auto inputs = std::make_unique_for_overwrite<float[]>(lanes * largest);
    // A wave's maps are blended in tile order: the sums where tiles overlap are those of reading
    // the tiles one after the other. Each map goes once blended, before the next wave runs.
    std::vector<std::optional<OrtTensor>> maps(lanes);
    const auto read = [&](std::size_t i, std::size_t lane, const StoppableRuns& runs) {
        maps[lane].emplace(run_tile(*det[lane], canvas, tiles[i], margin, lut, &inputs[lane * largest], runs));
    };
    const auto blend = [&](std::size_t first, std::size_t end) {
        for (std::size_t i = first; i < end; ++i) {
            blend_tile(canvas, tiles[i], margin, *maps[i - first], prob);
            maps[i - first].reset();
        }
        if (progress)
            progress(Stage::detection, end, tiles.size());
    };
    if (progress)
        progress(Stage::detection, 0, tiles.size());
    if (!read_in_waves(tiles.size(), lanes, cancel, read, blend))
        return std::nullopt;
    apply_texture_mask(texture, prob);
    return join_line_pieces(boxes_from_map(prob, w, h), prob, &image);
}

void release_arena_memory(EngineState& engine)
{
    OrtRuntime* rt = OrtRuntime::loaded();
    ShrinkRunOptions options = rt ? make_shrink_run_options(*rt) : ShrinkRunOptions(nullptr, RunOptionsDeleter{rt});
    if (!options)
        return;
    try {
        // Without the shared arena every session keeps its own, so each one is asked.
        std::vector<float> det_zeros(3 * 32 * 32, 0.0f);
        for (const auto& det : engine.det)
            det->run({1, 3, 32, 32}, det_zeros.data(), det_zeros.size(), {}, options.get());
        std::vector<float> rec_zeros(static_cast<std::size_t>(3) * engine.rec_height * 32, 0.0f);
        engine.rec->run({1, 3, engine.rec_height, 32}, rec_zeros.data(), rec_zeros.size(), {}, options.get());
    } catch (const OcrError&) {
    }
}

std::optional<std::vector<RecognizedLine>> ppocr_detect_and_recognize(EngineState& engine, const uint8_t* pixels,
                                                                      std::size_t byte_len, std::size_t width,
                                                                      std::size_t height, std::size_t stride,
                                                                      const CancelCheck& cancel,
                                                                      const ProgressReport& progress)
{
    check_image_buffer(byte_len, width, height, stride);
    if (width == 0 || height == 0)
        return std::vector<RecognizedLine>{};
    const RgbImage image{pixels, width, height, stride};
    auto boxes = ppocr_detect_boxes(
        engine.det, image, cancel, [&engine](std::size_t tiles) { add_detection_lanes(engine, tiles); }, progress);
    if (!boxes)
        return std::nullopt;
    return recognize_boxes(engine, image, *boxes, cancel, progress);
}

std::optional<std::vector<RecognizedLine>> recognize_boxes(EngineState& engine, const RgbImage& image,
                                                           const std::vector<Box>& boxes, const CancelCheck& cancel,
                                                           const ProgressReport& progress)
{
    // Each box's line lands in its own slot, so the lines and their order are those of reading
    // the boxes one after the other, whatever order they are read in. The widest inputs go first:
    // a wave's boxes then take about as long as each other, and its threads seldom wait at its end
    // for one long line.
    const std::size_t wave = std::size_t{platform::base::usable_cpu_count()} * 2;
    const std::vector<Box> reading = boxes_read_at_line_height(boxes, image);
    std::vector<std::size_t> order(boxes.size());
    std::vector<uint32_t> widths(boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        order[i] = i;
        widths[i] = recognition_input_width(reading[i], engine.rec_height);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return widths[a] > widths[b]; });
    std::vector<std::optional<RecognizedLine>> slots(boxes.size());
    const auto read = [&](std::size_t i, std::size_t, const StoppableRuns& runs) {
        slots[order[i]] = ppocr_recognize_box(engine, image, reading[order[i]], runs);
        if (slots[order[i]])
            slots[order[i]]->box = boxes[order[i]];
    };
    std::function<void(std::size_t, std::size_t)> finished;
    if (progress && !boxes.empty()) {
        progress(Stage::recognition, 0, boxes.size());
        finished = [&](std::size_t, std::size_t end) { progress(Stage::recognition, end, boxes.size()); };
    }
    if (!read_in_waves(boxes.size(), wave, cancel, read, finished))
        return std::nullopt;
    std::vector<RecognizedLine> lines;
    for (auto& slot : slots)
        if (slot)
            lines.push_back(std::move(*slot));
    return lines;
}

} // namespace velqa::ocr
