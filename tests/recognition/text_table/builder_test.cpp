// The table builder: its shared rules, the stages on small fixtures that show their faults,
// and whole builds of plain and ruled grids with the rule-based decisions and with injected
// trees.
#include "recognition/text_table/build_table.h"
#include "recognition/text_table/builder.h"

#include "tests/support/print_qstring.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

using namespace velqa::text_table;
using namespace velqa::text_table::detail;

namespace {

// Expected coordinates follow from these two: a text of n characters is 9n px wide and 16 px high
// unless a test passes its own sizes.
constexpr double CHAR_W = 9;
constexpr double LINE_H = 16;

// The whole text becomes a single word even when it holds spaces, so the line has no word gap at
// which it could be cut. "Count" at left 240 ends at 240 + 5 x 9 = 285.
SourceLine text_line(const QString& text, double left, double top, double char_w = CHAR_W, double h = LINE_H)
{
    const double right = left + char_w * double(text.size());
    return SourceLine{text, left, right, top, top + h, {SourceWord{text, left, right, top, top + h}}};
}

// One OCR line per cell, as PP-OCR reads a table: rows of cell texts at fixed column starts.
QList<SourceLine> grid_lines(const QList<QStringList>& rows, const QList<double>& column_x, double top = 40,
                             double pitch = 34)
{
    QList<SourceLine> lines;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            // An empty cell gives no line, yet the cells after it keep their place because x comes
            // from the column index. With the defaults the rows lie at 40..56, 74..90 and
            // 108..124, 18 px apart.
            if (!rows[r][c].isEmpty())
                lines.append(text_line(rows[r][c], column_x[c], top + double(r) * pitch));
        }
    }
    return lines;
}

QImage white(int w = 640, int h = 400)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Full grid lines around the cells of grid_lines.
QImage ruled(const QList<double>& xs, const QList<double>& ys, int w = 640, int h = 400)
{
    // Both lists need at least one entry, since front() and back() give the ends of the lines. The
    // half pixel puts the 1 px pen on the centre of pixel x or y.
    QImage image = white(w, h);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    for (const double x : xs)
        p.drawLine(QPointF(x + 0.5, ys.front()), QPointF(x + 0.5, ys.back()));
    for (const double y : ys)
        p.drawLine(QPointF(xs.front(), y + 0.5), QPointF(xs.back(), y + 0.5));
    return image;
}

QList<QStringList> texts_of(const Table& t)
{
    // A position where no cell starts stays an empty string, and a spanning cell shows its text
    // just at its top left position. Comparing with the input grid therefore also catches missing
    // and shifted cells.
    QList<QStringList> out(t.rows, QStringList(t.cols));
    for (const Cell& c : t.cells)
        out[c.row][c.col] = c.text;
    return out;
}

// Failure text for the whole table. A cell reads as row,col, then row span x column span, then its
// text: "[0,1 1x2 Price]" starts in row 0, column 1 and covers two columns.
std::string describe(const Table& t)
{
    std::string out = std::to_string(t.rows) + "x" + std::to_string(t.cols) + ":";
    for (const Cell& c : t.cells)
        out += " [" + std::to_string(c.row) + "," + std::to_string(c.col) + " " + std::to_string(c.row_span) + "x" +
               std::to_string(c.col_span) + " " + c.text.toStdString() + "]";
    return out;
}

const QList<QStringList> THREE_BY_THREE = {{"Name", "Count", "Price"}, {"apple", "12", "3.50"}, {"pear", "7", "2.10"}};
const QList<double> COLUMN_X = {40, 240, 440};

// The image is assigned before prepare_boxes because that step compares segments with the image
// edges. No later stage runs here, so tests set median_height, separators and table extents
// themselves, after this call.
Builder builder_of(const QList<SourceLine>& lines, const QImage& image = white())
{
    Builder b;
    b.image = image;
    prepare_boxes(b, lines);
    return b;
}

// Models without any tree, which leave the decisions to the builder's rules.
TableModels no_tables()
{
    return TableModels{};
}

} // namespace

TEST(TableBuilderRules, MedianRowMeasuresAndDisjointSets)
{
    struct Case {
        std::vector<double> values;
        double median;
    };
    // The values may come unsorted. An empty list gives 0, and an even count gives the mean of the
    // middle two: 1, 2, 3, 4 has (2 + 3) / 2 = 2.5.
    for (const Case& c : {Case{{}, 0}, Case{{20, 20, 7}, 20}, Case{{4, 1, 3, 2}, 2.5}})
        EXPECT_DOUBLE_EQ(median(c.values), c.median);

    Builder b;
    // An empty row has its top far below and its bottom far above any real coordinate, so taking a
    // minimum or maximum with it changes nothing.
    EXPECT_EQ(row_top(b, {}), 1e18);
    EXPECT_EQ(row_bottom(b, {}), -1e18);

    DisjointSets sets(8);
    sets.unite(5, 2);
    EXPECT_EQ(sets.find(5), 2);
    // Writes the chain 7 -> 5 -> 3 -> 2 directly. find(7) has to walk it to the root 2 and shorten
    // it on the way, which the next two checks tell apart.
    sets.parents() = {0, 1, 2, 2, 4, 3, 6, 5};
    EXPECT_EQ(sets.find(7), 2);
    EXPECT_EQ(sets.parents()[7], 3); // path halving: 7 now points to its old grandparent
}

