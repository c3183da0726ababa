#include "line_recognizer.h"

#include "utf8.h"
#include "width_forms.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

namespace velqa::ocr {

namespace {

constexpr float kTurnRatio = 1.5f;
constexpr std::size_t kMinCropSide = 3;
constexpr uint32_t kMinInputWidth = 16;
// Inside a word of 12 to 20 px print the model leaves at most 4 steps between two characters, most
// often 1 to 3; a gap it read as no space yet of 5 steps and more, and clearly wider than the
// line's usual one, is a word's. A line of fewer gaps has no usual gap to go by.
constexpr float kMinWordGapSteps = 5.0f;
// The recogniser reads light grey small print on a light ground (#a0a0a0 on #ececec, 12 px) with a
// tenth of its word gaps lost, where it reads the same print dark with all of them: a crop whose
// darkest and lightest pixels lie fewer than kFullContrast luma steps apart is stretched to the
// full range first. A crop of fewer than kLeastContrast steps holds no print to stretch.
constexpr int kFullContrast = 160;
constexpr int kLeastContrast = 24;
constexpr float kWordGapMedians = 2.5f;
// In the crop's own pixels a word gap of 12 px print is 4 to 7 columns of ground where a letter
// gap is 0 to 3 (3 between two thin stems, "li"); the model's steps, about 3 columns each, stand a step or two off the
// glyphs (which is why steps alone tell the two apart so poorly). A blank run is a word gap the model missed when it is
// at least kLetterGapTimes the line's median letter gap and a column more, a kWordGapRows share of the glyphs' height
// and kReadGapShare of the gaps the model did read; an emitted space takes its own run from kSpaceReachRows of the
// glyphs' height around it.
constexpr float kLetterGapTimes = 2.0f;
constexpr float kWordGapRows = 0.3f;
constexpr float kReadGapShare = 0.7f;
constexpr float kSpaceReachRows = 0.6f;
// A pixel is ink from this share of the crop's contrast on: the stem of a small "i" or "l" spread
// over two columns of grey stays ink, where at half the contrast it left a word-wide blank.
constexpr float kInkShare = 0.3f;
constexpr std::size_t kLeastMeasuredGaps = 4;

float corner_distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

std::size_t side(float length)
{
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::round(length)));
}

uint8_t to_byte(float v)
{
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

// The cubic convolution kernel with a = -0.75 at distance d from a sample.
float cubic_weight(float d)
{
    constexpr float a = -0.75f;
    d = std::fabs(d);
    if (d < 1.0f)
        return ((a + 2.0f) * d - (a + 3.0f)) * d * d + 1.0f;
    if (d < 2.0f)
        return ((a * d - 5.0f * a) * d + 8.0f * a) * d - 4.0f * a;
    return 0.0f;
}

// Position v (a whole number) clamped into 0..n - 1: the border pixels repeat outwards.
std::size_t clamped_index(float v, std::size_t n)
{
    if (v <= 0.0f)
        return 0;
    return std::min(static_cast<std::size_t>(v), n - 1);
}

struct CropSize {
    std::size_t width = 0, height = 0; // before any turn
    bool turned = false;
};

CropSize crop_size(const std::array<Point, 4>& box)
{
    const auto [p0, p1, p2, p3] = box;
    const std::size_t cw = side(std::max(corner_distance(p0, p1), corner_distance(p3, p2)));
    const std::size_t ch = side(std::max(corner_distance(p0, p3), corner_distance(p1, p2)));
    return {cw, ch, kTurnRatio * static_cast<float>(cw) <= static_cast<float>(ch)};
}

// A box of small print (a line no more than kSharpLineRows pixels high) whose sides run along the
// pixel grid to within kLevelDrift pixels from end to end, as a line of screen text's do: its crop
// is the pixels it covers, taken as they are. Resampled a fraction of a pixel off, the one-pixel
// stems and gaps of 10 px print spread into grey pairs; the recogniser misread its letters and a
// word gap of two or three columns closed. Larger print reads as well either way, and the
// recogniser's reading of it stays as it was.
constexpr float kLevelDrift = 1.5f;
constexpr std::size_t kSharpLineRows = 16;

bool level_small_print(const std::array<Point, 4>& box, const CropSize& size)
{
    const auto [p0, p1, p2, p3] = box;
    return (size.turned ? size.width : size.height) <= kSharpLineRows && std::fabs(p0.y - p1.y) <= kLevelDrift &&
           std::fabs(p3.y - p2.y) <= kLevelDrift && std::fabs(p0.x - p3.x) <= kLevelDrift &&
           std::fabs(p1.x - p2.x) <= kLevelDrift;
}

// The cw × ch pixels from the level box's top left corner, the border pixels repeated outwards.
void copy_pixels(const RgbImage& image, const std::array<Point, 4>& box, std::size_t cw, std::size_t ch,
                 std::vector<uint8_t>& pixels)
{
    const float x0 = std::round((box[0].x + box[3].x) * 0.5f), y0 = std::round((box[0].y + box[1].y) * 0.5f);
    for (std::size_t r = 0; r < ch; ++r) {
        const uint8_t* row = image.pixels + clamped_index(y0 + static_cast<float>(r), image.height) * image.stride;
        for (std::size_t c = 0; c < cw; ++c)
            std::copy_n(row + clamped_index(x0 + static_cast<float>(c), image.width) * 3, 3, &pixels[(r * cw + c) * 3]);
    }
}

// The place of the largest of n values, the first of equal ones, as std::max_element gives it.
// Eight running maxima are kept side by side, each over every eighth value, so that the compare
// goes several values at a time; the first of the largest among them is the answer. A NaN among
// the first eight would stay where std::max_element would keep it, so such rows go that way.
std::size_t first_largest(const float* values, std::size_t n)
{
    constexpr std::size_t kWays = 8;
    if (n < kWays * 2 || std::any_of(values, values + kWays, [](float v) { return std::isnan(v); }))
        return static_cast<std::size_t>(std::max_element(values, values + n) - values);
    float best[kWays];
    uint32_t at[kWays];
    for (std::size_t k = 0; k < kWays; ++k)
        best[k] = values[k], at[k] = static_cast<uint32_t>(k);
    std::size_t i = kWays;
    for (; i + kWays <= n; i += kWays)
        for (std::size_t k = 0; k < kWays; ++k) {
            const bool larger = best[k] < values[i + k];
            best[k] = larger ? values[i + k] : best[k];
            at[k] = larger ? static_cast<uint32_t>(i + k) : at[k];
        }
    std::size_t winner = at[0];
    float largest = best[0];
    for (std::size_t k = 1; k < kWays; ++k)
        if (largest < best[k] || (largest == best[k] && at[k] < winner))
            winner = at[k], largest = best[k];
    for (; i < n; ++i)
        if (largest < values[i])
            winner = i, largest = values[i];
    return winner;
}

// The model's input width for a crop of w × h (after any turn) at the model's height.
uint32_t input_width(float w, float h, uint32_t height)
{
    return std::max(kMinInputWidth, static_cast<uint32_t>(std::ceil(w / h * static_cast<float>(height))));
}

} // namespace

