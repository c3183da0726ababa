// Reading one detected box: quad crop, quarter turn for tall crops, recognition run, greedy CTC
// decoding and the spread of the characters over the crop width.
#pragma once

#include "box_geometry.h"
#include "engine_state.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velqa::ocr {

// 3 bytes a pixel, rows stride bytes apart; the pixels are not owned.
struct RgbImage {
    const uint8_t* pixels = nullptr;
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t stride = 0;
};

struct CharSpan {
    float start = 0;
    float centre = 0;
    float end = 0;
};

struct RecognizedLine {
    std::array<Point, 4> box;
    std::string text;
    std::vector<CharSpan> chars;
    float score = 0;
    bool vertical = false;
};

// One emitted class: its number of code points, its centre as a fraction of the step count, the
// steps it won (first to last) and its length in the text, in bytes.
struct CharGroup {
    std::size_t code_points = 0;
    float centre = 0;
    std::size_t first_step = 0, last_step = 0;
    std::size_t bytes = 0;
};

struct CtcResult {
    std::string text;
    std::vector<CharGroup> groups;
    float score = 0;
};

// Cubic convolution (a = -0.75) over the 4 x 4 pixels around (x, y), border pixels repeated
// outwards, each value clamped to 0..255. The crop and the recognition input are sampled with it:
// bilinear sampling blurs small text enough that the model stops seeing the gaps between words.
std::array<float, 3> ppocr_sample_cubic(const RgbImage& image, float x, float y);
// The same in two steps, for samples on a grid: the four pixels a sample at v reads along an axis
// of n pixels with their weights, then the sample from one axis's taps and the other's.
struct CubicTaps {
    float weight[4];
    std::size_t index[4];
};
CubicTaps cubic_taps(float v, std::size_t n);
std::array<float, 3> sample_cubic(const RgbImage& image, const CubicTaps& x, const CubicTaps& y);
// Greedy decoding of T steps of N class probabilities.
CtcResult ctc_decode(const float* probs, std::size_t steps, std::size_t classes_per_step,
                     const std::vector<std::string>& classes);
// A space put where the model read two Latin characters far further apart than the line's letters
// stand (in steps, at least kWordGapMedians times the line's median gap between characters and
// kMinWordGapSteps) and emitted none between them: small print's word gaps it now and then misses.
// Never between CJK or other wide characters, which no space parts.
void add_wide_word_gaps(CtcResult& result, std::size_t steps);
// A crop of faint print (light grey on a light ground) with its darkest pixels made black and its
// lightest white; a crop of clear contrast, or of none, stays as it is.
struct Crop;
void stretch_contrast(Crop& crop);
// The ink of a crop's own line (pixels at least 0.3 of the way from the ground to the furthest):
// for each column whether any of the line's rows holds ink there, and how many rows the line's
// glyphs take; no rows for a crop without print.
struct LineInk {
    std::vector<bool> columns;
    std::size_t rows = 0;
};
LineInk line_ink(const Crop& crop);
// A space put where the crop shows a blank between two Latin characters as wide as a word gap of
// the line and the model emitted none: the word gaps of small and light print it runs together.
// Never between two digits, before a closing mark, after an opening one or over a letter the
// blank hides; a line's emitted spaces keep their own blanks.
void add_ink_word_gaps(CtcResult& result, std::size_t steps, const Crop& crop);
// Character spans of the groups over a crop of width w and height h (after any turn).
std::vector<CharSpan> char_spans(const std::vector<CharGroup>& groups, float w, float h);

// The crop of a box, turned when tall: pixels owned, stride = 3 × width.
struct Crop {
    std::vector<uint8_t> pixels;
    std::size_t width = 0;
    std::size_t height = 0;
    bool vertical = false;
    RgbImage view() const { return {pixels.data(), width, height, width * 3}; }
};
// A level line of small print comes as the pixels it covers (see level_small_print), unless
// resampled is asked for: the glyph rows that size a small line's reading box are counted on the
// resampled crop, as its margin was set by.
enum class CropPixels { AsRead, Resampled };
Crop crop_box(const RgbImage& image, const std::array<Point, 4>& box, CropPixels pixels = CropPixels::AsRead);
// The recognition input of a crop at width columns of the model's height rows, each value the crop
// sampled by cubic convolution (ppocr_sample_cubic) about the input's pixel centre: three planes,
// blue first, each value in -1..1.
std::vector<float> recognition_input(const Crop& crop, uint32_t width, uint32_t height);
// The width of a box's recognition input at the model's input height; a run's time follows it.
uint32_t recognition_input_width(const std::array<Point, 4>& box, uint32_t height);

// A long line is read in pieces of about kPieceColumns input columns, cut in the middle of word
// gaps: a run's cost per column grows with its width once its tensors outgrow the processor's
// caches (a 4480-column line of 12 px print cost half as much again per column as two of 2240).
// A piece is read inside kPieceMargin columns of the ground at each end, as a whole line is
// inside its box's margins.
constexpr uint32_t kPieceColumns = 2400;
constexpr uint32_t kPieceMargin = 16;
// The input columns where the pieces of a crop read at input_width columns end and the next ones
// begin, for pieces of about most_columns: each in the widest word-wide blank of the crop's ink
// within a quarter of a piece of its place, on a step of the model's output (kStepColumns). None
// for a line no wider, a turned crop or one without such blanks, which is read whole; a place
// without one is not cut.
constexpr uint32_t kStepColumns = 8;
std::vector<uint32_t> piece_cuts(const Crop& crop, uint32_t input_width, uint32_t most_columns);
// The pieces' readings as one reading of the line: each piece's steps follow the steps before it
// (first_steps[k] is piece k's first step in the line's steps, out of steps), the characters'
// centres are placed on the line's steps and, as every cut lies in a word gap, a space goes
// between two Latin characters either side of it. The score is that of all the characters read.
CtcResult join_pieces(const std::vector<CtcResult>& pieces, const std::vector<std::size_t>& first_steps,
                      std::size_t steps);

// Throws OcrError on a failed run, RunsStopped once runs is stopped; none when the box yields no line.
// most_columns bounds a piece's input columns (kPieceColumns; 0 reads every line whole).
std::optional<RecognizedLine> ppocr_recognize_box(EngineState& engine, const RgbImage& image,
                                                  const std::array<Point, 4>& box, const StoppableRuns& runs,
                                                  uint32_t most_columns = kPieceColumns);

} // namespace velqa::ocr