TEST(TableBuilderRules, BoxColumnsCountSeparatorsPastTheInset)
{
    Builder b;
    b.separators = {100, 200};
    b.boxes.push_back(box_of_words({Word{"x", 95, 150, 0, 20}}, "x", 0)); // m = 5: 95 + 5 = 100
    b.boxes.push_back(box_of_words({Word{"y", 96, 250, 0, 20}}, "y", 1)); // 101 > 100
    b.boxes.push_back(box_of_words({Word{"z", 120, 160, 0, 20}}, "z", 2));
    // The pair is the first and last column. Separators count when they lie strictly left of the
    // inset edge: "x" starts at 100 after the inset, so the one at 100 is not passed and the
    // column is 0. Its right edge, 150 - 5 = 145, is past 100 but not 200, which gives 1.
    EXPECT_EQ(box_columns(b, 0), std::pair(0, 1));
    EXPECT_EQ(box_columns(b, 1), std::pair(1, 2));
    EXPECT_EQ(box_columns(b, 2), std::pair(1, 1));
    // No rows and no separators still make one column, and the minimum fill is 2 although there is
    // just that column.
    const RowStats none = [] {
        Builder e;
        return row_stats(e, {});
    }();
    EXPECT_EQ(none.col_count, 1);
    EXPECT_EQ(none.min_filled, 2);
}

TEST(TableBuilderInput, LinesAreCutAtWideGapsAndWordsLocatedInTheirText)
{
    // Cutting depends on the gap against the text height: 60 px between words 20 px high splits
    // this line, while the 5 px gap in the next one does not.
    SourceLine total{"Total 1,234", 0, 200, 10, 30, {{"Total", 0, 50, 10, 30}, {"1,234", 110, 160, 10, 30}}};
    SourceLine twice{"ab ab", 0, 100, 50, 70, {{"ab", 0, 20, 50, 70}, {"zz", 25, 30, 50, 70}, {"ab", 30, 50, 50, 70}}};
    SourceLine bullet{QString::fromUtf16(u"\u2022 item"),
                      0,
                      100,
                      90,
                      110,
                      {{QString::fromUtf16(u"\u2022"), 0, 8, 90, 110}, {"item", 12, 50, 90, 110}}};
    SourceLine dot{QString::fromUtf16(u"\u00B7"), 0, 10, 130, 150, {{QString::fromUtf16(u"\u00B7"), 0, 10, 130, 150}}};
    const Builder b = builder_of({total, twice, bullet, dot});
    // Two pieces from the first line, one box each from the second and third, none from the last.
    // A bullet glyph is dropped as a word, and a line holding nothing else leaves no box.
    ASSERT_EQ(b.boxes.size(), 4u);
    // Both pieces keep the full text of the line, so the word offsets below count from its start
    // and not from the start of the piece. They are half-open: "Total" is 0 to 5, and "1,234" is 6
    // to 11 after the space.
    EXPECT_EQ(b.boxes[0].line_text, "Total 1,234");
    EXPECT_EQ(b.boxes[1].line_text, "Total 1,234");
    EXPECT_EQ(b.boxes[0].words[0].start, 0);
    EXPECT_EQ(b.boxes[0].words[0].end, 5);
    EXPECT_EQ(b.boxes[1].words[0].start, 6);
    EXPECT_EQ(b.boxes[1].words[0].end, 11);
    const Box& second = b.boxes[2];
    ASSERT_EQ(second.words.size(), 3u);
    EXPECT_EQ(second.words[1].start, -1); // "zz" is not in the line
    EXPECT_EQ(second.words[2].start, 3);  // searched on from the first "ab"
    ASSERT_EQ(b.boxes[3].words.size(), 1u);
    EXPECT_EQ(b.boxes[3].words[0].text, "item");
    // This box comes from the first line, index 0, yet its source is 1: after a cut, source is not
    // the index of the incoming line.
    EXPECT_EQ(b.boxes[1].source, 1);
}

TEST(TableBuilderInput, SegmentsCutOffAtAnImageEdgeAreDropped)
{
    struct Case {
        const char* name;
        double top, height;
        bool kept;
    };
    for (const Case& c : {Case{"short at top", 0, 7, false}, Case{"tall at top", 0, 17, true},
                          Case{"short at bottom", 393, 7, false}, Case{"short inside", 100, 7, true}}) {
        SCOPED_TRACE(c.name);
        QList<SourceLine> lines = {text_line("a", 10, 50, 9, 20), text_line("b", 10, 150, 9, 20),
                                   text_line("c", 10, 250, 9, 20), text_line("edge", 100, c.top, 9, c.height)};
        const Builder b = builder_of(lines, white(640, 400));
        EXPECT_EQ(b.boxes.size(), c.kept ? 4u : 3u);
    }
}