CubicTaps cubic_taps(float v, std::size_t n)
{
    const float f0 = std::floor(v);
    CubicTaps taps{{cubic_weight(v - f0 + 1), cubic_weight(v - f0), cubic_weight(f0 + 1 - v), cubic_weight(f0 + 2 - v)},
                   {}};
    for (int i = 0; i < 4; ++i)
        taps.index[i] = clamped_index(f0 + static_cast<float>(i - 1), n);
    return taps;
}

std::array<float, 3> sample_cubic(const RgbImage& image, const CubicTaps& x, const CubicTaps& y)
{
    std::array<float, 3> out{};
    for (int j = 0; j < 4; ++j) {
        const uint8_t* row = image.pixels + y.index[j] * image.stride;
        for (int i = 0; i < 4; ++i) {
            const float w = x.weight[i] * y.weight[j];
            const uint8_t* p = row + x.index[i] * 3;
            for (std::size_t c = 0; c < 3; ++c)
                out[c] += w * static_cast<float>(p[c]);
        }
    }
    for (float& v : out)
        v = std::clamp(v, 0.0f, 255.0f);
    return out;
}

std::array<float, 3> ppocr_sample_cubic(const RgbImage& image, float x, float y)
{
    return sample_cubic(image, cubic_taps(x, image.width), cubic_taps(y, image.height));
}

