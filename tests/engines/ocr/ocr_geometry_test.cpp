// Box geometry, CTC decoding, character spans, the full-width forms a line keeps and the
// detection stages that need no model.
#include "box_geometry.h"
#include "line_recognizer.h"
#include "ocr_error.h"
#include "ocr_pipeline.h"
#include "utf8.h"
#include "width_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace velqa::ocr {
namespace {

void expect_points(const PointList& got, const PointList& want, float tolerance = 1e-4f)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, tolerance) << "point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, tolerance) << "point " << i;
    }
}

TEST(BoxGeometry, HullDropsInnerCollinearAndRepeatedPoints)
{
    expect_points(ppocr_convex_hull({{0, 0}, {2, 2}, {1, 1}, {3, 3}}), {{0, 0}, {3, 3}});
    expect_points(ppocr_convex_hull({{5, 5}, {5, 5}, {5, 5}}), {{5, 5}});
    expect_points(ppocr_convex_hull({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, 2}, {2, 0}}),
                  {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    // Degenerate hulls give their bounding box.
    expect_points(ppocr_min_area_rect(ppocr_convex_hull({{0, 0}, {2, 2}, {1, 1}})), {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    expect_points(ppocr_min_area_rect(ppocr_convex_hull({{5, 5}, {5, 5}, {5, 5}})), {{5, 5}, {5, 5}, {5, 5}, {5, 5}});
}

TEST(BoxGeometry, MinAreaRectFollowsARotatedBox)
{
    // A square of side √2·2 turned by 45°.
    const PointList diamond{{2, 0}, {4, 2}, {2, 4}, {0, 2}};
    const PointList rect = ppocr_min_area_rect(ppocr_convex_hull(diamond));
    ASSERT_EQ(rect.size(), 4u);
    const float side = std::hypot(rect[1].x - rect[0].x, rect[1].y - rect[0].y);
    EXPECT_NEAR(side, std::sqrt(8.0f), 1e-4f);
    for (const Point& corner : diamond)
        EXPECT_NE(std::find_if(
                      rect.begin(), rect.end(),
                      [&](Point p) { return std::fabs(p.x - corner.x) < 1e-4f && std::fabs(p.y - corner.y) < 1e-4f; }),
                  rect.end());
}

TEST(BoxGeometry, ExpansionMovesEverySideOutByAreaOverPerimeter)
{
    // Side 10: area 100, perimeter 40, d = 100 × 1.6 / 40 = 4.
    expect_points(ppocr_expand_box({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), {{-4, -4}, {14, -4}, {14, 14}, {-4, 14}});
    const PointList tiny{{1, 1}, {1, 1}, {1, 1}, {1, 1}};
    expect_points(ppocr_expand_box(tiny), tiny);
    expect_points(ppocr_expand_box({{0, 0}, {1, 1}}), {{0, 0}, {1, 1}});
}

TEST(BoxGeometry, CornerOrderSortsByXAndKeepsTiesInInputOrder)
{
    expect_points(ppocr_order_corners({{0, 5}, {5, 0}, {10, 5}, {5, 10}}), {{5, 0}, {10, 5}, {5, 10}, {0, 5}});
    expect_points(ppocr_order_corners({{10, 10}, {0, 10}, {10, 0}, {0, 0}}), {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
}

std::vector<float> steps(const std::vector<std::size_t>& winners, std::size_t classes)
{
    std::vector<float> probs(winners.size() * classes, 0.01f);
    for (std::size_t t = 0; t < winners.size(); ++t)
        probs[t * classes + winners[t]] = 0.9f - 0.1f * static_cast<float>(t % 2);
    return probs;
}

TEST(CtcDecoding, MergesRepeatsSplitsOnBlanksAndSkipsUnknownClasses)
{
    const std::vector<std::string> classes{"", "A", "中", "ab"};
    struct Case {
        std::vector<std::size_t> winners;
        std::string text;
        std::vector<float> centres;
    } cases[] = {
        {{1, 1, 0, 1}, "AA", {(0.5f * 1 + 0.5f) / 4, (3 + 0.5f) / 4}},
        {{1, 1, 1}, "A", {((0 + 2) * 0.5f + 0.5f) / 3}},
        {{2, 4, 2}, "中中", {0.5f / 3, 2.5f / 3}}, // class 4 lies beyond the table: a blank
        {{0, 0}, "", {}},
        {{3, 0}, "ab", {0.5f / 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::size_t n = 5;
        const auto probs = steps(c.winners, n);
        const CtcResult r = ctc_decode(probs.data(), c.winners.size(), n, classes);
        EXPECT_EQ(r.text, c.text);
        ASSERT_EQ(r.groups.size(), c.centres.size());
        for (std::size_t g = 0; g < c.centres.size(); ++g)
            EXPECT_FLOAT_EQ(r.groups[g].centre, c.centres[g]);
    }
    // The score is the mean of the first-step probabilities of the emitted classes.
    const auto probs = steps({1, 1, 0, 2}, 5);
    EXPECT_FLOAT_EQ(ctc_decode(probs.data(), 4, 5, classes).score, (0.9f + 0.8f) / 2);
}

// A line's characters as the model emits them: the class of each step ("" a blank).
CtcResult decoded_steps(const std::vector<std::string>& winners)
{
    std::vector<std::string> classes{""};
    std::vector<std::size_t> at;
    for (const std::string& w : winners) {
        const auto found = std::find(classes.begin(), classes.end(), w);
        at.push_back(std::size_t(found - classes.begin()));
        if (found == classes.end())
            classes.push_back(w);
    }
    const auto probs = steps(at, classes.size());
    return ctc_decode(probs.data(), at.size(), classes.size(), classes);
}

TEST(CtcDecoding, AGapFarWiderThanTheLinesLettersIsAWordGap)
{
    // Letters two steps apart (one blank between), then a gap of `blanks` blanks before the next.
    struct Case {
        std::vector<std::string> left, right;
        int blanks;
        std::string text;
    } cases[] = {
        {{"s", "h", "o", "w", "s"}, {"c", "o", "l", "u", "m", "n"}, 5, "shows column"},
        {{"s", "h", "o", "w", "s"}, {"c", "o", "l", "u", "m", "n"}, 3, "showscolumn"}, // a letter gap
        {{"s", "h", "o", "w", "s", " "}, {"c", "o", "l"}, 6, "shows col"},             // read already
        {{"一", "二", "三", "四"}, {"五", "六"}, 8, "一二三四五六"},                   // CJK: no space
        {{"a", "b"}, {"c"}, 8, "abc"},                                                 // too few gaps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> winners;
        for (const std::string& l : c.left)
            winners.insert(winners.end(), {l, ""});
        winners.insert(winners.end(), std::size_t(c.blanks - 1), "");
        for (const std::string& r : c.right)
            winners.insert(winners.end(), {r, ""});
        CtcResult r = decoded_steps(winners);
        add_wide_word_gaps(r, winners.size());
        EXPECT_EQ(r.text, c.text);
        std::size_t code_points = 0;
        for (const CharGroup& g : r.groups)
            code_points += g.code_points;
        EXPECT_EQ(code_points, code_point_count(r.text));
        for (std::size_t g = 1; g < r.groups.size(); ++g)
            EXPECT_LT(r.groups[g - 1].centre, r.groups[g].centre);
    }
}

// A line drawn as blocks of ink: each glyph's columns, or a space emitted at a column. The crop is
// 14 rows high, the ink on rows 2 to 11; each group's centre is its glyph's middle moved by `late`
// columns, as the model's steps stand off the glyphs.
struct InkGlyph {
    std::string text;
    int left = 0, right = 0; // ink columns [left, right); a space's centre is left
    int late = 0;
};

struct InkLine {
    Crop crop;
    CtcResult result;
    std::size_t steps = 0;
};

InkLine ink_line(const std::vector<InkGlyph>& glyphs, uint8_t ink, uint8_t ground)
{
    InkLine line;
    const int width = glyphs.back().right + 6;
    line.crop = Crop{std::vector<uint8_t>(std::size_t(width) * 14 * 3, ground), std::size_t(width), 14, false};
    line.steps = std::size_t(width) / 3;
    for (const InkGlyph& g : glyphs) {
        for (int r = 2; r < 12; ++r)
            for (int c = g.left; c < g.right; ++c)
                std::fill_n(&line.crop.pixels[(std::size_t(r) * std::size_t(width) + std::size_t(c)) * 3], 3, ink);
        const float middle = g.text == " " ? float(g.left) : (float(g.left) + float(g.right)) * 0.5f;
        const float centre = (middle + float(g.late)) / float(width);
        const auto step = std::size_t(centre * float(line.steps));
        line.result.text += g.text;
        line.result.groups.push_back({1, centre, step, step, g.text.size()});
    }
    return line;
}

// Glyphs of 4 columns, one blank column apart, from column 3; "|" puts a blank of `gap` columns
// after the glyph before it, "_" an emitted space inside such a blank.
std::vector<InkGlyph> spaced_glyphs(const std::string& text, int gap)
{
    std::vector<InkGlyph> glyphs;
    int x = 3;
    for (const char c : text) {
        if (c == '|' || c == '_') {
            x += gap - 1;
            if (c == '_')
                glyphs.push_back({" ", x - gap / 2, x - gap / 2});
            continue;
        }
        glyphs.push_back({std::string(1, c), x, x + 4});
        x += 5;
    }
    return glyphs;
}

TEST(InkWordGaps, AWordWideBlankTheModelReadNoSpaceInIsAWordGap)
{
    struct Case {
        std::string line; // see spaced_glyphs
        int gap;
        std::string text;
    } cases[] = {
        {"shows|column|to_the|end", 6, "shows column to the end"},
        {"shows|column|to_the|end", 2, "showscolumnto theend"},    // letter gaps
        {"shows_column_to|the_end", 6, "shows column to the end"}, // one missed among read ones
        {"page|2024|and|1|9|8", 7, "page 2024 and 198"},           // never between two digits
        {"done|.|Next|,|then", 6, "done. Next, then"},             // never before a closing mark
        {"call|(|this|)|now", 6, "call (this) now"},               // nor after an opening one
        {"ab|cd", 6, "abcd"},                                      // too few letters to measure
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line + " gap " + std::to_string(c.gap));
        InkLine line = ink_line(spaced_glyphs(c.line, c.gap), 160, 236);
        add_ink_word_gaps(line.result, line.steps, line.crop);
        EXPECT_EQ(line.result.text, c.text);
        ASSERT_EQ(line.result.groups.size(), code_point_count(line.result.text));
        for (std::size_t g = 1; g < line.result.groups.size(); ++g)
            EXPECT_LE(line.result.groups[g - 1].centre, line.result.groups[g].centre);
    }
}

TEST(InkWordGaps, AnEmittedSpaceOrAnUnseenLetterIsNoMissedGap)
{
    // The model read a word's last letter and its space late, the letter past the blank after it:
    // that blank is the space's, not a gap between the letter and the one before it.
    std::vector<InkGlyph> late = spaced_glyphs("every|window_open", 6);
    late[10].late = 9, late[11].late = 5, late[12].late = 1; // "w", the space and "o"
    InkLine line = ink_line(late, 30, 255);
    add_ink_word_gaps(line.result, line.steps, line.crop);
    EXPECT_EQ(line.result.text, "every window open");
    // A thin "i" too faint to count as ink leaves a wide blank over its own centre.
    std::vector<InkGlyph> faint = spaced_glyphs("evening_and_then", 2);
    InkLine unseen = ink_line(faint, 30, 255);
    for (int r = 0; r < 14; ++r)
        for (int c = faint[4].left; c < faint[4].right; ++c)
            std::fill_n(&unseen.crop.pixels[(std::size_t(r) * unseen.crop.width + std::size_t(c)) * 3], 3, 200);
    add_ink_word_gaps(unseen.result, unseen.steps, unseen.crop);
    EXPECT_EQ(unseen.result.text, "evening and then");
    // Light print on a dark ground, and a crop turned from a tall box.
    InkLine light = ink_line(spaced_glyphs("shows|column|to_the|end", 6), 230, 40);
    add_ink_word_gaps(light.result, light.steps, light.crop);
    EXPECT_EQ(light.result.text, "shows column to the end");
    InkLine turned = ink_line(spaced_glyphs("shows|column|to_the|end", 6), 160, 236);
    turned.crop.vertical = true;
    add_ink_word_gaps(turned.result, turned.steps, turned.crop);
    EXPECT_EQ(turned.result.text, "showscolumnto theend");
}

// A long line is read in pieces cut in word gaps, on a step of the model's output and near where
// the pieces were to meet; a line without word gaps, a short one and a turned one are read whole.
TEST(LinePieces, CutsFallInWordGapsOnAStepNearTheirPlaces)
{
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += std::string(i ? "|" : "") + (i % 3 ? "shows" : "column");
    const InkLine line = ink_line(spaced_glyphs(words, 6), 30, 255);
    const auto input = static_cast<uint32_t>(line.crop.width * 48 / line.crop.height);
    const float scale = float(input) / float(line.crop.width);
    const LineInk ink = line_ink(line.crop);
    for (const uint32_t pieces : {2u, 3u}) {
        SCOPED_TRACE(pieces);
        const std::vector<uint32_t> cuts = piece_cuts(line.crop, input, input / pieces + 1);
        ASSERT_EQ(cuts.size(), pieces - 1);
        for (std::size_t k = 0; k < cuts.size(); ++k) {
            EXPECT_EQ(cuts[k] % kStepColumns, 0u);
            EXPECT_NEAR(float(cuts[k]), float(input) * float(k + 1) / float(pieces), float(input) / float(pieces * 4));
            // Every crop column the cut's input columns sample lies in a blank of the word gap's width.
            const auto column = static_cast<std::size_t>(float(cuts[k]) / scale);
            std::size_t first = column, end = column;
            while (first > 0 && !ink.columns[first - 1])
                --first;
            while (end < ink.columns.size() && !ink.columns[end])
                ++end;
            EXPECT_FALSE(ink.columns[column]);
            EXPECT_GE(end - first, 6u);
            if (k > 0) {
                EXPECT_GT(cuts[k], cuts[k - 1]);
            }
        }
    }
    EXPECT_TRUE(piece_cuts(line.crop, input, input).empty());
    EXPECT_TRUE(piece_cuts(line.crop, input, 0).empty());
    Crop turned = line.crop;
    turned.vertical = true;
    EXPECT_TRUE(piece_cuts(turned, input, input / 2).empty());
    // Letter gaps only: no blank is a word's, and the line is read whole.
    const InkLine tight = ink_line(spaced_glyphs(words, 1), 30, 255);
    EXPECT_TRUE(piece_cuts(tight.crop, input, input / 2).empty());
}

// The pieces' readings joined: their steps follow each other, the centres are placed on the line's
// steps, one space goes at a cut between Latin characters and none between CJK ones.
TEST(LinePieces, JoinedPiecesKeepTheirOrderAndStepsAndGetTheCutsSpace)
{
    const auto piece = [](const std::vector<std::pair<std::string, std::size_t>>& read, float score) {
        CtcResult r;
        for (const auto& [text, step] : read) {
            r.text += text;
            r.groups.push_back({code_point_count(text), 0.0f, step, step, text.size()});
        }
        r.score = score;
        return r;
    };
    const CtcResult latin = join_pieces(
        {piece({{"a", 1}, {"b", 3}}, 1.0f), piece({{"c", 0}, {"d", 2}}, 0.5f), piece({{"e", 1}}, 0.5f)}, {0, 5, 9}, 12);
    EXPECT_EQ(latin.text, "ab cd e");
    const std::size_t steps[] = {1, 3, 5, 5, 7, 9, 10};
    ASSERT_EQ(latin.groups.size(), std::size(steps));
    for (std::size_t g = 0; g < latin.groups.size(); ++g) {
        EXPECT_EQ(latin.groups[g].first_step, steps[g]);
        EXPECT_FLOAT_EQ(latin.groups[g].centre, (float(steps[g]) + 0.5f) / 12.0f);
    }
    EXPECT_FLOAT_EQ(latin.score, (2 * 1.0f + 2 * 0.5f + 0.5f) / 5);
    const CtcResult cjk = join_pieces({piece({{"中", 2}}, 1.0f), piece({{"文", 1}}, 1.0f)}, {0, 4}, 8);
    EXPECT_EQ(cjk.text, "中文");
    EXPECT_EQ(cjk.groups.size(), 2u);
    const CtcResult empty = join_pieces({piece({}, 0.0f), piece({{"x", 0}}, 0.9f)}, {0, 3}, 6);
    EXPECT_EQ(empty.text, "x");
    EXPECT_FLOAT_EQ(empty.score, 0.9f);
}

// A line of 10 px print as the screen shows it: glyphs four columns wide of one-pixel stems and
// bars, one blank column between letters and three between words, read through a box that starts
// a fraction of a pixel off the grid, 15.56 px high, as the detector draws one. Each group's centre
// is its glyph's middle. Resampled, the box's crop turned each stem into a grey pair and a word
// gap into two blank columns, a letter gap's width doubled: the gaps were lost.
TEST(InkWordGaps, TenPixelPrintKeepsItsWordGapsWhereverItsBoxFalls)
{
    const std::vector<std::string> latin{"w", "i", "n", "d", " ", "r", "o", "o", "f", " ", "m", "i",
                                         "l", "d", " ", "s", "t", "e", "p", " ", "g", "o", "n", "e"};
    std::vector<std::string> wide; // the same glyphs read as ideographs, which no space parts
    for (const std::string& g : latin)
        wide.push_back(g == " " ? g : "字");
    struct Case {
        float offset; // of the box's top left corner from the pixel grid, both ways
        const std::vector<std::string>* glyphs;
        std::size_t gaps; // word gaps found
    } cases[] = {{0.0f, &latin, 4}, {0.22f, &latin, 4}, {0.5f, &latin, 4}, {0.78f, &latin, 4}, {0.5f, &wide, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " " + c.glyphs->front());
        const std::size_t width = 120, height = 24;
        std::vector<uint8_t> pixels(width * height * 3, 255);
        const auto ink = [&](std::size_t x, std::size_t y) { std::fill_n(&pixels[(y * width + x) * 3], 3, 30); };
        std::vector<float> middles;
        std::size_t x = 4;
        for (const std::string& g : *c.glyphs) {
            if (g == " ") {
                x += 2; // with the letter gap after the glyph before it, three blank columns
                continue;
            }
            for (std::size_t y = 9; y < 16; ++y)
                ink(x, y), ink(x + 3, y);
            for (std::size_t k = 1; k < 3; ++k)
                ink(x + k, 9), ink(x + k, 15);
            middles.push_back(static_cast<float>(x) + 1.5f);
            x += 5;
        }
        ASSERT_LT(x + 4, width);
        const float left = 1 + c.offset, top = 4 + c.offset, right = static_cast<float>(x) + c.offset;
        const RgbImage image{pixels.data(), width, height, width * 3};
        const Crop crop = crop_box(
            image, {Point{left, top}, Point{right, top}, Point{right, top + 15.56f}, Point{left, top + 15.56f}});
        CtcResult read;
        const std::size_t steps = crop.width / 3;
        for (std::size_t k = 0; k < middles.size(); ++k) {
            const std::string& g = c.glyphs == &latin ? latin[k + k / 4] : wide[k + k / 4];
            const float centre = (middles[k] - left) / static_cast<float>(crop.width);
            const auto step = static_cast<std::size_t>(centre * static_cast<float>(steps));
            read.text += g;
            read.groups.push_back({1, centre, step, step, g.size()});
        }
        add_ink_word_gaps(read, steps, crop);
        EXPECT_EQ(static_cast<std::size_t>(std::count(read.text.begin(), read.text.end(), ' ')), c.gaps) << read.text;
    }
}

// A step's class is the first of its largest probabilities, wherever it lies in the row, and a
// NaN is passed over as std::max_element passes over it.
TEST(CtcDecoding, EachStepTakesTheFirstOfItsLargestProbabilities)
{
    const std::size_t n = 45;
    std::vector<std::string> classes(n);
    for (std::size_t k = 1; k < n; ++k)
        classes[k] = "c" + std::to_string(k);
    struct Case {
        std::vector<std::pair<std::size_t, float>> values; // the rest of the row is 0.01
        std::string text;
    } cases[] = {
        {{{20, 0.5f}, {9, 0.5f}}, "c9"},   // equal, in different running maxima
        {{{17, 0.5f}, {9, 0.5f}}, "c9"},   // equal, in the same one
        {{{43, 0.6f}, {12, 0.5f}}, "c43"}, // in the short end of the row
        {{{40, 0.5f}, {3, 0.5f}}, "c3"},   // equal to one in the end
        {{{2, NAN}, {26, 0.7f}}, "c26"},   // NaN among the first eight
        {{{30, NAN}, {14, 0.7f}}, "c14"},  // NaN further on
        {{{0, NAN}, {14, 0.7f}}, ""},      // NaN first: it stays the largest, a blank
        {{{1, 0.3f}, {44, 0.2f}}, "c1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<float> row(n, 0.01f);
        for (const auto& [at, value] : c.values)
            row[at] = value;
        EXPECT_EQ(ctc_decode(row.data(), 1, n, classes).text, c.text);
    }
}

TEST(CtcDecoding, SpansCapWidthAtCropHeightAndSplitMultiCodePointClasses)
{
    // One group centred at 0.5 of a crop 100 wide and 20 high: half-width min(20, 50) / 2 = 10.
    auto spans = char_spans({{1, 0.5f}}, 100, 20);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_FLOAT_EQ(spans[0].start, 0.4f);
    EXPECT_FLOAT_EQ(spans[0].centre, 0.5f);
    EXPECT_FLOAT_EQ(spans[0].end, 0.6f);

    spans = char_spans({{2, 0.5f}}, 100, 20);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_FLOAT_EQ(spans[0].end, 0.5f);
    EXPECT_FLOAT_EQ(spans[1].start, 0.5f);
    EXPECT_FLOAT_EQ(spans[0].centre, 0.45f);

    // Close neighbours: the overlap is cut at the middle, never past a neighbour's centre.
    spans = char_spans({{1, 0.10f}, {1, 0.12f}}, 100, 40);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_FLOAT_EQ(spans[0].end, spans[1].start);
    EXPECT_GE(spans[0].end, 0.10f);
    EXPECT_LE(spans[1].start, 0.12f);
    EXPECT_GE(spans[0].start, 0.0f);
}

TEST(WidthForms, FullWidthAsciiStaysOnlyBesideCjkText)
{
    struct Case {
        const char* read;
        const char* kept;
    };
    const Case cases[] = {
        {"３", "3"},                              // a table cell's lone digit
        {"North０1 1.３ 17", "North01 1.3 17"},   // digits among ASCII
        {"Ｑ３ （ｄｒａｆｔ）", "Q3 (draft)"},    // letters and brackets apart from CJK
        {"季度报告：本季度", "季度报告：本季度"}, // CJK punctuation between ideographs
        {"价格： 12", "价格： 12"},               // after CJK, white space between
        {"第３章", "第３章"},                     // a digit set full-width in CJK text
        {"（注）", "（注）"},                     // brackets around an ideograph
        {"かな！ ok！", "かな！ ok!"},            // the run after the kana keeps, the other goes
        {"Price ￥1200", "Price ¥1200"},          // the full-width yen sign read in Latin text
        {"价格￥１２", "价格￥１２"},             // the same sign in CJK text keeps its width
        {"plain text, 2024", "plain text, 2024"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(narrow_stray_full_width(c.read), std::string(c.kept)) << c.read;
}

TEST(LineCrop, TurnsCropsAtOneAndAHalfTimesTallerThanWide)
{
    std::vector<uint8_t> pixels(40 * 40 * 3, 200);
    const RgbImage image{pixels.data(), 40, 40, 40 * 3};
    struct Case {
        float w, h;
        bool vertical;
    } cases[] = {{10, 15, true}, {10, 14.4f, false}, {20, 4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.h);
        const Crop crop = crop_box(image, {Point{0, 0}, Point{c.w, 0}, Point{c.w, c.h}, Point{0, c.h}});
        EXPECT_EQ(crop.vertical, c.vertical);
        EXPECT_EQ(crop.width, static_cast<std::size_t>(std::round(c.vertical ? c.h : c.w)));
    }
}

TEST(LineCrop, CubicSamplingRepeatsBordersInterpolatesAndStaysInRange)
{
    const uint8_t pixels[] = {0, 10, 20, 100, 110, 120}; // 2 × 1
    const RgbImage image{pixels, 2, 1, 6};
    EXPECT_FLOAT_EQ(ppocr_sample_cubic(image, 0.5f, 0)[0], 50.0f);
    EXPECT_FLOAT_EQ(ppocr_sample_cubic(image, -3, 7)[2], 20.0f);
    EXPECT_FLOAT_EQ(ppocr_sample_cubic(image, 9, 0)[1], 110.0f);
    EXPECT_FLOAT_EQ(ppocr_sample_cubic(image, 1, 0)[2], 120.0f) << "a pixel position gives the pixel itself";

    // Next to a dark-to-bright step the kernel overshoots above 255; the sample is held at 255.
    std::vector<uint8_t> step;
    for (const uint8_t v : {0, 0, 255, 255, 255})
        step.insert(step.end(), {v, v, v});
    const RgbImage edge{step.data(), 5, 1, 15};
    EXPECT_FLOAT_EQ(ppocr_sample_cubic(edge, 2.25f, 0)[0], 255.0f);
    EXPECT_GT(ppocr_sample_cubic(edge, 1.5f, 0)[0], 0.0f);
    EXPECT_LT(ppocr_sample_cubic(edge, 1.5f, 0)[0], 255.0f);
}

// The recognition input is the crop sampled about each input pixel's centre, whatever the
// scale: enlarged (small print), shrunk (a tall line) and kept, each value's channels in
// blue, green, red order.
TEST(LineCrop, RecognitionInputIsTheCubicSampleAtEachInputPixel)
{
    Crop crop{std::vector<uint8_t>(37 * 11 * 3), 37, 11, false};
    for (std::size_t i = 0; i < crop.pixels.size(); ++i)
        crop.pixels[i] = static_cast<uint8_t>((i * 97 + i / 7 * 13) % 256);
    const RgbImage view = crop.view();
    for (const auto& [width, height] : {std::pair{120u, 48u}, std::pair{20u, 6u}, std::pair{37u, 11u}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const std::vector<float> input = recognition_input(crop, width, height);
        ASSERT_EQ(input.size(), std::size_t{3} * width * height);
        const std::size_t plane = std::size_t{width} * height;
        for (uint32_t r = 0; r < height; ++r)
            for (uint32_t c = 0; c < width; ++c) {
                const auto s = ppocr_sample_cubic(view, (float(c) + 0.5f) * 37.0f / float(width) - 0.5f,
                                                  (float(r) + 0.5f) * 11.0f / float(height) - 0.5f);
                const std::size_t at = std::size_t{r} * width + c;
                for (std::size_t k = 0; k < 3; ++k)
                    EXPECT_NEAR(input[k * plane + at], (s[2 - k] / 255.0f - 0.5f) * 2.0f, 1e-4f) << r << "," << c;
            }
    }
}

TEST(DetectionStages, TileSpansOverlapBy192AndEndShort)
{
    using Spans = std::vector<std::pair<std::size_t, std::size_t>>;
    EXPECT_EQ(ppocr_tile_spans(1440), (Spans{{0, 960}, {768, 672}}));
    EXPECT_EQ(ppocr_tile_spans(1984), (Spans{{0, 960}, {768, 1216}}));
    EXPECT_EQ(ppocr_tile_spans(2016), (Spans{{0, 960}, {768, 960}, {1536, 480}}));
    EXPECT_EQ(ppocr_tile_spans(1216), (Spans{{0, 1216}}));
    EXPECT_EQ(detection_tiles(1408, 1408).size(), 1u);
    const auto tiles = detection_tiles(1440, 128);
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[1].x, 768u);
    EXPECT_EQ(tiles[1].width, 672u);
    EXPECT_EQ(tiles[1].height, 128u);
}

TEST(DetectionStages, BufferCheckIsOverflowSafe)
{
    EXPECT_NO_THROW(check_image_buffer(0, 0, 0, 0));
    EXPECT_NO_THROW(check_image_buffer(0, 5, 0, 0));
    EXPECT_NO_THROW(check_image_buffer(3 * 4 + 12, 4, 2, 12));
    EXPECT_THROW(check_image_buffer(3 * 4 + 11, 4, 2, 12), OcrError);
    EXPECT_THROW(check_image_buffer(100, 4, 2, 11), OcrError);
    // (h − 1) × s wraps around in unchecked arithmetic and would pass.
    EXPECT_THROW(check_image_buffer(64, 4, 3, SIZE_MAX / 2 + 1), OcrError);
    EXPECT_THROW(check_image_buffer(SIZE_MAX, SIZE_MAX / 2, 1, SIZE_MAX), OcrError);
}

TEST(DetectionStages, FlatImagesLoseAllProbability)
{
    std::vector<uint8_t> pixels(64 * 48 * 3, 90);
    pixels[(10 * 64 + 10) * 3] = 95; // a step below 8 in luma
    std::vector<float> prob(64 * 48, 0.9f);
    apply_texture_mask(texture_cells({pixels.data(), 64, 48, 64 * 3}), prob);
    EXPECT_TRUE(std::all_of(prob.begin(), prob.end(), [](float p) { return p == 0; }));

    // One textured cell keeps the cells within three of it, not the ones beyond.
    pixels[(20 * 64 + 20) * 3 + 1] = 200; // cell (1, 1)
    std::fill(prob.begin(), prob.end(), 0.9f);
    apply_texture_mask(texture_cells({pixels.data(), 64, 48, 64 * 3}), prob);
    EXPECT_EQ(prob[0], 0.9f);
    EXPECT_EQ(prob[47 * 64 + 63], 0.9f); // cell (3, 2)

    // A step from the last pixel row of one row of cells to the first of the next marks the upper
    // cell only: rows of cells 2 to 8 stay, 1 and 9 go.
    const std::size_t tall = 16 * 12;
    std::vector<uint8_t> band(16 * tall * 3, 90);
    std::fill(band.begin() + 96 * 16 * 3, band.end(), uint8_t{200});
    std::vector<float> map(16 * tall, 0.9f);
    apply_texture_mask(texture_cells({band.data(), 16, tall, 16 * 3}), map);
    for (const auto& [row, kept] : {std::pair{31, false}, {32, true}, {143, true}, {144, false}})
        EXPECT_EQ(map[row * 16], kept ? 0.9f : 0.0f) << row;
}

// A detection tile is read only where the mask keeps something: the kept cells decide it.
TEST(DetectionStages, KeptCellsAnswerForAnyRectangleOfPixels)
{
    // 16 x 2 cells with one textured cell, (1, 0): cells 0 to 4 of both rows are kept.
    std::vector<uint8_t> pixels(256 * 32 * 3, 90);
    pixels[(4 * 256 + 20) * 3] = 200;
    const TextureCells cells = texture_cells({pixels.data(), 256, 32, 256 * 3});
    struct Case {
        std::size_t x0, y0, x1, y1;
        bool kept;
    } cases[] = {
        {0, 0, 256, 32, true},    {0, 16, 16, 32, true},  {79, 20, 80, 21, true},  {80, 0, 256, 32, false},
        {200, 0, 999, 99, false}, {60, 0, 60, 32, false}, {70, 40, 90, 50, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cells.any_kept(c.x0, c.y0, c.x1, c.y1), c.kept) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    const std::vector<uint8_t> flat(256 * 32 * 3, 90);
    EXPECT_FALSE(texture_cells({flat.data(), 256, 32, 256 * 3}).any_kept(0, 0, 256, 32));
}

TEST(DetectionStages, ComponentsBecomeScoredExpandedBoxesInOrderOfTheirCornerSums)
{
    const std::size_t w = 100, h = 60;
    std::vector<float> prob(w * h, 0.0f);
    const auto fill = [&](std::size_t x0, std::size_t y0, std::size_t x1, std::size_t y1, float p) {
        for (std::size_t y = y0; y <= y1; ++y)
            for (std::size_t x = x0; x <= x1; ++x)
                prob[y * w + x] = p;
    };
    fill(10, 30, 40, 40, 0.9f); // lower box
    fill(60, 5, 90, 15, 0.9f);  // upper box, first in reading order
    fill(5, 5, 6, 5, 0.9f);     // 2 pixels: never a box
    fill(50, 50, 90, 50, 0.9f); // one pixel high: its expanded side stays below 3
    fill(20, 50, 30, 55, 0.4f); // above the threshold, below the box score
    const auto boxes = boxes_from_map(prob, w, h);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_LT(boxes[0][0].y, boxes[1][0].y);
    EXPECT_LT(boxes[0][0].x, 60.0f + 0.01f);
    EXPECT_GT(boxes[0][0].x, 50.0f);
    // Expanded by area × 1.6 / perimeter on every side: 300 × 1.6 / 80.
    const float d = 6;
    EXPECT_NEAR(boxes[1][0].x, 10 - d, 0.6f);
    EXPECT_NEAR(boxes[1][2].y, 40 + d, 0.6f);
}

// The search passes over clear pixels eight at a time from the start of each row: a component is
// found whether it starts on such a group, inside one, on its last pixel or in a row's short tail.
TEST(DetectionStages, ComponentsAreFoundWhereverInTheRowTheyStart)
{
    const std::size_t w = 45, h = 20;
    for (const std::size_t x0 : {0u, 3u, 7u, 8u, 15u, 33u, 40u}) {
        SCOPED_TRACE(x0);
        std::vector<float> prob(w * h, 0.0f);
        for (std::size_t y = 8; y <= 11; ++y)
            for (std::size_t x = x0; x < x0 + 5; ++x)
                prob[y * w + x] = 0.9f;
        const auto boxes = boxes_from_map(prob, w, h);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_LT(boxes[0][0].x, static_cast<float>(x0) + 0.01f);
        EXPECT_GT(boxes[0][2].x, static_cast<float>(x0 + 4) - 0.01f);
    }
}

// Two lines of dense print that touch in the map: joined by a thin bridge, the component scores
// too low and was lost; joined along their whole length among a page of single lines, it made
// one box two lines high. Either way each line comes back as a box of its own.
TEST(DetectionStages, LinesThatTouchInTheMapComeBackOneBoxEach)
{
    const std::size_t w = 220;
    struct Case {
        const char* what;
        std::size_t h;
        std::size_t single_lines;                 // lines of their own below the pair
        std::size_t bridge_x0, bridge_x1, gap_y1; // the bridge at 0.35 between the pair
    };
    const Case cases[] = {
        {"a thin bridge", 44, 0, 100, 106, 29},
        {"touching from end to end", 200, 8, 10, 191, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> prob(w * c.h, 0.0f);
        const auto fill = [&](std::size_t x0, std::size_t y0, std::size_t x1, std::size_t y1, float p) {
            for (std::size_t y = y0; y <= y1; ++y)
                for (std::size_t x = x0; x <= x1; ++x)
                    prob[y * w + x] = p;
        };
        fill(10, 5, 190, 10, 0.9f);
        fill(c.bridge_x0, 11, c.bridge_x1, c.gap_y1, 0.35f);
        fill(10, c.gap_y1 + 1, 190, c.gap_y1 + 6, 0.9f);
        for (std::size_t k = 0; k < c.single_lines; ++k)
            fill(10, 40 + k * 16, 190, 45 + k * 16, 0.9f);
        const std::vector<Box> boxes = boxes_from_map(prob, w, c.h);
        ASSERT_EQ(boxes.size(), 2 + c.single_lines);
        EXPECT_LT(boxes[0][2].y, static_cast<float>(c.gap_y1)) << "the upper line's box ends above the lower line";
        EXPECT_GT(boxes[1][0].y, 11.0f) << "the lower line's box starts below the upper line";
    }
}

// A long line of dense print whose map is two full rows and two thirds empty rows about them,
// with a glyph's pixel a row above and below it somewhere: its rectangle, those rows higher,
// scored below the box threshold at every threshold it was parted again at, and the line was lost.
TEST(DetectionStages, ALineWithAFewStrayPixelsAboveAndBelowComesBackWhole)
{
    const std::size_t w = 1240, h = 40;
    struct Case {
        const char* what;
        std::vector<std::size_t> strays; // columns with a stray pixel above and below the line
    };
    const Case cases[] = {{"no stray pixels", {}},
                          {"stray pixels above and below in one column", {600}},
                          {"stray pixels above and below in two columns", {300, 901}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> prob(w * h, 0.0f);
        for (std::size_t x = 10; x < 1210; ++x) {
            prob[20 * w + x] = prob[21 * w + x] = 0.95f;
            if (x % 3 == 0)
                prob[19 * w + x] = prob[22 * w + x] = 0.95f;
        }
        for (const std::size_t x : c.strays)
            prob[18 * w + x] = prob[23 * w + x] = 1.0f;
        const std::vector<Box> boxes = boxes_from_map(prob, w, h);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_LT(boxes[0][0].x, 12.0f);
        EXPECT_GT(boxes[0][2].x, 1207.0f);
        // The line's own rows 19 to 22, grown by area x 1.6 / perimeter (2.4) each way.
        EXPECT_NEAR(boxes[0][0].y, 16.6f, 0.6f);
        EXPECT_NEAR(boxes[0][2].y, 24.4f, 0.6f);
    }
}

Box level_box(float x0, float y0, float x1, float y1)
{
    return {Point{x0, y0}, Point{x1, y0}, Point{x1, y1}, Point{x0, y1}};
}

// The detector's pieces of one line of dense print become one box over them; pieces of other
// lines, a table's cells and the columns beside a gutter stay apart. Lines 13 px high.
TEST(DetectionStages, PiecesOfOneLineAreJoinedAndOtherBoxesKept)
{
    struct Case {
        const char* what;
        std::vector<Box> boxes;
        std::vector<Box> joined;
    };
    const Case cases[] = {
        {"touching pieces", {level_box(60, 78, 460, 91), level_box(459, 79, 1040, 90)}, {level_box(60, 78, 1040, 91)}},
        {"a word gap apart",
         {level_box(60, 78, 460, 91), level_box(465, 78.5f, 900, 91.5f)},
         {level_box(60, 78, 900, 91.5f)}},
        {"a low piece over the middle, 19 px on",
         {level_box(60, 78, 460, 91), level_box(479, 82, 560, 87)},
         {level_box(60, 78, 560, 91)}},
        {"a chain of three",
         {level_box(300, 78, 400, 91), level_box(60, 78, 301, 91), level_box(405, 82, 420, 87)},
         {level_box(60, 78, 420, 91)}},
        {"table cells 30 px apart",
         {level_box(60, 78, 200, 91), level_box(230, 78, 400, 91)},
         {level_box(60, 78, 200, 91), level_box(230, 78, 400, 91)}},
        {"a low cell 30 px on",
         {level_box(60, 78, 200, 91), level_box(230, 81, 260, 88)},
         {level_box(60, 78, 200, 91), level_box(230, 81, 260, 88)}},
        {"columns beside an 80 px gutter",
         {level_box(60, 78, 1840, 91), level_box(1920, 78, 3600, 91)},
         {level_box(60, 78, 1840, 91), level_box(1920, 78, 3600, 91)}},
        {"the next line, 16 px down",
         {level_box(60, 78, 460, 91), level_box(462, 94, 900, 107)},
         {level_box(60, 78, 460, 91), level_box(462, 94, 900, 107)}},
        {"a tilted box",
         {level_box(60, 78, 460, 91), {Point{462, 78}, Point{900, 70}, Point{900, 83}, Point{462, 91}}},
         {{Point{462, 78}, Point{900, 70}, Point{900, 83}, Point{462, 91}},
          level_box(60, 78, 460, 91)}}, // by corner sums
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Box> out = join_line_pieces(c.boxes);
        ASSERT_EQ(out.size(), c.joined.size());
        for (std::size_t i = 0; i < out.size(); ++i)
            for (std::size_t k = 0; k < 4; ++k) {
                EXPECT_FLOAT_EQ(out[i][k].x, c.joined[i][k].x) << i << " corner " << k;
                EXPECT_FLOAT_EQ(out[i][k].y, c.joined[i][k].y) << i << " corner " << k;
            }
    }
}

// Pieces of one line (rows 78 to 91) whose map, over the line's middle rows, thinned to dashes a
// column apart between them (a tile's weak stretch), or that lean 2 px: joined where the map and
// the ink go on across the gap but for word gaps; kept apart where either is clear for more than
// a piece gap (a gutter; a table's cells, whose map may reach across), and without the map and
// the image. A leaning piece inside the joined line is read in it.
TEST(DetectionStages, PiecesOfOneLineAreJoinedWhereTheMapAndTheInkGoOnBetweenThem)
{
    const std::size_t w = 1700, h = 120;
    struct Run {
        std::size_t x0, x1, step; // columns x0, x0 + step, ... below x1
    };
    struct Case {
        const char* what;
        std::vector<Box> pieces;
        std::vector<Run> map; // set on rows 84 and 85; empty: neither map nor image given
        std::vector<Run> ink; // dark on rows 82 to 87 of a white image
        std::vector<Box> joined;
    };
    const Box left = level_box(60, 78, 460, 91), right = level_box(560, 78, 1040, 91);
    const Box rising{Point{459, 79}, Point{1680, 77}, Point{1680, 90}, Point{459, 92}};
    const Box cell{Point{206, 79}, Point{300, 77}, Point{300, 90}, Point{206, 92}};
    const std::vector<Run> dashes{{66, 455, 1}, {461, 500, 2}, {504, 566, 2}, {566, 1034, 1}};
    // Strokes two columns apart, as the middle rows of a line of print show them.
    const std::vector<Run> text{{62, 500, 3}, {503, 1038, 3}};
    const Case cases[] = {
        {"dashes and ink with a word gap", {left, right}, dashes, text, {level_box(60, 78, 1040, 91)}},
        {"without the map and the image", {left, right}, {}, text, {left, right}},
        {"a gutter", {left, right}, {{66, 455, 1}, {566, 1034, 1}}, {{62, 458, 3}, {562, 1038, 3}}, {left, right}},
        {"dashes broken by 12 clear columns",
         {left, right},
         {{66, 455, 1}, {461, 500, 2}, {512, 566, 2}, {566, 1034, 1}},
         text,
         {left, right}},
        {"dashes across a cell gap of 30 columns of ink",
         {left, right},
         dashes,
         {{62, 490, 3}, {520, 1038, 3}},
         {left, right}},
        {"a long piece leaning 2 px on from the line",
         {left, rising},
         {{66, 1674, 1}},
         {{62, 1678, 3}},
         {level_box(60, 77, 1680, 92)}},
        {"a leaning cell 6 px on, the map clear between",
         {level_box(60, 78, 200, 91), cell},
         {{66, 194, 1}, {212, 294, 1}},
         {{62, 198, 3}, {210, 298, 3}},
         {level_box(60, 78, 200, 91), cell}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> prob(w * h, 0.0f);
        for (const Run& run : c.map)
            for (std::size_t x = run.x0; x < run.x1; x += run.step)
                prob[84 * w + x] = prob[85 * w + x] = 0.6f;
        std::vector<uint8_t> pixels(w * h * 3, 255);
        for (const Run& run : c.ink)
            for (std::size_t x = run.x0; x < run.x1; x += run.step)
                for (std::size_t y = 82; y <= 87; ++y)
                    std::fill_n(&pixels[(y * w + x) * 3], 3, uint8_t{30});
        const RgbImage image{pixels.data(), w, h, w * 3};
        const std::vector<Box> out =
            c.map.empty() ? join_line_pieces(c.pieces) : join_line_pieces(c.pieces, prob, &image);
        ASSERT_EQ(out.size(), c.joined.size());
        for (std::size_t i = 0; i < out.size(); ++i)
            for (std::size_t k = 0; k < 4; ++k) {
                EXPECT_FLOAT_EQ(out[i][k].x, c.joined[i][k].x) << i << " corner " << k;
                EXPECT_FLOAT_EQ(out[i][k].y, c.joined[i][k].y) << i << " corner " << k;
            }
    }
    std::vector<float> prob(w * h, 0.0f);
    std::vector<uint8_t> pixels(w * h * 3, 255);
    for (std::size_t x = 62; x < 1038; ++x) {
        prob[84 * w + x] = x % 2 == 0 ? 0.6f : 0.0f;
        if (x % 3 == 0)
            std::fill_n(&pixels[(84 * w + x) * 3], 3, uint8_t{30});
    }
    const RgbImage image{pixels.data(), w, h, w * 3};
    const Box inside{Point{480, 83.5f}, Point{540, 80.5f}, Point{540, 87.5f}, Point{480, 90.5f}};
    const std::vector<Box> out = join_line_pieces({left, inside, right}, prob, &image);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0][0].x, 60.0f);
    EXPECT_FLOAT_EQ(out[0][2].x, 1040.0f);
}

} // namespace
} // namespace velqa::ocr