TEST(TableBuilderRules, DrawnLinesBecomeRulesAndCloseEdgesMerge)
{
    struct Case {
        const char* name;
        QList<int> ys; // 1-pixel black lines from x 20 to 300
        std::size_t rules;
    };
    // A thin line gives two edges one pixel apart. The edges of lines 4 pixels apart lie 3
    // apart and chain into one rule; only edge segments 4 apart stay separate.
    for (const Case& c : {Case{"one line", {50}, 1}, Case{"4 apart", {50, 54}, 1}, Case{"6 apart", {50, 56}, 2}}) {
        SCOPED_TRACE(c.name);
        QImage image = white(400, 120);
        for (const int y : c.ys) {
            for (int x = 20; x < 300; ++x)
                image.setPixel(x, y, qRgb(0, 0, 0));
        }
        // prepare_boxes does not run here, so the text height that detect_rules works with is set
        // by hand.
        Builder b;
        b.image = image;
        b.median_height = 16;
        detect_rules(b);
        ASSERT_EQ(b.h_rules.size(), c.rules);
        // The end is exclusive: the last black pixel is at x 299.
        EXPECT_EQ(b.h_rules.front().start, 20);
        EXPECT_EQ(b.h_rules.front().end, 300);
        // A merged rule sits midway between its lines, (50 + 54) / 2 = 52. Otherwise the first
        // rule keeps the position of the first line.
        EXPECT_DOUBLE_EQ(b.h_rules.front().pos, c.ys.size() == 2 && c.rules == 1 ? 52 : c.ys.front());
    }
}

TEST(TableBuilderRules, DashesShorterThanTheMinimumAndTinyImagesGiveNoRules)
{
    QImage dashed = white(400, 60);
    // Black runs of 12 px with 8 px of white between them. Each run is shorter than the 16 px text
    // height, and the runs must not be joined across the gaps into one long rule.
    for (int x = 0; x < 300; ++x) {
        if (x % 20 < 12)
            dashed.setPixel(x + 20, 30, qRgb(0, 0, 0));
    }
    Builder b;
    b.image = dashed;
    b.median_height = 16;
    detect_rules(b);
    EXPECT_TRUE(b.h_rules.empty());

    // An image one pixel wide leaves the gray buffer empty. fill_level must then return 0 instead
    // of reading from it.
    Builder tiny;
    tiny.image = white(1, 50);
    detect_rules(tiny);
    EXPECT_TRUE(tiny.gray.empty());
    EXPECT_EQ(fill_level(tiny, {}, 0, 1), 0);
}

TEST(TableBuilderStages, BoxesSplitAtTheGapNearestASeparator)
{
    struct Case {
        const char* name;
        QString line;
        QStringList words;
        double x;
        int parts;
    };
    // Words a (0..20) and b (50..70), 30 px apart; tolerance 0.4 x 20 = 8.
    for (const Case& c :
         {Case{"in the gap", "aa bb", {"aa", "bb"}, 35, 2}, Case{"5 px left", "aa bb", {"aa", "bb"}, 15, 2},
          Case{"too far", "aa bb", {"aa", "bb"}, 10, 1},
          Case{"CJK side", QString::fromUtf16(u"甲 乙"), {QString::fromUtf16(u"甲"), QString::fromUtf16(u"乙")}, 15, 1},
          Case{"touching", "aabb", {"aa", "bb"}, 35, 1}, Case{"text between", "aa x bb", {"aa", "bb"}, 35, 1}}) {
        SCOPED_TRACE(c.name);
        // The line box is taller than the gap, so that the input step keeps the words together.
        SourceLine line{c.line, 0, 70, 0, 40, {{c.words[0], 0, 20, 0, 20}, {c.words[1], 50, 70, 0, 20}}};
        Builder b = builder_of({line});
        b.median_height = 20;
        ASSERT_EQ(b.boxes.size(), 1u);
        // A negative result means that nothing was split. Otherwise it is the index of the left
        // part, with the right part directly after it, and both keep the source of the box they
        // came from. Indices of later boxes held from before a split may therefore be stale.
        const int v = split_box(b, 0, c.x, 0.4 * b.median_height);
        EXPECT_EQ(v < 0 ? 1 : 2, c.parts);
        if (v >= 0) {
            EXPECT_EQ(b.boxes[std::size_t(v)].right, 20);
            EXPECT_EQ(b.boxes[std::size_t(v) + 1].left, 50);
            EXPECT_EQ(b.boxes[std::size_t(v) + 1].source, 0);
        }
    }
}