Crop crop_box(const RgbImage& image, const std::array<Point, 4>& box, CropPixels wanted)
{
    const auto [p0, p1, p2, p3] = box;
    const CropSize size = crop_size(box);
    const std::size_t cw = size.width, ch = size.height;
    std::vector<uint8_t> pixels(cw * ch * 3);
    const bool as_is = wanted == CropPixels::AsRead && level_small_print(box, size);
    if (as_is)
        copy_pixels(image, box, cw, ch, pixels);
    for (std::size_t r = 0; r < ch && !as_is; ++r) {
        const float v = ch >= 2 ? static_cast<float>(r) / static_cast<float>(ch - 1) : 0.0f;
        for (std::size_t c = 0; c < cw; ++c) {
            const float u = cw >= 2 ? static_cast<float>(c) / static_cast<float>(cw - 1) : 0.0f;
            const Point top{p0.x * (1 - u) + p1.x * u, p0.y * (1 - u) + p1.y * u};
            const Point bottom{p3.x * (1 - u) + p2.x * u, p3.y * (1 - u) + p2.y * u};
            const auto s = ppocr_sample_cubic(image, top.x * (1 - v) + bottom.x * v, top.y * (1 - v) + bottom.y * v);
            uint8_t* out = &pixels[(r * cw + c) * 3];
            out[0] = to_byte(s[0]), out[1] = to_byte(s[1]), out[2] = to_byte(s[2]);
        }
    }
    Crop crop{std::move(pixels), cw, ch, false};
    if (!size.turned)
        return crop;
    // A quarter turn counter-clockwise: new (k, i) = old (cw - 1 - i, k).
    std::vector<uint8_t> turned(cw * ch * 3);
    for (std::size_t i = 0; i < cw; ++i)
        for (std::size_t k = 0; k < ch; ++k)
            std::copy_n(&crop.pixels[(k * cw + (cw - 1 - i)) * 3], 3, &turned[(i * ch + k) * 3]);
    return Crop{std::move(turned), ch, cw, true};
}

CtcResult ctc_decode(const float* probs, std::size_t steps, std::size_t n, const std::vector<std::string>& classes)
{
    CtcResult result;
    std::size_t previous = 0, start = 0;
    bool open = false;
    float sum = 0;
    std::size_t count = 0;
    const auto close = [&](std::size_t last) {
        CharGroup& group = result.groups.back();
        group.centre =
            ((static_cast<float>(start) + static_cast<float>(last)) * 0.5f + 0.5f) / static_cast<float>(steps);
        group.first_step = start;
        group.last_step = last;
        open = false;
    };
    for (std::size_t t = 0; t < steps; ++t) {
        const float* row = probs + t * n;
        const std::size_t k = first_largest(row, n);
        if (k == previous)
            continue;
        if (open)
            close(t - 1);
        previous = k;
        if (k >= 1 && k < classes.size()) {
            result.text += classes[k];
            sum += row[k];
            ++count;
            result.groups.push_back({code_point_count(classes[k]), 0.0f, t, t, classes[k].size()});
            open = true;
            start = t;
        }
    }
    if (open)
        close(steps - 1);
    result.score = count ? sum / static_cast<float>(count) : 0.0f;
    return result;
}

void stretch_contrast(Crop& crop)
{
    int lo = 255, hi = 0;
    for (std::size_t at = 0; at + 2 < crop.pixels.size(); at += 3) {
        const int luma = (299 * crop.pixels[at] + 587 * crop.pixels[at + 1] + 114 * crop.pixels[at + 2]) / 1000;
        lo = std::min(lo, luma);
        hi = std::max(hi, luma);
    }
    if (hi - lo >= kFullContrast || hi - lo < kLeastContrast)
        return;
    for (uint8_t& v : crop.pixels)
        v = static_cast<uint8_t>(std::clamp((static_cast<int>(v) - lo) * 255 / (hi - lo), 0, 255));
}

