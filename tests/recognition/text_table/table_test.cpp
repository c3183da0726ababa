// The table record: merge ranges, plausibility, the edits and their texts, and the small text
// functions of the table view (column letters, numbers, pasted text).
#include "recognition/text_table/table.h"

#include "tests/support/print_qstring.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velqa::text_table;

namespace {

// Each cell gets one box, so a test can tell from the number of boxes whether an edit joined, kept
// or dropped a cell's sources.
Cell cell(int row, int col, const QString& text, int row_span = 1, int col_span = 1)
{
    return Cell{row, col, row_span, col_span, text, {QRectF(1, 2, 3, 4)}};
}

// A rows x cols table of 1x1 cells reading "r,c".
Table grid(int rows, int cols)
{
    Table t;
    t.rows = rows;
    t.cols = cols;
    // Cells are added row by row, so (r, c) has index r * cols + c; the tests that change a cell
    // by its index rely on this.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c)
            t.cells.append(cell(r, c, QStringLiteral("%1,%2").arg(r).arg(c)));
    }
    return t;
}

// Finds a cell by its anchor only: a position that is covered by a merged cell, or has no cell,
// gives nullptr. The pointer leads into the table's own list, so pass a named table that outlives
// it, not a temporary.
const Cell* at(const Table& t, int row, int col)
{
    for (const Cell& c : t.cells) {
        if (c.row == row && c.col == col)
            return &c;
    }
    return nullptr;
}

// Every position is covered by at most one cell and every cell lies inside the grid.
void expect_consistent(const Table& t)
{
    QList<int> covered(t.rows * t.cols, 0);
    for (const Cell& c : t.cells) {
        // The bounds come first because they keep the index into covered valid. A failed assertion
        // leaves only this helper, and the calling test goes on.
        ASSERT_GE(c.row, 0);
        ASSERT_GE(c.col, 0);
        ASSERT_LE(c.row + c.row_span, t.rows);
        ASSERT_LE(c.col + c.col_span, t.cols);
        for (int r = c.row; r < c.row + c.row_span; ++r) {
            for (int k = c.col; k < c.col + c.col_span; ++k)
                EXPECT_EQ(++covered[r * t.cols + k], 1) << r << "," << k;
        }
    }
    // Cells must be sorted by row, then column. The strict comparison also rules out two cells
    // with the same anchor.
    for (qsizetype i = 1; i < t.cells.size(); ++i) {
        const Cell& a = t.cells[i - 1];
        const Cell& b = t.cells[i];
        EXPECT_TRUE(a.row < b.row || (a.row == b.row && a.col < b.col));
    }
}

} // namespace