TEST(TableBuilderStages, CellTextJoinsLinesTopFirstWithSpacesOnlyForLatin)
{
    struct Case {
        QString upper, lower, cell;
    };
    for (const Case& c :
         {Case{"long", "name", "long name"},
          Case{QString::fromUtf16(u"长名"), QString::fromUtf16(u"称"), QString::fromUtf16(u"长名称")}}) {
        // The lower line is added first and lies further left, so neither box order nor x order
        // gives the expected text. Sorting by top does.
        Builder b = builder_of({text_line(c.lower, 0, 40), text_line(c.upper, 30, 20)});
        b.median_height = LINE_H;
        EXPECT_EQ(cell_text(b, {0, 1}), c.cell);
    }
    // The text is cut from the line between the first word's start and the last word's end: outer
    // spaces go, the double space inside stays.
    SourceLine spaced{"  a  b  ", 0, 50, 0, 10, {{"a", 0, 10, 0, 10}, {"b", 20, 30, 0, 10}}};
    EXPECT_EQ(box_text(builder_of({spaced}).boxes[0]), "a  b");
    // Neither word occurs in the line text, so there are no offsets to cut with and the words are
    // joined with single spaces instead.
    SourceLine changed{"A", 0, 50, 0, 10, {{"x", 0, 10, 0, 10}, {"y", 12, 20, 0, 10}}};
    EXPECT_EQ(box_text(builder_of({changed}).boxes[0]), "x y");
}

TEST(TableBuilderStages, FourLinesWithGapsThreeFourAndTwelveMergeUpToTheJump)
{
    // One column of a three-column table whose other two columns hold text only in the first
    // row: the later lines' rows are sparse, so they are merge candidates.
    QList<SourceLine> lines = {text_line("alpha", 40, 40), text_line("beta", 240, 40), text_line("gamma", 440, 40)};
    double top = 40;
    for (const double gap : {3.0, 4.0, 12.0}) {
        // The tops come out as 40, 59, 79 and 107, so no two lines overlap vertically and each
        // makes its own visual row.
        top += LINE_H + gap;
        lines.append(text_line("line", 40, top));
    }
    Builder b = builder_of(lines);
    b.median_height = LINE_H;
    Rows rows = visual_rows(b);
    ASSERT_EQ(rows.size(), 4u);
    // The separators and extents that merge_rows works with, set by hand to fit the fixture: 485
    // is the right edge of "gamma", 440 + 5 x 9. They must be in place before row_stats, which
    // takes its column count from the separators.
    b.separators = {150, 350};
    b.min_left = 40;
    b.max_right = 485;
    b.min_top = 40;
    b.max_bottom = top + LINE_H;
    b.table_width = b.max_right - b.min_left;
    const RowStats stats = row_stats(b, rows);
    const RowMarks marks = merge_rows(b, rows, stats);
    std::vector<double> gaps;
    // In each pair the first box is the upper one, so the difference is the white space between
    // them. The 12 px gap must be missing from the result.
    for (const auto& [x, y] : marks.merge_pairs)
        gaps.push_back(b.boxes[std::size_t(y)].top - b.boxes[std::size_t(x)].bottom);
    EXPECT_EQ(gaps, (std::vector<double>{3, 4})) << "threshold 8 between the jump's 4 and 12";
}

TEST(TableBuild, GuardsAndPlausibility)
{
    EXPECT_EQ(build_table(white(), {}), Table());
    QList<SourceLine> many;
    // Sixty words to a row, 20 px apart. The last in a row starts at 5 + 59 x 20 = 1185 and fits
    // the 1300 px image.
    for (int i = 0; i < MAX_TABLE_BOXES + 1; ++i)
        many.append(text_line("w", 5 + (i % 60) * 20, 5 + (i / 60) * 20, 5, 10));
    const QImage big = white(1300, 1100);
    EXPECT_EQ(build_table(big, many, no_tables()), Table());
    // Exactly MAX_TABLE_BOXES lines are left. The limit is inclusive: this count is built, one
    // more returns an empty table.
    many.removeLast();
    const Table at_limit = build_table(big, many, no_tables());
    EXPECT_GT(at_limit.rows, 0);
    EXPECT_GT(at_limit.cols, 1);

    // A single column or a single row may come back as a Table, so callers have to ask
    // looks_like_table() before they use the result as one.
    const Table one_column = build_table(white(), grid_lines({{"a"}, {"b"}, {"c"}}, {40}), no_tables());
    EXPECT_FALSE(one_column.looks_like_table());
    const Table one_row = build_table(white(), grid_lines({{"a", "b", "c"}}, COLUMN_X), no_tables());
    EXPECT_FALSE(one_row.looks_like_table());
}