namespace {

// Each group's first byte in the text; none when the groups do not cover the text.
std::vector<std::size_t> group_offsets(const CtcResult& result)
{
    std::vector<std::size_t> offsets;
    std::size_t at = 0;
    for (const CharGroup& g : result.groups) {
        offsets.push_back(at);
        at += g.bytes;
    }
    return at == result.text.size() ? offsets : std::vector<std::size_t>();
}

// A space group over steps first to last at centre (a fraction of the steps).
struct AddedSpace {
    float centre = 0;
    std::size_t first = 0, last = 0;
};

// The result with a space before each group j that added[j] holds.
void insert_spaces(CtcResult& result, const std::vector<std::size_t>& offsets,
                   const std::vector<std::optional<AddedSpace>>& added)
{
    CtcResult out{std::string(), {}, result.score};
    for (std::size_t j = 0; j < result.groups.size(); ++j) {
        if (added[j]) {
            out.text += ' ';
            out.groups.push_back({1, added[j]->centre, added[j]->first, added[j]->last, 1});
        }
        out.text.append(result.text, offsets[j], result.groups[j].bytes);
        out.groups.push_back(result.groups[j]);
    }
    result = std::move(out);
}

// The character of group j when it is one printable ASCII character, else 0.
char ascii_at(const CtcResult& result, const std::vector<std::size_t>& offsets, std::size_t j)
{
    const CharGroup& g = result.groups[j];
    const unsigned char c = static_cast<unsigned char>(result.text[offsets[j]]);
    return g.code_points == 1 && g.bytes == 1 && c >= ' ' && c < 0x7f ? static_cast<char>(c) : '\0';
}

bool latin_at(const CtcResult& result, const std::vector<std::size_t>& offsets, std::size_t j)
{
    const char c = ascii_at(result, offsets, j);
    return c != '\0' && c != ' ';
}

float median(std::vector<float> values)
{
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// A blank run of columns, first to end (excluded).
struct BlankRun {
    std::size_t first = 0, end = 0;
    std::size_t width() const { return end - first; }
    float middle() const { return (static_cast<float>(first) + static_cast<float>(end)) * 0.5f; }
};

// The blank runs between the line's first and last inked columns.
std::vector<BlankRun> blank_runs(const std::vector<bool>& inked)
{
    std::vector<BlankRun> runs;
    std::size_t c = 0;
    while (c < inked.size() && !inked[c])
        ++c;
    while (c < inked.size()) {
        while (c < inked.size() && inked[c])
            ++c;
        const std::size_t first = c;
        while (c < inked.size() && !inked[c])
            ++c;
        if (c < inked.size())
            runs.push_back({first, c});
    }
    return runs;
}

} // namespace

void add_wide_word_gaps(CtcResult& result, std::size_t steps)
{
    const std::vector<std::size_t> offsets = group_offsets(result);
    if (offsets.size() != result.groups.size() || steps == 0)
        return;
    const auto space = [&](std::size_t j) { return result.text[offsets[j]] == ' '; };
    std::vector<std::size_t> gaps;
    for (std::size_t j = 1; j < result.groups.size(); ++j)
        if (!space(j) && !space(j - 1))
            gaps.push_back(result.groups[j].first_step - result.groups[j - 1].last_step);
    if (gaps.size() < kLeastMeasuredGaps)
        return;
    std::nth_element(gaps.begin(), gaps.begin() + std::ptrdiff_t(gaps.size() / 2), gaps.end());
    const float wide = std::max(kMinWordGapSteps, kWordGapMedians * static_cast<float>(gaps[gaps.size() / 2]));
    std::vector<std::optional<AddedSpace>> added(result.groups.size());
    for (std::size_t j = 1; j < result.groups.size(); ++j) {
        const CharGroup& g = result.groups[j];
        const CharGroup& before = result.groups[j - 1];
        if (latin_at(result, offsets, j) && latin_at(result, offsets, j - 1) &&
            static_cast<float>(g.first_step - before.last_step) >= wide) {
            const std::size_t first = before.last_step + 1, last = g.first_step - 1;
            const float centre =
                ((static_cast<float>(first) + static_cast<float>(last)) * 0.5f + 0.5f) / static_cast<float>(steps);
            added[j] = AddedSpace{centre, first, last};
        }
    }
    insert_spaces(result, offsets, added);
}

LineInk line_ink(const Crop& crop)
{
    const std::size_t w = crop.width, h = crop.height;
    std::vector<int> luma(w * h);
    for (std::size_t i = 0; i < luma.size(); ++i) {
        const uint8_t* p = &crop.pixels[i * 3];
        luma[i] = (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000;
    }
    if (luma.empty())
        return {};
    // The ground is what most pixels are; the ink lies on the side of it that reaches further.
    std::vector<int> sorted = luma;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
    const int ground = sorted[sorted.size() / 2];
    const auto [lo, hi] = std::minmax_element(luma.begin(), luma.end());
    const int dark = ground - *lo, light = *hi - ground;
    const int contrast = std::max(dark, light);
    if (contrast < kLeastContrast)
        return {};
    const int sign = dark >= light ? 1 : -1;
    const float least = kInkShare * static_cast<float>(contrast);
    const auto inked = [&](std::size_t i) { return static_cast<float>(sign * (ground - luma[i])) >= least; };
    // The line's own rows: of the runs of rows holding ink, the one with the most, so that a
    // neighbour's descenders or ascenders that a grown box takes in stay out.
    std::size_t best_first = 0, best_end = 0, best_sum = 0;
    for (std::size_t r = 0; r < h;) {
        std::size_t sum = 0, end = r;
        for (; end < h; ++end) {
            std::size_t count = 0;
            for (std::size_t c = 0; c < w; ++c)
                count += inked(end * w + c) ? 1 : 0;
            if (count == 0)
                break;
            sum += count;
        }
        if (sum > best_sum)
            best_first = r, best_end = end, best_sum = sum;
        r = end + 1;
    }
    if (best_sum == 0)
        return {};
    LineInk ink;
    ink.rows = best_end - best_first;
    ink.columns.assign(w, false);
    for (std::size_t r = best_first; r < best_end; ++r)
        for (std::size_t c = 0; c < w; ++c)
            if (inked(r * w + c))
                ink.columns[c] = true;
    return ink;
}

void add_ink_word_gaps(CtcResult& result, std::size_t steps, const Crop& crop)
{
    const std::vector<std::size_t> offsets = group_offsets(result);
    const std::size_t n = result.groups.size();
    if (crop.vertical || offsets.size() != n || steps == 0 || n < 2)
        return;
    const LineInk ink = line_ink(crop);
    if (ink.rows == 0)
        return;
    const float w = static_cast<float>(crop.width);
    const std::vector<BlankRun> runs = blank_runs(ink.columns);
    const auto at = [&](std::size_t j) { return ascii_at(result, offsets, j); };
    const auto centre = [&](std::size_t j) { return result.groups[j].centre * w; };
    // Each space the model emitted takes the widest blank within a letter's reach of it: its
    // steps stand a step or two off the glyphs, so that the nearest run is not always its own.
    const float reach = kSpaceReachRows * static_cast<float>(ink.rows);
    std::vector<bool> taken(runs.size(), false);
    std::vector<float> words;
    for (std::size_t j = 0; j < n; ++j) {
        if (at(j) != ' ')
            continue;
        std::size_t best = runs.size();
        for (std::size_t r = 0; r < runs.size(); ++r)
            if (!taken[r] && std::fabs(runs[r].middle() - centre(j)) <= reach &&
                (best == runs.size() || runs[r].width() > runs[best].width()))
                best = r;
        if (best < runs.size()) {
            taken[best] = true;
            words.push_back(static_cast<float>(runs[best].width()));
        }
    }
    // Each other run goes to the two characters whose centres stand either side of its middle,
    // unless it reaches over a letter's centre: that is a letter unseen (a thin stem's grey
    // pixels), not a gap. A mark's centre is not gone by: the model reads a full stop or a comma
    // a step or two late, over the gap after it. Each pair keeps its widest run.
    const auto letter = [&](std::size_t j) { return std::isalnum(static_cast<unsigned char>(at(j))) != 0; };
    std::vector<std::size_t> widest(n, 0), run_of(n, runs.size());
    std::size_t j = 0; // the runs and the centres both go left to right
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (taken[r])
            continue;
        while (j < n && centre(j) <= runs[r].middle())
            ++j;
        if (j == 0 || j == n || runs[r].width() <= widest[j])
            continue;
        if ((letter(j - 1) && centre(j - 1) > static_cast<float>(runs[r].first)) ||
            (letter(j) && centre(j) < static_cast<float>(runs[r].end)))
            continue;
        widest[j] = runs[r].width(), run_of[j] = r;
    }
    std::vector<float> letters;
    for (std::size_t k = 1; k < n; ++k)
        if (at(k) != ' ' && at(k - 1) != ' ')
            letters.push_back(static_cast<float>(widest[k]));
    if (letters.size() < kLeastMeasuredGaps)
        return;
    // A word gap stands clear of the line's letter gaps, of its glyphs' height and of the gaps
    // the model read.
    float wide =
        std::max(kLetterGapTimes * std::max(1.0f, median(letters)) + 1.0f, kWordGapRows * static_cast<float>(ink.rows));
    if (words.size() >= 2)
        wide = std::max(wide, kReadGapShare * median(words));
    // Figures are set on one advance, a 1 in a wide blank of its own: no gap goes between two
    // digits, nor before a closing mark or after an opening one.
    const auto digit = [&](std::size_t j) { return std::isdigit(static_cast<unsigned char>(at(j))) != 0; };
    const auto closing = [&](std::size_t j) {
        return std::string_view(".,;:!?)]}%").find(at(j)) != std::string_view::npos;
    };
    const auto opening = [&](std::size_t j) { return std::string_view("([{").find(at(j)) != std::string_view::npos; };
    std::vector<std::optional<AddedSpace>> added(n);
    bool any = false;
    for (j = 1; j < n; ++j) {
        if (run_of[j] == runs.size() || static_cast<float>(widest[j]) < wide || !latin_at(result, offsets, j) ||
            !latin_at(result, offsets, j - 1) || (digit(j) && digit(j - 1)) || closing(j) || opening(j - 1))
            continue;
        const CharGroup& before = result.groups[j - 1];
        const CharGroup& g = result.groups[j];
        const float place = runs[run_of[j]].middle() / w;
        const std::size_t step = std::max(
            before.last_step, std::min(static_cast<std::size_t>(place * static_cast<float>(steps)), g.first_step));
        added[j] = AddedSpace{std::max(before.centre, std::min(place, g.centre)), step, step};
        any = true;
    }
    if (any)
        insert_spaces(result, offsets, added);
}

std::vector<CharSpan> char_spans(const std::vector<CharGroup>& groups, float w, float h)
{
    const std::size_t g = groups.size();
    std::vector<float> cx(g), start(g), end(g);
    for (std::size_t j = 0; j < g; ++j)
        cx[j] = groups[j].centre * w;
    for (std::size_t j = 0; j < g; ++j) {
        const float prev = j == 0 ? 0.0f : cx[j - 1];
        const float next = j == g - 1 ? w : cx[j + 1];
        const float half = std::min(h, (next - prev) / 2) / 2;
        start[j] = std::max(0.0f, cx[j] - half);
        end[j] = std::min(w, cx[j] + half);
    }
    for (std::size_t j = 1; j < g; ++j) {
        if (start[j] < end[j - 1]) {
            float m = (start[j] + end[j - 1]) / 2;
            m = std::min(std::max(m, cx[j - 1]), cx[j]);
            end[j - 1] = start[j] = m;
        }
    }
    std::vector<CharSpan> spans;
    for (std::size_t j = 0; j < g; ++j) {
        const std::size_t q = groups[j].code_points;
        const float piece = (end[j] - start[j]) / static_cast<float>(std::max<std::size_t>(q, 1));
        for (std::size_t i = 0; i < q; ++i) {
            const float a = start[j] + static_cast<float>(i) * piece;
            const float b = start[j] + static_cast<float>(i + 1) * piece;
            const float centre = q == 1 ? cx[j] : (a + b) / 2;
            spans.push_back({a / w, centre / w, b / w});
        }
    }
    return spans;
}

uint32_t recognition_input_width(const std::array<Point, 4>& box, uint32_t height)
{
    const CropSize size = crop_size(box);
    const float w = static_cast<float>(size.turned ? size.height : size.width);
    const float h = static_cast<float>(size.turned ? size.width : size.height);
    return input_width(w, h, height);
}

std::vector<uint32_t> piece_cuts(const Crop& crop, uint32_t input_width, uint32_t most_columns)
{
    if (most_columns == 0 || input_width <= most_columns || crop.vertical || crop.width == 0)
        return {};
    const LineInk ink = line_ink(crop);
    if (ink.rows == 0)
        return {};
    const std::vector<BlankRun> runs = blank_runs(ink.columns);
    if (runs.size() < kLeastMeasuredGaps)
        return {};
    std::vector<float> widths;
    for (const BlankRun& run : runs)
        widths.push_back(static_cast<float>(run.width()));
    // A word gap as add_ink_word_gaps tells one, the line's letter gaps being most of its blanks.
    const float word =
        std::max(kLetterGapTimes * std::max(1.0f, median(widths)) + 1.0f, kWordGapRows * static_cast<float>(ink.rows));
    const uint32_t pieces = (input_width + most_columns - 1) / most_columns;
    const float scale = static_cast<float>(input_width) / static_cast<float>(crop.width);
    const float piece = static_cast<float>(input_width) / static_cast<float>(pieces);
    std::vector<uint32_t> cuts;
    for (uint32_t k = 1; k < pieces; ++k) {
        const float place = piece * static_cast<float>(k);
        std::optional<uint32_t> best;
        std::size_t best_width = 0;
        for (const BlankRun& run : runs) {
            if (static_cast<float>(run.width()) < word)
                continue;
            // The step nearest the blank's middle, when it lies inside the blank.
            const float middle = run.middle() * scale;
            const float step = std::round(middle / kStepColumns) * kStepColumns;
            if (step < static_cast<float>(run.first) * scale || step > static_cast<float>(run.end) * scale ||
                std::fabs(step - place) > piece / 4 || step <= 0 || step >= static_cast<float>(input_width))
                continue;
            const uint32_t column = static_cast<uint32_t>(step);
            if (!best || run.width() > best_width ||
                (run.width() == best_width && std::fabs(step - place) < std::fabs(static_cast<float>(*best) - place)))
                best = column, best_width = run.width();
        }
        if (best && (cuts.empty() || *best > cuts.back()))
            cuts.push_back(*best);
    }
    return cuts;
}

CtcResult join_pieces(const std::vector<CtcResult>& pieces, const std::vector<std::size_t>& first_steps,
                      std::size_t steps)
{
    CtcResult joined;
    float sum = 0;
    std::size_t count = 0;
    const auto latin = [](std::string_view character) {
        return character.size() == 1 && character[0] > ' ' && character[0] < 0x7f;
    };
    std::string_view last_character;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const CtcResult& piece = pieces[k];
        std::size_t at = 0;
        for (std::size_t j = 0; j < piece.groups.size(); ++j) {
            CharGroup g = piece.groups[j];
            const std::string_view character(piece.text.data() + at, g.bytes);
            at += g.bytes;
            g.first_step += first_steps[k];
            g.last_step += first_steps[k];
            if (j == 0 && k > 0 && latin(last_character) && latin(character)) {
                const CharGroup& before = joined.groups.back();
                const std::size_t step = std::clamp(first_steps[k], before.last_step, g.first_step);
                joined.text += ' ';
                joined.groups.push_back(
                    {1, (static_cast<float>(step) + 0.5f) / static_cast<float>(steps), step, step, 1});
            }
            g.centre = ((static_cast<float>(g.first_step) + static_cast<float>(g.last_step)) * 0.5f + 0.5f) /
                       static_cast<float>(steps);
            joined.text += character;
            joined.groups.push_back(g);
            last_character = character;
        }
        sum += piece.score * static_cast<float>(piece.groups.size());
        count += piece.groups.size();
    }
    joined.score = count ? sum / static_cast<float>(count) : 0.0f;
    return joined;
}