TEST(TableRecord, MergeRangesMustHoldWholeCellsAndMoreThanOne)
{
    Table t = grid(3, 3).merged(0, 0, 1, 1); // one 2x2 cell at the top left
    struct Case {
        int r0, c0, r1, c1;
        bool valid;
    };
    // Both ends of a range are included. The first range is just the merged cell, so there is
    // nothing to join; the third holds it whole with two more cells. The fourth cuts through it,
    // the next two leave the grid, and the last has its end before its start.
    for (const Case& c :
         {Case{0, 0, 1, 1, false}, Case{2, 0, 2, 1, true}, Case{0, 0, 2, 1, true}, Case{1, 1, 2, 2, false},
          Case{2, 0, 3, 1, false}, Case{-1, 0, 1, 1, false}, Case{2, 2, 2, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.r0 << "," << c.c0 << " - " << c.r1 << "," << c.c1);
        EXPECT_EQ(t.is_valid_merge_range(c.r0, c.c0, c.r1, c.c1), c.valid);
    }
}

TEST(TableRecord, LooksLikeATableOnlyWithTwoFilledRowsInTwoColumns)
{
    // The caption row does not count as filled, which leaves exactly the two rows needed.
    Table captioned = grid(3, 2);
    captioned.caption_rows = 1;
    Table one_column = grid(3, 2);
    for (Cell& c : one_column.cells)
        c.text = c.col == 0 ? c.text : QString();
    Table one_filled_row = grid(2, 2);
    // Index 2 is (1, 0), so the second row keeps text in one column only.
    one_filled_row.cells[2].text.clear();
    // The limit is half of the rows: two filled rows of four are enough, two of five in the next
    // table are not.
    Table half_filled = grid(4, 2);
    for (Cell& c : half_filled.cells)
        c.text = (c.row < 2 || c.col == 0) ? c.text : QString();
    Table mostly_empty = grid(5, 2);
    for (Cell& c : mostly_empty.cells)
        c.text = (c.row < 2 || c.col == 0) ? c.text : QString();
    struct Case {
        const char* name;
        Table table;
        bool looks;
    };
    for (const Case& c : {Case{"2x2 filled", grid(2, 2), true}, Case{"caption and two rows", captioned, true},
                          Case{"one column of text", one_column, false}, Case{"one column", grid(4, 1), false},
                          Case{"one filled row", one_filled_row, false}, Case{"half the rows", half_filled, true},
                          Case{"under half the rows", mostly_empty, false}, Case{"empty", Table(), false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.table.looks_like_table(), c.looks);
    }
}

TEST(TableRecord, MergedTextsJoinWithASpaceOnlyBetweenLatinSides)
{
    struct Case {
        QString a, b, joined;
    };
    // One Chinese side is enough to leave the space out. The last case shows that texts are
    // trimmed and that an empty one adds no space.
    for (const Case& c : {Case{"Total", "12", "Total 12"}, Case{"合计", "数量", "合计数量"},
                          Case{"Total", "合计", "Total合计"}, Case{"  a ", "", "a"}}) {
        Table t;
        t.rows = 1;
        t.cols = 2;
        t.cells = {cell(0, 0, c.a), cell(0, 1, c.b)};
        const Table m = t.merged(0, 0, 0, 1);
        ASSERT_EQ(m.cells.size(), 1);
        EXPECT_EQ(m.cells[0].text, c.joined);
        EXPECT_EQ(m.cells[0].col_span, 2);
        // The merged cell keeps the boxes of both its sources.
        EXPECT_EQ(m.cells[0].boxes.size(), 2);
    }
}

TEST(TableRecord, SplitGivesOneByOneCellsWithTheTextAtTheAnchor)
{
    const Table merged = grid(3, 3).merged(0, 0, 1, 2);
    // The range names one covered position, not the anchor, yet the whole 2x3 cell is split: its
    // six positions and the three cells of the last row make nine.
    const Table split = merged.split(1, 1, 1, 1);
    expect_consistent(split);
    EXPECT_EQ(split.cells.size(), 9);
    ASSERT_NE(at(split, 0, 0), nullptr);
    EXPECT_FALSE(at(split, 0, 0)->text.isEmpty());
    EXPECT_TRUE(at(split, 1, 2)->text.isEmpty());
    EXPECT_EQ(at(split, 2, 2)->text, "2,2"); // untouched
}

TEST(TableRecord, RowsAndColumnsInsertAndRemoveAroundMergedCells)
{
    const Table t = grid(4, 3).merged(0, 0, 2, 0); // a 3-row cell in column 0
    const Table without_row = t.remove_row(1);
    expect_consistent(without_row);
    EXPECT_EQ(without_row.rows, 3);
    // The removed row ran through the middle of the merged cell, which shrinks from three rows to
    // two and keeps its anchor.
    EXPECT_EQ(at(without_row, 0, 0)->row_span, 2);

    const Table single = grid(2, 2).remove_row(0);
    EXPECT_EQ(single.cells.size(), 2);
    // The row below moves up, so the text of the old row 1 now stands in row 0.
    EXPECT_EQ(at(single, 0, 0)->text, "1,0");

    const Table wide = grid(2, 4).merged(0, 0, 0, 2);
    // The new column falls inside the merged cell, which widens from three to four; only the row
    // below gets a new cell.
    const Table inserted = wide.insert_column(1);
    expect_consistent(inserted);
    EXPECT_EQ(at(inserted, 0, 0)->col_span, 4);
    EXPECT_EQ(at(inserted, 0, 1), nullptr); // covered, no new cell there
    EXPECT_NE(at(inserted, 1, 1), nullptr);

    // An insert position outside the table is moved to the nearest end: -5 puts the empty column
    // first, 12 puts it last. Removing a column that does not exist changes nothing.
    EXPECT_EQ(grid(2, 2).insert_column(-5).cells[0].text, QString());
    const Table appended = grid(2, 2).insert_column(12);
    EXPECT_EQ(appended.cols, 3);
    EXPECT_TRUE(at(appended, 0, 2)->text.isEmpty());
    EXPECT_EQ(grid(2, 2).remove_column(5), grid(2, 2));

    Table counted = grid(2, 2);
    counted.caption_rows = 1;
    // Inserting a row above the caption resets the caption count, while an edit of text leaves it
    // alone.
    EXPECT_EQ(counted.insert_row(0).caption_rows, 0);
    EXPECT_EQ(counted.set_cell_text(0, 0, "x").caption_rows, 1);
}

TEST(TableRecord, PasteGrowsTheTableAndFillsTheNewCells)
{
    // Three rows of two texts starting at (1, 1) reach row 3 and column 2, so the 2x2 table grows
    // to 4x3.
    const Table t = grid(2, 2).pasted(1, 1, {{"a", "b"}, {"c", "d"}, {"e", "f"}});
    expect_consistent(t);
    EXPECT_EQ(t.rows, 4);
    EXPECT_EQ(t.cols, 3);
    EXPECT_EQ(at(t, 1, 1)->text, "a");
    // A pasted text has no source in the image, so the cell it replaces loses its box.
    EXPECT_TRUE(at(t, 1, 1)->boxes.isEmpty());
    EXPECT_EQ(at(t, 3, 2)->text, "f");
    EXPECT_EQ(at(t, 0, 0)->boxes.size(), 1); // untouched cells keep their sources
    // A start outside the table on the negative side leaves it unchanged.
    EXPECT_EQ(grid(2, 2).pasted(-1, 0, {{"x"}}), grid(2, 2));
}

// The builder removes rows and columns, which can leave positions no cell covers; the editor
// still lets the user type there, and the text must reach the table.
TEST(TableRecord, TextTypedOrPastedIntoAHoleGetsACellOfItsOwn)
{
    Table holes = grid(2, 3);
    // The higher index goes first; removing index 0 before it would shift (1, 1) to index 3.
    holes.cells.removeAt(4); // (1, 1)
    holes.cells.removeAt(0); // (0, 0)

    const Table typed = holes.set_cell_text(1, 1, "typed");
    expect_consistent(typed);
    ASSERT_NE(at(typed, 1, 1), nullptr);
    EXPECT_EQ(at(typed, 1, 1)->text, "typed");
    EXPECT_EQ(holes.set_cell_text(1, 1, QString()), holes); // nothing to keep

    const Table pasted = holes.pasted(0, 0, {{"p", "q"}, {"r", "s"}});
    expect_consistent(pasted);
    ASSERT_NE(at(pasted, 0, 0), nullptr);
    EXPECT_EQ(at(pasted, 0, 0)->text, "p");
    EXPECT_EQ(at(pasted, 1, 1)->text, "s");

    // A position covered by a merged cell but not its anchor still receives nothing.
    const Table merged = grid(2, 2).merged(0, 0, 0, 1);
    EXPECT_EQ(merged.set_cell_text(0, 1, "x"), merged);
}

TEST(TableRecord, SubTableClipsAndRebases)
{
    const Table t = grid(3, 3).merged(0, 0, 1, 1);
    // The range is clipped to the last row and column, which leaves 2x2. Of the merged cell only
    // (1, 1) lies inside, and it becomes (0, 0) of the result.
    const Table sub = t.sub_table(1, 1, 5, 5);
    expect_consistent(sub);
    EXPECT_EQ(sub.rows, 2);
    EXPECT_EQ(sub.cols, 2);
    EXPECT_EQ(at(sub, 0, 0)->text, at(t, 0, 0)->text); // a cut merged cell keeps its whole text
    // A range that starts below the last row gives an empty table, not an error.
    EXPECT_EQ(t.sub_table(3, 0, 4, 1), Table());
}

TEST(TableRecord, ColumnLettersAndNumberFormatting)
{
    struct Letters {
        int index;
        const char* name;
    };
    // The letters have no zero, so AA follows Z. One and two letters cover 26 + 26 * 26 = 702
    // columns, which makes 701 the last with two.
    for (const Letters& c : {Letters{0, "A"}, Letters{25, "Z"}, Letters{26, "AA"}, Letters{27, "AB"},
                             Letters{701, "ZZ"}, Letters{702, "AAA"}})
        EXPECT_EQ(column_letters(c.index), QString::fromLatin1(c.name));

    struct Format {
        double x;
        int decimals;
        const char* text;
    };
    // Rounding comes before grouping and sign: 999.96 becomes 1000.0 and so needs a comma, and
    // -0.001 becomes zero and loses its minus.
    for (const Format& c : {Format{999.96, 1, "1,000.0"}, Format{1234567.891, 2, "1,234,567.89"},
                            Format{-0.001, 2, "0.00"}, Format{-1234, 0, "-1,234"}, Format{12, 0, "12"}})
        EXPECT_EQ(format_number(c.x, c.decimals), QString::fromLatin1(c.text)) << c.x;
}

TEST(TableRecord, NumbersParseAfterNormalisation)
{
    struct Case {
        QString text;
        bool number;
        double value;
        int decimals;
        bool percent;
    };
    // Decimals are counted as written, so 1,234.50 has two although its value needs one. A comma
    // is accepted only between proper groups of three. The currency sign may stand on either side
    // of the minus, and a minus inside parentheses negates twice, so (-5) is 5.
    const Case cases[] = {
        {"1,234.50", true, 1234.5, 2, false},
        {"(12%)", true, -12, 0, true},
        {QString::fromUtf16(u"１２３"), true, 123, 0, false},
        {QString::fromUtf16(u"（１２％）"), true, -12, 0, true},
        {"12,34", false, 0, 0, false},
        {"1234,567", false, 0, 0, false},
        {QString::fromUtf16(u"\u22127"), true, -7, 0, false},
        {QString::fromUtf16(u"\u00A5 1,000"), true, 1000, 0, false},
        {"$-5", true, -5, 0, false},
        {"-$5", true, -5, 0, false},
        {"(-5)", true, 5, 0, false},
        {"", false, 0, 0, false},
        {".5", false, 0, 0, false},
        {"12a", false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const std::optional<ParsedNumber> n = parse_number(c.text);
        // For refused texts the comparison ends here, and the zeros in their cases are only
        // fillers.
        ASSERT_EQ(n.has_value(), c.number);
        if (!n)
            continue;
        EXPECT_DOUBLE_EQ(n->value, c.value);
        EXPECT_EQ(n->decimals, c.decimals);
        EXPECT_EQ(n->percent, c.percent);
    }
}

TEST(TableRecord, NumberStatsCountBlankAndNonNumericTexts)
{
    const NumberStats s = number_stats({"10%", "20%", " ", "x"});
    // The blank text is left out of the count, while "x" is counted but is not numeric.
    // Percentages add up as written, to 30 and not 0.3.
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.numeric, 2);
    EXPECT_DOUBLE_EQ(s.sum, 30);
    EXPECT_EQ(s.decimals, 0);
    // Only the numeric texts decide this, so "x" does not spoil it; with no numeric text at all it
    // is false.
    EXPECT_TRUE(s.all_percent);
    EXPECT_FALSE(number_stats({"x"}).all_percent);
    const NumberStats mixed = number_stats({"1.25", "10%"});
    // The largest number of decimals wins, here 2 from 1.25 against 0 from 10%.
    EXPECT_EQ(mixed.decimals, 2);
    EXPECT_FALSE(mixed.all_percent);
}

TEST(TableRecord, TabSeparatedTextParsesQuotesAndLineBreaks)
{
    using Rows = QList<QStringList>;
    struct Case {
        QString text;
        Rows rows;
    };
    // A final line break ends its row without starting another, so empty text has no rows but a
    // lone break has one with an empty field. CR, LF and the pair each count as one break. A quote
    // opens a quoted field only at the field's start; inside a"b it is an ordinary character. A
    // tab at the very end leaves an empty last field.
    const Case cases[] = {
        {"a\tb\n", {{"a", "b"}}},
        {"", {}},
        {"\n", {{""}}},
        {"a\r\nb\rc", {{"a"}, {"b"}, {"c"}}},
        {"\"x\ty\"\"z\"\tw", {{"x\ty\"z", "w"}}},
        {"\"multi\nline\"\t2\n3\t", {{"multi\nline", "2"}, {"3", ""}}},
        {"a\"b\tc", {{"a\"b", "c"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(parse_tab_separated(c.text), c.rows);
    }
}