// A line of prose as the detector may give it back: in pieces at the same places down the page
// (a tile's edges), each piece a run of words with a box for every word.
QList<SourceLine> prose_line_pieces(double top, const QList<double>& cuts)
{
    static const QStringList words = {"kept", "the", "weekly", "review", "of", "storage", "and", "sent", "it"};
    QList<SourceLine> pieces;
    for (qsizetype p = 0; p + 1 < cuts.size(); ++p) {
        SourceLine line{QString(), cuts[p], cuts[p], top, top + 13, {}};
        // A word starts at least 70 px before the next cut. The longest, "storage", is 7 x 6.5 =
        // 45.5 px wide, so at least 24.5 px stay free between pieces, against 4 px between words.
        for (double x = cuts[p]; x + 40 <= cuts[p + 1] - 30;) {
            // The word depends on the position, so lines differ from each other while every run
            // gets the same page.
            const QString word = words[qsizetype(x + top) % words.size()];
            const double right = x + 6.5 * double(word.size());
            line.words.append(SourceWord{word, x, right, top, top + 13});
            line.text += (line.text.isEmpty() ? QString() : QStringLiteral(" ")) + word;
            line.right = right;
            x = right + 4;
        }
        pieces.append(line);
    }
    return pieces;
}

// A page of prose in one column, each line in three pieces cut at the same places, is no table
// (a table's short cells still make one: the grid tests here).
TEST(TableBuild, ProseInPiecesIsNoTable)
{
    QList<SourceLine> prose;
    // The outer edges stay at 60 and 1600, while the two inner cuts depend on r: 400 and 1000 for
    // the first line, 537 and 1211 for the second.
    for (int r = 0; r < 40; ++r)
        prose.append(prose_line_pieces(40 + 16 * r, {60, 400.0 + (r * 137) % 300, 1000.0 + (r * 211) % 300, 1600}));
    // The rules and the carried trees have to reject the page independently of each other.
    for (const TableModels& models : {no_tables(), TableModels::bundled()}) {
        const Table table = build_table(white(1700, 760), prose, models);
        EXPECT_FALSE(table.looks_like_table()) << describe(table);
    }
}

TEST(TableBuild, PlainAndRuledGridsComeBackCellForCell)
{
    const QList<SourceLine> lines = grid_lines(THREE_BY_THREE, COLUMN_X);
    const Table plain = build_table(white(), lines, no_tables());
    EXPECT_EQ(texts_of(plain), THREE_BY_THREE);
    EXPECT_TRUE(plain.looks_like_table());
    EXPECT_EQ(plain.caption_rows, 0);

    // The rules pass between the texts: the row at 40..56 lies between 32 and 66, and the column
    // starting at 240 between 230 and 430. They should confirm the cells found without them and
    // neither split nor join any.
    const Table grid = build_table(ruled({30, 230, 430, 560}, {32, 66, 100, 134}), lines, no_tables());
    EXPECT_EQ(texts_of(grid), THREE_BY_THREE);
    for (const Cell& c : grid.cells) {
        EXPECT_EQ(c.row_span, 1);
        EXPECT_EQ(c.col_span, 1);
        // One OCR line went into each cell, so one box must come out. A larger number would mean a
        // split or a merge that the joined text may hide.
        EXPECT_EQ(c.boxes.size(), 1);
    }
}

TEST(TableBuild, AHeadingOverTwoColumnsSpansThem)
{
    QList<SourceLine> lines = grid_lines(
        {{"Item", "", ""}, {"apple", "12", "3.50"}, {"pear", "7", "2.10"}, {"plum", "5", "1.00"}}, COLUMN_X, 74);
    // The heading has 27 characters and runs from 235 to 235 + 27 x 9 = 478. It covers the column
    // texts starting at 240 and 440 but stays clear of the first column.
    lines.append(text_line("Quantity and price per kilo", 235, 40));
    const Table t = build_table(white(), lines, no_tables());
    ASSERT_EQ(t.cols, 3);
    bool spanning = false;
    // The row of the heading is left open. What counts is that one cell starts at column 1 and
    // covers both number columns.
    for (const Cell& c : t.cells)
        spanning = spanning || (c.text == "Quantity and price per kilo" && c.col == 1 && c.col_span == 2);
    EXPECT_TRUE(spanning) << describe(t);
}

namespace {

// One tree: feature f at threshold t, leaves lo (left) and hi (right).
TreeEnsemble stump(int feature, float threshold, double lo, double hi, double base = 0)
{
    TreeEnsemble e;
    e.base = base;
    e.roots = {0};
    // A negative child is a leaf: -1 is leaf 0, -2 is leaf 1, in general leaf -1 - child. Zero and
    // above are node indices.
    e.nodes = {TreeNode{threshold, -1, -2, std::uint8_t(feature)}};
    e.leaves = {lo, hi};
    return e;
}

} // namespace