std::vector<float> recognition_input(const Crop& crop, uint32_t width, uint32_t height)
{
    const float w = static_cast<float>(crop.width), h = static_cast<float>(crop.height);
    const std::size_t plane = static_cast<std::size_t>(height) * width;
    std::vector<float> input(plane * 3);
    const RgbImage view = crop.view();
    // Pixel centres map onto pixel centres, so that a crop enlarged to the model's height keeps
    // its glyph edges and the gaps between words sharp.
    // The input is a grid, sampled in two passes: each of the crop's rows along x at the input's
    // columns, then those samples along y at its rows, 4 and 4 taps a value where the 4 x 4 of a
    // sample took 16 (the enlargement was 3 % of a page's recognition).
    const float scale_x = w / static_cast<float>(width), scale_y = h / static_cast<float>(height);
    std::vector<CubicTaps> columns(width);
    for (uint32_t c = 0; c < width; ++c)
        columns[c] = cubic_taps((static_cast<float>(c) + 0.5f) * scale_x - 0.5f, view.width);
    std::vector<float> along_x(view.height * width * 3);
    for (std::size_t y = 0; y < view.height; ++y) {
        const uint8_t* row = view.pixels + y * view.stride;
        float* out = &along_x[y * width * 3];
        for (uint32_t c = 0; c < width; ++c)
            for (int i = 0; i < 4; ++i) {
                const uint8_t* p = row + columns[c].index[i] * 3;
                for (std::size_t k = 0; k < 3; ++k)
                    out[c * 3 + k] += columns[c].weight[i] * static_cast<float>(p[k]);
            }
    }
    for (uint32_t r = 0; r < height; ++r) {
        const CubicTaps row = cubic_taps((static_cast<float>(r) + 0.5f) * scale_y - 0.5f, view.height);
        for (uint32_t c = 0; c < width; ++c) {
            float s[3] = {};
            for (int j = 0; j < 4; ++j)
                for (std::size_t k = 0; k < 3; ++k)
                    s[k] += row.weight[j] * along_x[(row.index[j] * width + c) * 3 + k];
            const auto value = [](float v) { return (std::clamp(v, 0.0f, 255.0f) / 255.0f - 0.5f) * 2.0f; };
            const std::size_t at = static_cast<std::size_t>(r) * width + c;
            input[at] = value(s[2]);
            input[plane + at] = value(s[1]);
            input[2 * plane + at] = value(s[0]);
        }
    }
    return input;
}

