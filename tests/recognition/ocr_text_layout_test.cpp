// The layout of recognised text: building blocks from a result, hit tests, the selection
// operations and the selected and whole text.
#include "recognition/ocr_text_layout.h"

#include <QtMath>

#include <gtest/gtest.h>

#include <cmath>

namespace velqa {
namespace {

// A horizontal line over [x, x + width] x [y, y + height] with equal character cells.
OcrLine line_at(const QString& text, double x, double y, double width, double height)
{
    OcrLine line;
    line.text = text;
    line.polygon = {QPointF(x, y), QPointF(x + width, y), QPointF(x + width, y + height), QPointF(x, y + height)};
    const qsizetype count = text.toUcs4().size();
    for (qsizetype i = 0; i < count; ++i)
        line.chars.append({float(i) / count, (i + 0.5f) / count, float(i + 1) / count});
    return line;
}

OcrResult result_of(QList<OcrLine> lines)
{
    return OcrResult::success(std::move(lines), 0);
}

// Three lines of ten 10-pixel cells, 20 pixels high, 40 pixels apart: cell i of a line spans
// x 10 i .. 10 (i + 1).
OcrTextLayout three_lines()
{
    return build_ocr_text_layout(result_of({line_at(QStringLiteral("abcdefghij"), 0, 0, 100, 20),
                                            line_at(QStringLiteral("klmnopqrst"), 0, 40, 100, 20),
                                            line_at(QStringLiteral("uvwxyz0123"), 0, 80, 100, 20)}),
                                 QTransform());
}

std::vector<std::pair<int, int>> ranges(std::initializer_list<std::pair<int, int>> list)
{
    return list;
}

TEST(OcrTextLayout, BuildsOneBlockPerUsableLineInLayoutCoordinates)
{
    OcrResult failed_result;
    failed_result.code = OcrResult::CODE_FAILED;
    failed_result.lines = {line_at(QStringLiteral("abc"), 0, 0, 30, 10)};
    const OcrTextLayout failed = build_ocr_text_layout(failed_result, QTransform());
    EXPECT_TRUE(failed.blocks.empty());
    EXPECT_TRUE(failed.full_text(QStringLiteral("\n")).isEmpty());
    EXPECT_TRUE(failed.selected_text().isEmpty());
    EXPECT_FALSE(failed.text_block_at(QPointF(0, 0)));

    OcrLine three_points = line_at(QStringLiteral("abc"), 0, 0, 30, 10);
    three_points.polygon.removeLast();
    OcrLine mismatched = line_at(QStringLiteral("xyz"), 0, 50, 30, 10);
    mismatched.chars.removeLast();
    const OcrTextLayout layout =
        build_ocr_text_layout(result_of({three_points, line_at(QString(), 0, 20, 30, 10),
                                         line_at(QStringLiteral("abcd"), 10, 30, 40, 10), mismatched}),
                              QTransform::fromScale(2, 2));
    ASSERT_EQ(layout.blocks.size(), 2u);
    EXPECT_EQ(layout.blocks[0].line_index, 2);
    EXPECT_EQ(layout.blocks[1].line_index, 3);
    EXPECT_FALSE(layout.blocks[0].estimated);
    EXPECT_TRUE(layout.blocks[1].estimated);
    EXPECT_EQ(layout.blocks[1].char_center.size(), 3u);
    // Layout coordinates are the image's through the transform; source bounds stay the image's.
    EXPECT_EQ(layout.blocks[0].bounds, QRectF(20, 60, 80, 20));
    EXPECT_EQ(layout.blocks[0].source_bounds, QRectF(10, 30, 40, 10));
    EXPECT_EQ(layout.bounds, QRectF(0, 60, 100, 60));
    EXPECT_EQ(layout.blocks[0].char_left[1], 20);
    EXPECT_EQ(layout.selections, ranges({{0, 0}, {0, 0}}));
}

TEST(OcrTextLayout, FindsTextUnderThePointOnlyNextToAVisibleCharacter)
{
    // "ab    cd": cells 2..5 are spaces.
    const OcrTextLayout layout =
        build_ocr_text_layout(result_of({line_at(QStringLiteral("ab    cd"), 0, 0, 80, 20)}), QTransform());
    struct Case {
        QPointF point;
        bool text;
        int nearest;
    };
    const Case cases[] = {
        {{5, 10}, true, 0},   {{25, 10}, true, 2},  // a space beside "b"
        {{45, 10}, false, 4}, {{35, 10}, false, 3}, // spaces on both sides
        {{75, 10}, true, 7},  {{80, 20}, true, 7},  // the bounds' edge counts as inside
        {{45, 21}, false, 4}, {{-1, 10}, false, 0}, // beside the line
        {{40, 10}, false, 3},                       // between two cells the earlier one is nearest
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layout.text_block_at(c.point).has_value(), c.text) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(layout.char_at(0, c.point), c.nearest) << c.point.x();
    }
    EXPECT_EQ(layout.char_at(1, QPointF(5, 5)), -1);
}

TEST(OcrTextLayout, NearestBlockPrefersTheLineAcrossThenAlong)
{
    const OcrTextLayout layout = three_lines();
    EXPECT_EQ(layout.block_at(QPointF(50, 25), 10, true), 0); // 5 below line 0, 15 above line 1
    EXPECT_EQ(layout.block_at(QPointF(50, 35), 10, true), 1);
    EXPECT_FALSE(layout.block_at(QPointF(50, 30), 5, true));   // 10 from both
    EXPECT_FALSE(layout.block_at(QPointF(130, 50), 5, true));  // past the end along the line
    EXPECT_EQ(layout.block_at(QPointF(130, 50), 5, false), 1); // not strict: only across counts
}

TEST(OcrTextLayout, DraggingSelectsInReadingOrder)
{
    struct Case {
        const char* what;
        QPointF from;
        QPointF to;
        std::vector<std::pair<int, int>> selected;
        const char* text;
    };
    const Case cases[] = {
        {"within one line: centres strictly between the two x",
         {22, 10},
         {61, 10},
         ranges({{2, 6}, {0, 0}, {0, 0}}),
         "cdef"},
        {"backwards within one line", {61, 12}, {22, 8}, ranges({{2, 6}, {0, 0}, {0, 0}}), "cdef"},
        {"the rest of one line and the start of the next",
         {52, 10},
         {33, 50},
         ranges({{5, 10}, {0, 3}, {0, 0}}),
         "fghij\nklm"},
        {"a line lying between the two ends is selected whole",
         {52, 10},
         {33, 90},
         ranges({{5, 10}, {0, 10}, {0, 3}}),
         "fghij\nklmnopqrst\nuvw"},
        {"from above the text into the second line",
         {50, -30},
         {33, 50},
         ranges({{0, 10}, {0, 3}, {0, 0}}),
         "abcdefghij\nklm"},
        {"a drag beside the text reaches nothing", {150, -30}, {160, 110}, ranges({{0, 0}, {0, 0}, {0, 0}}), ""},
    };
    for (const Case& c : cases) {
        OcrTextLayout layout = three_lines();
        layout.select_range(c.from, c.to, 5);
        EXPECT_EQ(layout.selections, c.selected) << c.what;
        EXPECT_EQ(layout.selected_text(), QString::fromUtf8(c.text)) << c.what;
    }
}

TEST(OcrTextLayout, SelectsTheWordAroundACharacter)
{
    struct Case {
        const char* text;
        int index;
        std::pair<int, int> word;
        const char* selected;
    };
    const Case cases[] = {
        {"hello world", 7, {6, 11}, "world"}, {"hello world", 5, {5, 6}, " "},
        {"今天天气很好", 2, {2, 4}, "天气"},  {"😀 good 😀 day", 3, {2, 6}, "good"}, // code points, not UTF-16 units
        {"😀 good 😀 day", 9, {9, 12}, "day"},  {"hello", 5, {0, 0}, ""},            // past the last character
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        OcrTextLayout layout = build_ocr_text_layout(result_of({line_at(text, 0, 0, 200, 20)}), QTransform());
        layout.select_all();
        layout.select_word(0, c.index);
        EXPECT_EQ(layout.selections[0], c.word) << c.text << " " << c.index;
        EXPECT_EQ(layout.selected_text(), QString::fromUtf8(c.selected)) << c.text;
    }
}

TEST(OcrTextLayout, ParagraphsFollowTheSeparatorsAndTheirJoins)
{
    OcrTextLayout layout = three_lines();
    layout.set_separators(std::vector<QString>{QString()});
    EXPECT_TRUE(layout.separators.empty()); // one text for two gaps is ignored
    layout.select_paragraph(1);
    EXPECT_EQ(layout.selections, ranges({{0, 0}, {0, 10}, {0, 0}}));

    layout.set_separators({QString(), QStringLiteral("\n\n")});
    ASSERT_EQ(layout.separators.size(), 2u);
    layout.select_paragraph(1);
    EXPECT_EQ(layout.selections, ranges({{0, 10}, {0, 10}, {0, 0}}));
    EXPECT_EQ(layout.selected_text(), QStringLiteral("abcdefghijklmnopqrst"));
    layout.select_paragraph(2);
    EXPECT_EQ(layout.selections, ranges({{0, 0}, {0, 0}, {0, 10}}));

    // Selected parts of neighbouring blocks take their separator, others a line feed.
    layout.selections = ranges({{8, 10}, {0, 0}, {0, 2}});
    EXPECT_EQ(layout.selected_text(), QStringLiteral("ij\nuv"));
    layout.selections = ranges({{8, 10}, {0, 2}, {0, 2}});
    EXPECT_EQ(layout.selected_text(), QStringLiteral("ijkl\n\nuv"));
    EXPECT_EQ(layout.full_text(QStringLiteral(" | ")), QStringLiteral("abcdefghijklmnopqrst\n\nuvwxyz0123"));
}

TEST(OcrTextLayout, JoinsPiecesIntoVisualLinesByTheirCentres)
{
    // Mean height 20: with factor 0.5 pieces within 10 of the line's first centre join it.
    const std::vector<OcrTextPiece> pieces = {
        {20, 10, QStringLiteral("left")}, {20, 20, QStringLiteral("right")}, {20, 21, QStringLiteral("below")}};
    EXPECT_EQ(join_text_pieces(pieces, 0.5, QStringLiteral("\n")), QStringLiteral("left right\nbelow"));
    EXPECT_EQ(join_text_pieces(pieces, 0.8, QStringLiteral("|")), QStringLiteral("left right below"));

    // Two blocks of one row, recognised as separate lines, copy as one line.
    const OcrTextLayout layout = build_ocr_text_layout(
        result_of({line_at(QStringLiteral("Hello"), 0, 0, 50, 20), line_at(QStringLiteral("World"), 60, 2, 50, 20),
                   line_at(QStringLiteral("next"), 0, 40, 40, 20)}),
        QTransform());
    EXPECT_EQ(layout.full_text(QStringLiteral("\n")), QStringLiteral("Hello World\nnext"));
}

TEST(OcrTextLayout, OutlinesFollowARotatedLine)
{
    // A line of four 10-pixel cells turned by 30 degrees about the origin.
    const QTransform turn = QTransform().rotate(30);
    OcrTextLayout layout = build_ocr_text_layout(result_of({line_at(QStringLiteral("abcd"), 0, 0, 40, 10)}), turn);
    ASSERT_EQ(layout.blocks.size(), 1u);
    const QPolygonF outline = layout.range_outline(0, 1, 3);
    ASSERT_EQ(outline.size(), 4);
    const QPolygonF expected = turn.map(QPolygonF({QPointF(10, 0), QPointF(30, 0), QPointF(30, 10), QPointF(10, 10)}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(outline[i].x(), expected[i].x(), 1e-6) << i;
        EXPECT_NEAR(outline[i].y(), expected[i].y(), 1e-6) << i;
    }
    EXPECT_TRUE(layout.range_outline(0, 3, 3).isEmpty());
    EXPECT_TRUE(layout.selection_outline(0).isEmpty());
    EXPECT_TRUE(layout.selection_bounds().isNull());

    // A drag along the turned line selects by position along it.
    layout.select_range(turn.map(QPointF(12, 5)), turn.map(QPointF(28, 5)), 2);
    EXPECT_EQ(layout.selections[0], std::make_pair(1, 3));
    EXPECT_EQ(layout.selection_bounds(), expected.boundingRect());
}

} // namespace
} // namespace velqa