TEST(TreeEnsembles, EvaluateGoesLeftAtOrBelowTheThresholdAndRightOnNaN)
{
    TreeEnsemble e = stump(1, 0.5f, -1, 1, 0.25);
    // The same tree twice, to show that the scores add up on top of the base: 0.25 - 1 - 1 = -1.75
    // on the left and 0.25 + 1 + 1 = 2.25 on the right.
    e.roots = {0, 0};
    struct Case {
        float value;
        double score;
    };
    for (const Case& c : {Case{0.5f, -1.75}, Case{0.4f, -1.75}, Case{0.6f, 2.25}, Case{std::nanf(""), 2.25}}) {
        // Feature 0 is a decoy. Its 9 is above the threshold, so reading the wrong index would
        // send the first two cases right.
        const float features[] = {9, c.value};
        EXPECT_DOUBLE_EQ(e.evaluate(features), c.score) << c.value;
    }
}

TEST(TreeEnsembles, TheTextFormRoundTripsAndRefusesBrokenTables)
{
    TreeEnsemble deep;
    deep.base = -0.630602014146064;
    // The second root is a bare leaf, a tree without nodes, which the text form must carry too.
    // Feature 56 below is the highest index that 57 features allow.
    deep.roots = {0, -1};
    deep.nodes = {TreeNode{0.5f, 1, -2, 31}, TreeNode{1.25f, -1, -3, 56}};
    deep.leaves = {0.125, -2.5, 3};
    const std::optional<TreeEnsemble> back = TreeEnsemble::parse(deep.serialized(), 57);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->serialized(), deep.serialized());
    EXPECT_DOUBLE_EQ(back->base, deep.base);

    struct Case {
        const char* name;
        QByteArray text;
    };
    // The text holds the base, then the roots, nodes and leaves, each with its count first; a node
    // is threshold, left, right, feature. Each of the first four cases breaks one index rule:
    // feature 57 of 57, child -3 meaning leaf 2 of two, node 0 as its own child, root 4 of one
    // node. Children must come after their parent, so that walking a tree always ends.
    for (const Case& c : {Case{"feature out of range", "base 0\nroots 1 0\nnodes 1\n0.5 -1 -2 57\nleaves 2 1 2\n"},
                          Case{"leaf out of range", "base 0\nroots 1 0\nnodes 1\n0.5 -1 -3 0\nleaves 2 1 2\n"},
                          Case{"child before parent", "base 0\nroots 1 0\nnodes 1\n0.5 0 -2 0\nleaves 2 1 2\n"},
                          Case{"root out of range", "base 0\nroots 1 4\nnodes 1\n0.5 -1 -2 0\nleaves 2 1 2\n"},
                          Case{"cut short", "base 0\nroots 1 0\nnodes 1\n0.5 -1"}, Case{"not a table", "<html>"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(TreeEnsemble::parse(c.text, 57));
    }
}

TEST(TableBuild, InjectedTreesDecideWhereTheRulesWouldNot)
{
    const QList<SourceLine> lines = grid_lines(THREE_BY_THREE, COLUMN_X);
    // Every pair of lines is one table row: all three lines become one row.
    TableModels merging;
    // Any feature value above -100 goes right and scores 1, and a positive score means yes. The
    // other ensembles stay empty, so the remaining decisions still follow the rules.
    merging.row_pair = stump(0, -100, 0, 1);
    const Table merged = build_table(white(), lines, merging);
    EXPECT_EQ(merged.rows, 1) << describe(merged);

    // A line model that takes every line: the first row, kept out of the body by a row model
    // that only keeps the heuristic rows, becomes a caption over the full width.
    TableModels captions;
    captions.caption_line = stump(0, -100, 0, 1);
    captions.row_membership = stump(0, 0.5f, -10, 10); // from_top: row 0 is out, the rest in
    const Table captioned = build_table(white(), lines, captions);
    EXPECT_EQ(captioned.caption_rows, 1) << describe(captioned);
    ASSERT_FALSE(captioned.cells.isEmpty());
    EXPECT_EQ(captioned.cells[0].col_span, captioned.cols);
    // The three boxes of the row end up in one caption cell, joined from left to right with
    // spaces.
    EXPECT_EQ(captioned.cells[0].text, "Name Count Price");

    // Without tables the rules stand: three separate rows.
    EXPECT_EQ(build_table(white(), lines, no_tables()).rows, 3);
}

TEST(TreeEnsembles, TheCarriedTreesLoadWithTheirFixedBases)
{
    const TableModels& carried = TableModels::bundled();
    struct Case {
        const char* name;
        const TreeEnsemble& model;
        double base;
    };
    for (const Case& c : {Case{"row pair", carried.row_pair, -0.630602014146064},
                          Case{"row membership", carried.row_membership, 2.5080067122645},
                          Case{"caption line", carried.caption_line, 0.46015976631920497}}) {
        SCOPED_TRACE(c.name);
        // The tree count and the base together show that each ensemble was read whole and sits in
        // the right member, as the three bases differ.
        EXPECT_EQ(c.model.roots.size(), 250u);
        EXPECT_DOUBLE_EQ(c.model.base, c.base);
    }
    // The carried trees keep a plain grid a grid.
    const Table t = build_table(white(), grid_lines(THREE_BY_THREE, COLUMN_X));
    EXPECT_EQ(texts_of(t), THREE_BY_THREE) << describe(t);
}

namespace {

// Takes left, top, right, bottom, while Word takes left, right, top, bottom. Swapping the middle
// two in a fixture still compiles and gives a wrong box.
Box plain_box(double left, double top, double right, double bottom, const QString& text = "w")
{
    return box_of_words({Word{text, left, right, top, bottom}}, text, 0);
}

} // namespace

TEST(TableBuilderStages, VisualRowsJoinOverlappingBoxesOfTheNewestMatchingRow)
{
    Builder b;
    b.boxes = {plain_box(0, 100, 50, 124),   // bold 24 px
               plain_box(60, 104, 120, 120), // 16 px text beside it
               plain_box(0, 200, 50, 216), plain_box(0, 230, 50, 246),
               plain_box(60, 208, 90, 270)}; // overlaps the rows at 200 and 230: the newer one
    const Rows rows = visual_rows(b);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (Row{0, 1}));
    EXPECT_EQ(rows[1], (Row{2}));
    EXPECT_EQ(rows[2], (Row{3, 4}));
}