namespace {

// Columns [first, end) of an input width columns wide, with before and after copies of its first
// and last column outwards: the columns at a cut are the ground of a word gap.
std::vector<float> piece_input(const std::vector<float>& input, uint32_t width, uint32_t height, uint32_t first,
                               uint32_t end, uint32_t before, uint32_t after)
{
    const uint32_t piece = before + (end - first) + after;
    std::vector<float> out(static_cast<std::size_t>(3) * height * piece);
    for (std::size_t row = 0; row < std::size_t{3} * height; ++row) {
        const float* from = &input[row * width];
        float* to = &out[row * piece];
        std::fill_n(to, before, from[first]);
        std::copy(from + first, from + end, to + before);
        std::fill_n(to + before + (end - first), after, from[end - 1]);
    }
    return out;
}

// The piece's reading without the spaces it read at its cut ends: the margin there is a half
// gap and ground, and the join puts the cut's one space back.
void trim_cut_spaces(CtcResult& piece, bool at_start, bool at_end)
{
    std::size_t first = 0, last = piece.groups.size(), from = 0, to = piece.text.size();
    const auto space = [&](std::size_t at, std::size_t j) {
        return piece.groups[j].bytes == 1 && piece.text[at] == ' ';
    };
    while (at_start && first < last && space(from, first))
        from += piece.groups[first++].bytes;
    while (at_end && last > first && space(to - 1, last - 1))
        to -= piece.groups[--last].bytes;
    piece.text = piece.text.substr(from, to - from);
    piece.groups = std::vector<CharGroup>(piece.groups.begin() + std::ptrdiff_t(first),
                                          piece.groups.begin() + std::ptrdiff_t(last));
}

struct Reading {
    CtcResult result;
    std::size_t steps = 0;
};

// One run of the model on an input of width columns, decoded; none when its output has no steps.
std::optional<Reading> read_input(EngineState& engine, std::vector<float>& input, uint32_t width,
                                  const StoppableRuns& runs)
{
    const uint32_t height = engine.rec_height;
    OrtTensor out = engine.rec->run({1, 3, height, width}, input.data(), input.size(), "rec 推理失败: ", runs);
    const std::size_t dims = out.shape.size();
    const std::size_t n = dims >= 1 && out.shape[dims - 1] > 0 ? static_cast<std::size_t>(out.shape[dims - 1]) : 0;
    const std::size_t steps = dims >= 2 && out.shape[dims - 2] > 0 ? static_cast<std::size_t>(out.shape[dims - 2]) : 0;
    if (n == 0 || steps * n > out.count)
        return std::nullopt;
    return Reading{ctc_decode(out.data, steps, n, engine.classes), steps};
}

// The line read in pieces cut at cuts: each piece's reading without the steps of its margins;
// none when a piece is read with less than kLeastPieceScore confidence. Read on its own, a
// piece of a line the model reads well whole now and then comes back garbled, its words run
// together and letters lost, at a confidence of 0.82 to 0.93 where its pieces are mostly read at
// 0.97 and more: such a line is read whole.
constexpr float kLeastPieceScore = 0.95f;
std::optional<Reading> read_in_pieces(EngineState& engine, std::vector<float>& input, uint32_t width,
                                      const std::vector<uint32_t>& cuts, const StoppableRuns& runs)
{
    std::vector<CtcResult> pieces;
    std::vector<std::size_t> first_steps;
    std::size_t steps = 0;
    uint32_t first = 0;
    for (std::size_t k = 0; k <= cuts.size(); ++k) {
        const uint32_t end = k < cuts.size() ? cuts[k] : width;
        // The line's own ends keep the margins of its box; only a cut gets one of ground.
        const uint32_t before = k > 0 ? kPieceMargin : 0, after = k < cuts.size() ? kPieceMargin : 0;
        std::vector<float> part = piece_input(input, width, engine.rec_height, first, end, before, after);
        const uint32_t part_width = before + (end - first) + after;
        auto read = read_input(engine, part, part_width, runs);
        if (!read || read->result.score < kLeastPieceScore)
            return std::nullopt;
        // The margins' steps, in the proportion of the piece's steps to its columns.
        const auto steps_of = [&](uint32_t columns) {
            return static_cast<std::size_t>(
                std::lround(static_cast<double>(columns) * static_cast<double>(read->steps) / part_width));
        };
        const std::size_t skipped = steps_of(before), margins = skipped + steps_of(after);
        const std::size_t own = read->steps > margins ? read->steps - margins : 1;
        trim_cut_spaces(read->result, k > 0, k < cuts.size());
        for (CharGroup& g : read->result.groups) {
            g.first_step = std::min(g.first_step > skipped ? g.first_step - skipped : 0, own - 1);
            g.last_step = std::clamp(g.last_step > skipped ? g.last_step - skipped : 0, g.first_step, own - 1);
        }
        pieces.push_back(std::move(read->result));
        first_steps.push_back(steps);
        steps += own;
        first = end;
    }
    return Reading{join_pieces(pieces, first_steps, steps), steps};
}

} // namespace

