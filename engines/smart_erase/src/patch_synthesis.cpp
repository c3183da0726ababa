// Patch synthesis, first half: the pyramid of coarser grids, the guide fields of each level and
// the assembly of the final colours.
#include "patch_synthesis.hpp"
#include "parallel.hpp"

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace velqa::smart_erase {

namespace {

constexpr std::size_t kMaxCoarserLevels = 5;
constexpr std::size_t kMinPyramidSide = 40;
constexpr std::size_t kMinCoarseCentres = 16;
constexpr std::size_t kConversionUnit = 16384; // cells per task of the Lab conversion
constexpr std::size_t kBlurRows = 16;
constexpr std::size_t kCoarseRowsPerUnit = 16;
constexpr std::size_t kLinesPerUnit = 256;
constexpr float kBinomial[5] = {1.0f, 4.0f, 6.0f, 4.0f, 1.0f};
constexpr int kMaxBlurRadius = 16;

float lab_f(float t)
{
    return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f;
}

float linearised_exact(float c)
{
    c /= 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// Most cell colours of the base grid are whole levels; those come from a table of the same values.
float linearised(float c)
{
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[static_cast<std::size_t>(i)] = linearised_exact(static_cast<float>(i));
        return t;
    }();
    if (c >= 0.0f && c <= 255.0f) {
        const auto level = static_cast<int>(c);
        if (static_cast<float>(level) == c)
            return table[static_cast<std::size_t>(level)];
    }
    return linearised_exact(c);
}

Flags valid_flags(const GridLevel& grid)
{
    Flags valid(grid.size(), 0);
    for (std::size_t i = 0; i < grid.size(); ++i)
        valid[i] = grid.valid(i) ? 1 : 0;
    return valid;
}

// One coarser level from a 5 x 5 binomial window around every second cell, or nothing when it
// would hold no hole or too few complete source patches.
std::optional<GridLevel> coarser_level(const GridLevel& fine, const CancelCheck& cancel)
{
    const Flags valid5 = complete_window_map(valid_flags(fine), fine.width, fine.height, 2);
    const Flags source5 = complete_window_map(fine.source, fine.width, fine.height, 2);
    GridLevel level = new_grid_level((fine.width + 1) / 2, (fine.height + 1) / 2);
    level.extent = (fine.extent + 1) / 2;
    const long long fw = static_cast<long long>(fine.width), fh = static_cast<long long>(fine.height);
    cancel.poll();
    // Every row of coarse cells is written by one worker only.
    parallel_blocks(level.height, kCoarseRowsPerUnit, [&](std::size_t first_row, std::size_t rows) {
        for (std::size_t cy = first_row; cy < first_row + rows; ++cy) {
            for (std::size_t cx = 0; cx < level.width; ++cx) {
                bool any_hole = false, all_known = true, all_source5 = true;
                double sum[3] = {0.0, 0.0, 0.0}, weight = 0.0;
                for (int wy = 0; wy < 5; ++wy) {
                    for (int wx = 0; wx < 5; ++wx) {
                        const long long x = 2 * static_cast<long long>(cx) - 2 + wx;
                        const long long y = 2 * static_cast<long long>(cy) - 2 + wy;
                        if (x < 0 || y < 0 || x >= fw || y >= fh) {
                            all_known = all_source5 = false;
                            continue;
                        }
                        const auto i = static_cast<std::size_t>(y * fw + x);
                        any_hole = any_hole || fine.hole[i] != 0;
                        all_known = all_known && fine.known[i] != 0;
                        all_source5 = all_source5 && source5[i] != 0;
                        if (fine.valid(i)) {
                            const double b = kBinomial[wx] * kBinomial[wy];
                            weight += b;
                            for (int k = 0; k < 3; ++k)
                                sum[k] += b * fine.colours[i][k];
                        }
                    }
                }
                const std::size_t c = cy * level.width + cx;
                if (!any_hole && weight > 0.0) {
                    for (int k = 0; k < 3; ++k)
                        level.colours[c][k] = static_cast<float>(sum[k] / weight);
                }
                level.hole[c] = all_known && any_hole ? 1 : 0;
                level.known[c] = all_known ? 1 : 0;
                level.source[c] = all_source5 && !any_hole && valid5[2 * cy * fine.width + 2 * cx] != 0 ? 1 : 0;
            }
        }
    });
    cancel.poll();
    if (std::none_of(level.hole.begin(), level.hole.end(), [](std::uint8_t h) { return h != 0; }))
        return std::nullopt;
    if (count_set(complete_window_map(level.source, level.width, level.height, 3)) < kMinCoarseCentres)
        return std::nullopt;
    return level;
}

// Normalised Gaussian weights for the offsets -radius .. radius.
std::vector<float> gaussian_weights(int radius)
{
    const double s = radius / 2.0;
    std::vector<double> raw;
    double total = 0.0;
    for (int i = -radius; i <= radius; ++i) {
        raw.push_back(std::exp(-(i * i) / (2.0 * s * s)));
        total += raw.back();
    }
    std::vector<float> weights;
    for (const double w : raw)
        weights.push_back(static_cast<float>(w / total));
    return weights;
}

// out[j] = the sum over k of weights[k] * taps[k][j] for a stretch of floats, each sum starting at
// 0 and taking the taps in order: the loop the blur spends its time in. Eight sums at a time are
// kept in registers over all taps, so that every tap costs one load instead of a load and store
// of the output as well; they are added in the same order as one at a time, so the sums are the
// same to the bit.
void sum_taps(float* out, std::size_t count, const float* const* taps, const float* weights, std::size_t tap_count)
{
    std::size_t j = 0;
#if defined(__SSE2__) || defined(_M_X64)
    for (; j + 8 <= count; j += 8) {
        __m128 low = _mm_setzero_ps(), high = _mm_setzero_ps();
        for (std::size_t k = 0; k < tap_count; ++k) {
            const __m128 weight = _mm_set1_ps(weights[k]);
            low = _mm_add_ps(low, _mm_mul_ps(weight, _mm_loadu_ps(taps[k] + j)));
            high = _mm_add_ps(high, _mm_mul_ps(weight, _mm_loadu_ps(taps[k] + j + 4)));
        }
        _mm_storeu_ps(out + j, low);
        _mm_storeu_ps(out + j + 4, high);
    }
#endif
    for (; j < count; ++j) {
        float sum = 0.0f;
        for (std::size_t k = 0; k < tap_count; ++k)
            sum += weights[k] * taps[k][j];
        out[j] = sum;
    }
}

// One row of the row pass of blur: each value the sum over the taps from -radius to radius in
// that order, starting at 0; the cells whose taps all lie inside the row as whole stretches, the
// rest with their samples clamped to the row's ends.
template <std::size_t Channels>
void blur_row(const std::array<float, Channels>* in, std::size_t width, const std::vector<float>& weights,
              std::array<float, Channels>* out)
{
    using Value = std::array<float, Channels>;
    const long long radius = static_cast<long long>(weights.size() / 2);
    const long long w = static_cast<long long>(width);
    const long long inner_begin = std::min(radius, w), inner_end = std::max(inner_begin, w - radius);
    if (inner_end > inner_begin) {
        const auto* row_in = reinterpret_cast<const float*>(in);
        std::array<const float*, 2 * kMaxBlurRadius + 1> taps{};
        for (long long o = -radius; o <= radius; ++o)
            taps[static_cast<std::size_t>(o + radius)] = row_in + static_cast<std::size_t>(inner_begin + o) * Channels;
        sum_taps(reinterpret_cast<float*>(out + inner_begin),
                 static_cast<std::size_t>(inner_end - inner_begin) * Channels, taps.data(), weights.data(),
                 weights.size());
    }
    for (long long x = 0; x < w; ++x) {
        if (x >= inner_begin && x < inner_end)
            continue;
        Value acc{};
        for (long long o = -radius; o <= radius; ++o) {
            const Value& sample = in[static_cast<std::size_t>(std::clamp(x + o, 0LL, w - 1))];
            const float wt = weights[static_cast<std::size_t>(o + radius)];
            for (std::size_t k = 0; k < Channels; ++k)
                acc[k] += wt * sample[k];
        }
        out[static_cast<std::size_t>(x)] = acc;
    }
}

// A separable blur of a map of Channels floats per cell, rows first, samples clamped to the edge.
// Each output value is the sum over the taps from -radius to radius in that order, starting at 0.
// The map is never stored: source(y, row) writes row y of it into a row buffer, and sink(y, row)
// takes row y of the result. Neither is the row pass's result: every worker keeps the last
// 2 radius + 1 rows of it that its output rows reach in a ring, small enough to stay in cache,
// and works out the rows its ring needs itself (those near the edges of its stretch are worked
// out by both neighbours, to the same values).
template <std::size_t Channels, class Source, class Sink>
void blur(std::size_t width, std::size_t height, const std::vector<float>& weights, const CancelCheck& cancel,
          const Source& source, const Sink& sink)
{
    using Value = std::array<float, Channels>;
    const long long radius = static_cast<long long>(weights.size() / 2);
    const auto ring_rows = static_cast<std::size_t>(2 * radius + 1);
    const std::size_t row_floats = width * Channels;
    cancel.poll();
    parallel_ranges(height, kBlurRows, [&](std::size_t first_row, std::size_t count) {
        const long long h = static_cast<long long>(height);
        std::vector<Value> in(width), out(width), ring(ring_rows * width);
        auto* row_out = reinterpret_cast<float*>(out.data());
        long long next = std::max(static_cast<long long>(first_row) - radius, 0LL); // the next row to blur along
        for (std::size_t y = first_row; y < first_row + count; ++y) {
            const long long last = std::min(static_cast<long long>(y) + radius, h - 1);
            for (; next <= last; ++next) {
                source(static_cast<std::size_t>(next), in.data());
                blur_row<Channels>(in.data(), width, weights,
                                   ring.data() + static_cast<std::size_t>(next) % ring_rows * width);
            }
            std::array<const float*, 2 * kMaxBlurRadius + 1> taps{};
            for (long long o = -radius; o <= radius; ++o) {
                const auto source_row = static_cast<std::size_t>(std::clamp(static_cast<long long>(y) + o, 0LL, h - 1));
                taps[static_cast<std::size_t>(o + radius)] =
                    reinterpret_cast<const float*>(ring.data() + source_row % ring_rows * width);
            }
            sum_taps(row_out, row_floats, taps.data(), weights.data(), weights.size());
            sink(y, static_cast<const Value*>(out.data()));
        }
    });
}

// Carries guide values into the hole along straight lines, each hole cell keeping the cheapest line.
// The lines write hole cells only and read the values of the valid cells at their ends, which no
// line writes: the fields are changed in place, and every line still reads the blurred values.
class LineGuides {
  public:
    LineGuides(const GridLevel& level, GuideFields& fields)
        : level_(level), fields_(fields), best_(parallel_filled(level.size(), std::numeric_limits<float>::max()))
    {
    }

    // Lines of one direction share no cell, so they are walked in parallel; the directions follow
    // each other, since a later line only wins a cell with a strictly lower cost.
    void run()
    {
        const long long w = static_cast<long long>(level_.width), h = static_cast<long long>(level_.height);
        const long long dirs[4][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
        std::vector<std::pair<long long, long long>> starts;
        for (const auto& d : dirs) {
            starts.clear();
            const auto consider = [&](long long x, long long y) {
                const long long px = x - d[0], py = y - d[1];
                if (px < 0 || py < 0 || px >= w || py >= h)
                    starts.emplace_back(x, y);
            };
            // Every direction steps down or sideways, so lines start in the top row or an end column.
            for (long long x = 0; x < w; ++x)
                consider(x, 0);
            for (long long y = 1; y < h; ++y) {
                consider(0, y);
                if (w > 1)
                    consider(w - 1, y);
            }
            parallel_blocks(starts.size(), kLinesPerUnit, [&](std::size_t first, std::size_t count) {
                CellList pending; // one list for the chunk's lines, emptied by every close
                for (std::size_t line = first; line < first + count; ++line)
                    walk(starts[line].first, starts[line].second, d[0], d[1], pending);
            });
        }
    }

  private:
    void walk(long long x, long long y, long long dx, long long dy, CellList& pending)
    {
        const long long w = static_cast<long long>(level_.width), h = static_cast<long long>(level_.height);
        std::size_t start = kNoCell;
        for (; x >= 0 && y >= 0 && x < w && y < h; x += dx, y += dy) {
            const auto i = static_cast<std::size_t>(y * w + x);
            if (level_.valid(i)) {
                close(pending, start, i);
                start = i;
            } else if (level_.hole[i] != 0) {
                pending.push_back(i);
            } else {
                close(pending, start, kNoCell);
                start = kNoCell;
            }
        }
        close(pending, start, kNoCell);
    }

    double cell_distance(std::size_t a, std::size_t b) const
    {
        const double dx = static_cast<double>(a % level_.width) - static_cast<double>(b % level_.width);
        const double dy = static_cast<double>(a / level_.width) - static_cast<double>(b / level_.width);
        return std::sqrt(dx * dx + dy * dy);
    }

    void close(CellList& pending, std::size_t start, std::size_t end)
    {
        if (pending.empty() || (start == kNoCell && end == kNoCell)) {
            pending.clear();
            return;
        }
        const std::size_t e = start != kNoCell ? start : end;
        const std::size_t b = end != kNoCell ? end : start;
        const GuideFields& in = fields_;
        const float g = distance_sq(in.mean[e], in.mean[b]);
        const double l = cell_distance(e, b);
        float cost = static_cast<float>(0.02 * l) + g;
        if (start == kNoCell || end == kNoCell)
            cost += 1000.0f;
        for (const std::size_t cell : pending) {
            if (!(best_[cell] > cost))
                continue;
            const float f = l > 0.0 ? static_cast<float>(cell_distance(e, cell) / l) : 0.0f;
            for (int k = 0; k < 3; ++k) {
                if (g < 900.0f)
                    fields_.mean[cell][k] = (1.0f - f) * in.mean[e][k] + f * in.mean[b][k];
                else
                    fields_.mean[cell][k] = f < 0.5f ? in.mean[e][k] : in.mean[b][k];
            }
            fields_.spread[cell] = (1.0f - f) * in.spread[e] + f * in.spread[b];
            best_[cell] = cost;
        }
        pending.clear();
    }

    const GridLevel& level_;
    GuideFields& fields_;
    CellArray<float> best_;
};

} // namespace

Lab srgb_to_lab(const Colour& colour)
{
    const float r = linearised(colour[0]), g = linearised(colour[1]), b = linearised(colour[2]);
    const float x = (0.4124564f * r + 0.3575761f * g + 0.1804375f * b) / 0.95047f;
    const float y = (0.2126729f * r + 0.7151522f * g + 0.0721750f * b) / 1.0f;
    const float z = (0.0193339f * r + 0.1191920f * g + 0.9503041f * b) / 1.08883f;
    const float fx = lab_f(x), fy = lab_f(y), fz = lab_f(z);
    return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

GuideFields compute_guide_fields(const GridLevel& level, const CancelCheck& cancel)
{
    const std::size_t n = level.size();
    GuideFields fields;
    fields.lab.resize(n);
    parallel_blocks(n, kConversionUnit, [&](std::size_t first, std::size_t count) {
        for (std::size_t i = first; i < first + count; ++i)
            fields.lab[i] = srgb_to_lab(level.colours[i]);
    });

    const HoleBox box = hole_box(level);
    int radius = box.empty() ? 0 : static_cast<int>(std::min(box.x1 - box.x0, box.y1 - box.y0) / 12);
    if (radius < 5)
        radius = 4;
    radius = std::min(radius, kMaxBlurRadius);
    const std::vector<float> weights = gaussian_weights(radius);

    // The three maps (valid weight, masked Lab, masked squared magnitude) side by side, so that
    // one blur pass covers them all; each blurred row gives its cells' mean and spread at once.
    using Maps = std::array<float, 5>;
    const auto maps_row = [&](std::size_t y, Maps* row) {
        for (std::size_t x = 0, i = y * level.width; x < level.width; ++x, ++i) {
            const Lab& lab = fields.lab[i];
            row[x] =
                level.valid(i) ? Maps{1.0f, lab[0], lab[1], lab[2], distance_sq(lab, Lab{0.0f, 0.0f, 0.0f})} : Maps{};
        }
    };
    fields.mean.resize(n);
    fields.spread.resize(n);
    const auto guides_row = [&](std::size_t y, const Maps* blurred) {
        for (std::size_t x = 0, i = y * level.width; x < level.width; ++x, ++i) {
            const float v = std::max(blurred[x][0], 1e-6f);
            for (int k = 0; k < 3; ++k)
                fields.mean[i][k] = blurred[x][1 + k] / v;
            const float variance = blurred[x][4] / v - distance_sq(fields.mean[i], Lab{0.0f, 0.0f, 0.0f});
            fields.spread[i] = std::sqrt(std::max(variance, 0.0f));
        }
    };
    cancel.poll();
    blur<5>(level.width, level.height, weights, cancel, maps_row, guides_row);
    cancel.poll();

    LineGuides(level, fields).run();
    return fields;
}

LevelResult solve_patch_level(const GridLevel& level, const LevelResult* coarser, int passes, const CancelCheck& cancel)
{
    const GuideFields guides = compute_guide_fields(level, cancel);
    return match_and_vote(level, guides, coarser, passes, cancel);
}

std::vector<Colour> synthesize_patches(const GridLevel& grid, const CancelCheck& cancel)
{
    // Every level runs dozens of short passes; starting their workers once saves most of the cost
    // of the small holes and keeps more threads from being slower than one.
    const WorkerScope workers;
    std::vector<GridLevel> coarse; // coarse[0] is the first level above the grid
    while (coarse.size() < kMaxCoarserLevels) {
        const GridLevel& last = coarse.empty() ? grid : coarse.back();
        if (std::min(last.width, last.height) < kMinPyramidSide)
            break;
        std::optional<GridLevel> next = coarser_level(last, cancel);
        if (!next)
            break;
        coarse.push_back(std::move(*next));
    }

    LevelResult result;
    bool have_result = false;
    for (std::size_t l = coarse.size() + 1; l-- > 0;) {
        cancel.poll();
        const GridLevel& level = l == 0 ? grid : coarse[l - 1];
        const bool coarsest = l == coarse.size();
        const int passes = coarsest ? 5 : (l == 0 ? 2 : 3);
        result = solve_patch_level(level, have_result ? &result : nullptr, passes, cancel);
        have_result = true;
    }

    std::vector<Colour> out(grid.colours.begin(), grid.colours.end());
    for (std::size_t i = 0; i < grid.size(); ++i) {
        if (grid.hole[i] != 0)
            out[i] = result.colour_of(i);
    }
    return out;
}

} // namespace velqa::smart_erase