TEST(TableBuilderStages, TitlesAndFootnotesAreTrimmedFromTheBody)
{
    QList<SourceLine> lines =
        grid_lines({{"Name", "Count", "Price"}, {"apple", "12", "3.50"}, {"pear", "7", "2.10"}, {"plum", "5", "1.00"}},
                   COLUMN_X, 80);
    // The title ends at 60, 20 px above the grid. The footnote starts at 252, 54 px below the last
    // row's bottom at 198, where the rows themselves are 18 px apart. Both are rows of a single
    // box at the ends of the list.
    lines.prepend(text_line("Fruit", 40, 30, 16, 30));                // a title in larger type
    lines.append(text_line("from the market", 40, 80 + 3 * 34 + 70)); // a footnote well below
    Builder b = builder_of(lines);
    b.median_height = LINE_H;
    const Rows trimmed = trim_rows(b, visual_rows(b));
    ASSERT_EQ(trimmed.size(), 4u);
    EXPECT_EQ(trimmed.front().size(), 3u);
    EXPECT_EQ(trimmed.back().size(), 3u);
}

TEST(TableBuilderStages, NarrowGapsBetweenCjkCharactersAreNoColumns)
{
    struct Case {
        const char* name;
        QString first, second;
        std::size_t separators;
    };
    for (const Case& c :
         {Case{"Latin", "ab", "cd", 2}, Case{"CJK", QString::fromUtf16(u"数"), QString::fromUtf16(u"量"), 1}}) {
        SCOPED_TRACE(c.name);
        Builder b;
        b.median_height = LINE_H;
        Rows rows;
        for (int r = 0; r < 3; ++r) {
            const double top = 40 + 30 * r;
            // The first box's 1 px word gap makes narrow gaps between Latin words ordinary.
            b.boxes.push_back(
                box_of_words({Word{"x", 0, 45, top, top + 16, 0, 1}, Word{"y", 46, 100, top, top + 16, 2, 3}}, "x y",
                             int(b.boxes.size())));
            const QString line = c.first + " " + c.second;
            // The gap between these two words is 5 px, from 260 to 265, in all three rows. It
            // counts as a column for Latin text and not for CJK. The wide gap from 100 to 200
            // gives the other separator in both cases.
            b.boxes.push_back(
                box_of_words({Word{c.first, 200, 260, top, top + 16, 0, int(c.first.size())},
                              Word{c.second, 265, 325, top, top + 16, int(c.first.size()) + 1, int(line.size())}},
                             line, int(b.boxes.size())));
            rows.push_back({int(b.boxes.size()) - 2, int(b.boxes.size()) - 1});
        }
        find_separators(b, rows, false);
        EXPECT_EQ(b.separators.size(), c.separators);
        EXPECT_FALSE(b.ruled);
    }
}

TEST(TableBuilderStages, RowsOutsideTheTableJoinOnlyWhenFewSeparatorsCrossThem)
{
    struct Case {
        int separators;
        std::size_t rows;
    };
    // The callback reports 2 crossed separators for the outside row. That is too many out of 7 and
    // acceptable out of 9, so the limit grows with the number of separators.
    for (const Case& c : {Case{7, 2}, Case{9, 3}}) {
        SCOPED_TRACE(c.separators);
        Builder b;
        b.median_height = LINE_H;
        for (int r = 0; r < 3; ++r)
            b.boxes.push_back(plain_box(0, 40 + 30 * r, 500, 56 + 30 * r));
        b.separators.assign(std::size_t(c.separators), 1000);
        TableModels keep_all;
        // One tree that is just leaf 0 with value 0, on a base of 1: every row scores 1, so the
        // row model keeps all of them and the separator check alone decides. The builder holds a
        // pointer to the models, which must outlive the call.
        keep_all.row_membership = TreeEnsemble{1.0, {-1}, {}, {0.0}};
        b.models = &keep_all;
        const Rows visual = {{0}, {1}, {2}};
        const Rows chosen =
            select_table_rows(b, visual, {{0}, {1}}, [](const Row& row) { return row[0] == 2 ? 2 : 0; });
        EXPECT_EQ(chosen.size(), c.rows);
    }
}