std::optional<RecognizedLine> ppocr_recognize_box(EngineState& engine, const RgbImage& image,
                                                  const std::array<Point, 4>& box, const StoppableRuns& runs,
                                                  uint32_t most_columns)
{
    Crop crop = crop_box(image, box);
    if (crop.width < kMinCropSide || crop.height < kMinCropSide)
        return std::nullopt;
    stretch_contrast(crop);
    const float w = static_cast<float>(crop.width), h = static_cast<float>(crop.height);
    const uint32_t width = input_width(w, h, engine.rec_height);
    std::vector<float> input = recognition_input(crop, width, engine.rec_height);
    const std::vector<uint32_t> cuts = piece_cuts(crop, width, most_columns);
    std::optional<Reading> read;
    if (!cuts.empty())
        read = read_in_pieces(engine, input, width, cuts, runs);
    if (!read)
        read = read_input(engine, input, width, runs);
    if (!read || read->result.text.empty())
        return std::nullopt;
    CtcResult& decoded = read->result;
    add_wide_word_gaps(decoded, read->steps);
    add_ink_word_gaps(decoded, read->steps, crop);
    RecognizedLine line;
    line.box = box;
    line.chars = char_spans(decoded.groups, w, h);
    line.text = narrow_stray_full_width(decoded.text);
    line.score = decoded.score;
    line.vertical = crop.vertical;
    return line;
}

} // namespace velqa::ocr