namespace {

// Three columns split at 100 and 200; every line its own table row.
Table assembled(Builder& b, const Rows& rows, const std::set<int>& extend_down)
{
    b.median_height = LINE_H;
    b.separators = {100, 200};
    b.min_left = 0;
    b.max_right = 300;
    const RowStats stats = row_stats(b, rows);
    RowMarks marks;
    marks.row_parent = DisjointSets(rows.size());
    marks.extend_down_boxes = extend_down;
    // One flag for each pair of neighbouring rows, none of them set. The rows must not be empty,
    // or size() - 1 would wrap around.
    return assemble_cells(b, rows, stats, marks, std::vector<bool>(rows.size() - 1, false));
}

} // namespace

TEST(TableBuilderStages, EmptyColumnsGoAndSpansAreRecountedOnTheKeptOnes)
{
    Builder b;
    // The heading reaches across all three columns, but no box sits in the middle one alone. That
    // column is removed, and the heading's span must drop from 3 to 2 with it, or it would reach
    // past the table.
    b.boxes = {plain_box(10, 40, 290, 56, "heading"), plain_box(10, 80, 90, 96, "a"), plain_box(210, 80, 290, 96, "c")};
    const Table t = assembled(b, {{0}, {1, 2}}, {});
    EXPECT_EQ(t.cols, 2) << describe(t);
    ASSERT_EQ(t.cells.size(), 3);
    EXPECT_EQ(t.cells[0].text, "heading");
    EXPECT_EQ(t.cells[0].col_span, 2);
}

TEST(TableBuilderStages, CellsGrowDownOnlyIntoEmptyPositions)
{
    Builder b;
    b.boxes = {plain_box(10, 40, 90, 56, "a"), plain_box(110, 40, 190, 56, "b"), plain_box(210, 40, 290, 56, "c"),
               plain_box(10, 80, 90, 96, "d"), plain_box(210, 80, 290, 96, "f")};
    // Boxes 0 and 1 are marked to grow down. "c" is not marked, and the second row has no box in
    // the middle column.
    const Table t = assembled(b, {{0, 1, 2}, {3, 4}}, {0, 1});
    EXPECT_EQ(t.rows, 2) << describe(t);
    ASSERT_EQ(t.cells.size(), 5);
    EXPECT_EQ(t.cells[0].row_span, 1); // "a" meets "d"
    EXPECT_EQ(t.cells[1].text, "b");
    EXPECT_EQ(t.cells[1].row_span, 2); // "b" takes the empty position below it
}

TEST(TableBuilderStages, TheCaptionSearchStopsAtTheFirstRejectedLine)
{
    struct Case {
        const char* name;
        QStringList above; // top to bottom, then the table's two rows
        int captions;
    };
    // The search goes upwards from the table. In the first case it takes the marked line and stops
    // at "Overview". In the second it meets "Overview" first and never reaches the marked line, so
    // there is no caption.
    for (const Case& c : {Case{"marked line next to the table", {"Overview", "Table 1 Fruit"}, 1},
                          Case{"plain line between", {"Table 1 Fruit", "Overview"}, 0}}) {
        SCOPED_TRACE(c.name);
        Builder b;
        b.median_height = LINE_H;
        Rows visual;
        for (qsizetype i = 0; i < c.above.size(); ++i) {
            b.boxes.push_back(plain_box(0, 40 + 30 * double(i), 200, 56 + 30 * double(i), c.above[i]));
            visual.push_back({int(b.boxes.size()) - 1});
        }
        for (int r = 0; r < 2; ++r) {
            const double top = 40 + 30 * double(c.above.size() + r);
            b.boxes.push_back(plain_box(0, top, 80, top + 16, "a"));
            b.boxes.push_back(plain_box(120, top, 200, top + 16, "b"));
            visual.push_back({int(b.boxes.size()) - 2, int(b.boxes.size()) - 1});
        }
        TableModels marked_only;
        // An unmarked line scores 0, which is not enough to be taken.
        marked_only.caption_line = stump(18, 0.5f, 0, 1); // caption_mark
        b.models = &marked_only;
        const Rows table(visual.end() - 2, visual.end());
        const Rows chosen = select_table_rows(b, visual, table, [](const Row&) { return 0; });
        // Captions are recorded on the builder and do not join the returned rows, so the body must
        // come back unchanged.
        EXPECT_EQ(chosen, table);
        EXPECT_EQ(int(b.caption_lines.size()), c.captions);
        EXPECT_TRUE(b.note_lines.empty());
    }
}
