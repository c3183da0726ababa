// Reading-order rows of a result, the oriented frame of a line, character positions, and the
// table of wide code points checked against Python's Unicode 14.0 database.
#include "ocr/ocr_result.h"
#include "ocr/text_line_geometry.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace velqa;

namespace {

QList<QPointF> box(double left, double top, double width, double height)
{
    return {QPointF(left, top), QPointF(left + width, top), QPointF(left + width, top + height),
            QPointF(left, top + height)};
}

OcrLine line(const QString& text, QList<QPointF> polygon, bool vertical = false)
{
    OcrLine l;
    l.text = text;
    l.polygon = std::move(polygon);
    l.vertical = vertical;
    return l;
}

OcrResult result_of(QList<OcrLine> lines)
{
    return OcrResult::success(std::move(lines), 0.1);
}

QStringList texts(const QList<OcrTextLine>& rows)
{
    QStringList out;
    for (const auto& r : rows)
        out.append(r.text);
    return out;
}

// A quad rotated by angle (radians) about the origin.
QList<QPointF> rotated(QList<QPointF> polygon, double angle)
{
    QTransform t;
    t.rotateRadians(angle);
    for (QPointF& p : polygon)
        p = t.map(p);
    return polygon;
}

} // namespace

TEST(OcrTextLines, FailuresAndEmptyResultsGiveNoRows)
{
    OcrResult failed = result_of({line("a", box(0, 0, 10, 10))});
    failed.code = OcrResult::CODE_FAILED;
    EXPECT_TRUE(ocr_text_lines(failed).isEmpty());
    EXPECT_TRUE(ocr_text_lines(OcrResult::no_text()).isEmpty());
    EXPECT_EQ(ocr_result_text(OcrResult::no_text(), "\n"), QString());
}

TEST(OcrTextLines, LineWithoutPolygonStandsAloneOrDisappears)
{
    const auto alone = ocr_text_lines(result_of({line("only", {})}));
    ASSERT_EQ(alone.size(), 1);
    EXPECT_EQ(alone[0].text, "only");
    EXPECT_EQ(alone[0].left + alone[0].right + alone[0].top + alone[0].bottom, 0);

    const auto among = ocr_text_lines(result_of({line("lost", {}), line("kept", box(0, 0, 40, 10))}));
    EXPECT_EQ(texts(among), QStringList{"kept"});
    EXPECT_EQ(among[0].sources.front(), (OcrCharSource{1, 0}));
}

TEST(OcrTextLines, RowToleranceIsMeasuredFromTheRowsFirstSegment)
{
    // Heights 10: G = 8. Centres 5, 13 (exactly G away: joins), 19 (within G of 13 but not of 5).
    const auto rows = ocr_text_lines(
        result_of({line("a", box(0, 0, 10, 10)), line("b", box(20, 8, 10, 10)), line("c", box(40, 14, 10, 10))}));
    EXPECT_EQ(texts(rows), (QStringList{"a b", "c"}));
}

TEST(OcrTextLines, SegmentsOfARowRunLeftToRightWithSpacerSources)
{
    const auto rows = ocr_text_lines(
        result_of({line("c", box(40, 0, 10, 10)), line("b", box(20, 0, 10, 10)), line("a", box(0, 0, 10, 10))}));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].text, "a b c");
    const QList<OcrCharSource> expected{{2, 0}, {-1, -1}, {1, 0}, {-1, -1}, {0, 0}};
    EXPECT_EQ(rows[0].sources, expected);
    EXPECT_DOUBLE_EQ(rows[0].left, 0);
    EXPECT_DOUBLE_EQ(rows[0].right, 50);
}

TEST(OcrTextLines, SourcesCountCodePointsNotUtf16Units)
{
    const QString text = QString::fromUcs4(U"a\U0001F600b");
    const auto rows = ocr_text_lines(result_of({line(text, box(0, 0, 30, 10))}));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].sources, (QList<OcrCharSource>{{0, 0}, {0, 1}, {0, 2}}));
    EXPECT_EQ(code_point_count(QString(QChar(0xD800)) + "x"), 2); // an unpaired surrogate is one
}

TEST(OcrTextLines, RotatedPageIsDeskewedIntoItsRows)
{
    // Three lines of a page turned by 5 degrees: unrotated they would overlap in y.
    const double angle = 5 * std::numbers::pi / 180;
    QList<OcrLine> lines;
    for (int i = 0; i < 3; ++i)
        lines.append(line(QString("line %1").arg(i), rotated(box(0, i * 30, 600, 20), angle)));
    std::reverse(lines.begin(), lines.end());
    const auto rows = ocr_text_lines(result_of(lines));
    EXPECT_EQ(texts(rows), (QStringList{"line 0", "line 1", "line 2"}));
    EXPECT_NEAR(rows[1].top, 30, 1e-6);
    EXPECT_NEAR(rows[1].bottom - rows[1].top, 20, 1e-6);
}

TEST(OcrTextLines, TwoColumnsAreReadColumnByColumnAroundAHeadingAcrossThem)
{
    // A heading across both columns, three rows a column, then a footer across them: the rows of
    // the two columns lie at the same heights and would otherwise be joined across the gutter.
    QList<OcrLine> lines{line("Heading", box(0, 0, 560, 20))};
    for (int i = 0; i < 3; ++i) {
        lines.append(line(QString("left %1").arg(i), box(0, 40 + i * 30, 250, 20)));
        lines.append(line(QString("right %1").arg(i), box(310, 40 + i * 30, 250, 20)));
    }
    lines.append(line("Footer", box(0, 140, 560, 20)));
    lines.append(line("after", box(0, 170, 250, 20)));
    EXPECT_EQ(texts(ocr_text_lines(result_of(lines))), (QStringList{"Heading", "left 0", "left 1", "left 2", "right 0",
                                                                    "right 1", "right 2", "Footer", "after"}));

    // One column with a word set apart on some rows: fewer than a quarter of the rows leave the gap
    // open, so it is no gutter and the rows keep their words.
    QList<OcrLine> single;
    for (int i = 0; i < 8; ++i)
        single.append(line(QString("row %1").arg(i), box(0, i * 30, i % 4 == 0 ? 250 : 560, 20)));
    single.append(line("apart", box(310, 0, 250, 20)));
    const auto rows = ocr_text_lines(result_of(single));
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows[0].text, "row 0 apart");

    // A table's columns of short cells are too narrow for text columns: its rows read across.
    QList<OcrLine> table;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            table.append(line(QString("c%1%2").arg(r).arg(c), box(20 + c * 260, 30 + r * 70, 90, 30)));
    EXPECT_EQ(texts(ocr_text_lines(result_of(table))), (QStringList{"c00 c01 c02", "c10 c11 c12", "c20 c21 c22"}));
}

// A title over two ragged columns of 7 and 6 lines, 20 px high, the gutter between the longest
// line of the left column and the right column `gutter` pixels wide; the title ends inside the
// gutter and the left column's lines end at different places.
QList<OcrLine> ragged_columns(double gutter, double title_width)
{
    const double widths[] = {300, 280, 240, 330, 260, 310, 220};
    QList<OcrLine> lines{line("title", box(0, 0, title_width, 20))};
    for (int i = 0; i < 7; ++i) {
        lines.append(line(QString("L%1").arg(i + 1), box(0, 60 + i * 36, widths[i], 20)));
        if (i < 6)
            lines.append(line(QString("R%1").arg(i + 1), box(330 + gutter, 60 + i * 36, 280 - 10 * i, 20)));
    }
    return lines;
}

TEST(OcrTextLines, RaggedColumnsReadColumnByColumnWhateverTheGutter)
{
    const QStringList expected = {"title", "L1", "L2", "L3", "L4", "L5", "L6",
                                  "L7",    "R1", "R2", "R3", "R4", "R5", "R6"};
    struct Case {
        double gutter;
        double title_width; // across the gutter, ending inside it, or over the left column only
    };
    for (const Case c :
         {Case{14, 900}, Case{30, 360}, Case{40, 900}, Case{80, 366}, Case{80, 250}, Case{160, 400}, Case{200, 900}}) {
        EXPECT_EQ(texts(ocr_text_lines(result_of(ragged_columns(c.gutter, c.title_width)))), expected)
            << "gutter " << c.gutter << ", title " << c.title_width;
    }
    // A gap of a word or two between the lines is no gutter: the rows join.
    const auto rows = ocr_text_lines(result_of(ragged_columns(6, 900)));
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows[1].text, "L1 R1");
}

TEST(OcrTextLines, NarrowTextColumnsKeepTheirColumnsWhileTablesAndFormsReadAcross)
{
    // Three columns of running text only five line heights wide, the last one shorter.
    QList<OcrLine> three;
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < 3; ++c)
            if (c < 2 || i < 3)
                three.append(line(QString("c%1 %2").arg(c).arg(i), box(c * 140, i * 30, i == 4 ? 80 : 110, 20)));
    EXPECT_EQ(texts(ocr_text_lines(result_of(three))),
              (QStringList{"c0 0", "c0 1", "c0 2", "c0 3", "c0 4", "c1 0", "c1 1", "c1 2", "c1 3", "c1 4", "c2 0",
                           "c2 1", "c2 2"}));

    // A form: short labels, each with a long value beside it.
    const char* labels[] = {"Name", "Address", "Phone", "E-mail address"};
    QList<OcrLine> form;
    for (int i = 0; i < 4; ++i) {
        form.append(line(labels[i], box(0, i * 30, 40 + 15 * (i % 2) + (i == 3 ? 100 : 0), 20)));
        form.append(line(QString("value %1").arg(i), box(200, i * 30, 400, 20)));
    }
    EXPECT_EQ(texts(ocr_text_lines(result_of(form))),
              (QStringList{"Name value 0", "Address value 1", "Phone value 2", "E-mail address value 3"}));
}

TEST(OcrTextLines, ARowOfSegmentsWellApartIsARowOfCells)
{
    // Two segments 20 px high side by side, the gap between them in line heights.
    struct Case {
        double gap_heights;
        bool cells;
    };
    for (const Case c : {Case{0.3, false}, Case{1.2, false}, Case{2.0, true}, Case{6.0, true}}) {
        OcrTextLine a, b;
        a.text = QStringLiteral("left");
        a.right = 200;
        a.bottom = 20;
        b.text = QStringLiteral("right");
        b.left = 200 + 20 * c.gap_heights;
        b.right = b.left + 200;
        b.bottom = 20;
        EXPECT_EQ(merge_ocr_row({b, a}).cells, c.cells) << c.gap_heights;
    }
}

TEST(OcrTextLines, AColumnWhoseLinesTheDetectorBrokeIntoPiecesStaysAColumn)
{
    // Small print in two columns with a gutter of four line heights: the left column's lines come
    // whole, the right column's in three pieces a word gap or so apart, the middle one lower than
    // the line, as the detector draws them on dense print.
    QList<OcrLine> lines;
    QStringList left, right;
    for (int i = 0; i < 10; ++i) {
        const double top = 40 + i * 18;
        lines.append(line(QString("L%1").arg(i), box(0, top, 1280 + 10 * (i % 3), 16)));
        left.append(QString("L%1").arg(i));
        lines.append(line(QString("R%1a").arg(i), box(1360, top, 270 + 5 * i, 16)));
        lines.append(line(QString("R%1b").arg(i), box(1660 + 5 * i, top + 5, 500, 6)));
        lines.append(line(QString("R%1c").arg(i), box(2180 + 5 * i, top, 450, 16)));
        right.append(QString("R%1a R%1b R%1c").arg(i));
    }
    EXPECT_EQ(texts(ocr_text_lines(result_of(lines))), left + right);
}

TEST(OcrTextLines, ATableBesideATextColumnReadsAfterTheColumnRowByRow)
{
    // Twelve lines of running text at a 30 px pitch and, beside them, a table of four rows at its
    // own 50 px pitch whose rows stand at the height of a text line now and then.
    QList<OcrLine> lines;
    QStringList expected;
    for (int i = 0; i < 12; ++i) {
        lines.append(line(QString("text %1").arg(i), box(0, i * 30, 480 + 20 * (i % 2), 20)));
        expected.append(QString("text %1").arg(i));
    }
    for (int r = 0; r < 4; ++r) {
        QStringList cells;
        for (int c = 0; c < 3; ++c) {
            cells.append(QString("t%1%2").arg(r).arg(c));
            lines.append(line(cells.back(), box(600 + c * 160, 5 + r * 50, 90, 20)));
        }
        expected.append(cells.join(' '));
    }
    EXPECT_EQ(texts(ocr_text_lines(result_of(lines))), expected);
}

TEST(OcrTextLines, ACodeBlockKeepsItsIndentationAndProseKeepsItsLines)
{
    // Monospaced print of 10 px a character: the indentation is whole characters.
    struct Code {
        int indent;
        const char* text;
    };
    const Code code[] = {{0, "int f()"}, {0, "{"}, {4, "int a = 1;"}, {4, "if (a) {"},
                         {8, "a += 2;"}, {4, "}"}, {4, "return a;"},  {0, "}"}};
    QList<OcrLine> lines;
    QStringList expected;
    for (int i = 0; i < 8; ++i) {
        const QString text = QString::fromLatin1(code[i].text);
        lines.append(line(text, box(100 + code[i].indent * 10, i * 30, text.size() * 10, 20)));
        expected.append(QString(code[i].indent, QLatin1Char(' ')) + text);
    }
    const QList<OcrTextLine> rows = ocr_text_lines(result_of(lines));
    EXPECT_EQ(texts(rows), expected);
    for (const OcrTextLine& row : rows) {
        EXPECT_TRUE(row.preformatted);
        EXPECT_EQ(row.sources.size(), row.text.size());
    }

    // Running text whose paragraphs open indented keeps its lines as read.
    QList<OcrLine> prose;
    for (int i = 0; i < 8; ++i)
        prose.append(
            line(QString("prose line %1").arg(i), box(i % 4 == 0 ? 40 : 0, i * 30, i % 4 == 0 ? 460 : 500, 20)));
    for (const OcrTextLine& row : ocr_text_lines(result_of(prose))) {
        EXPECT_TRUE(row.text.startsWith(QLatin1String("prose"))) << row.text.toStdString();
        EXPECT_FALSE(row.preformatted);
    }
}

TEST(OcrDeskew, UsesTheUpperMedianOfQualifyingAngles)
{
    const double a = 0.1, b = 0.2;
    const QTransform t =
        ocr_deskew_transform({line("x", rotated(box(0, 0, 100, 10), a)), line("y", rotated(box(0, 50, 100, 10), b)),
                              line("v", rotated(box(0, 90, 100, 10), 0.7), true), line("", box(0, 0, 1, 1))});
    const QPointF axis = t.map(QPointF(std::cos(b), std::sin(b)));
    EXPECT_NEAR(axis.y(), 0, 1e-9);

    EXPECT_TRUE(ocr_deskew_transform({line("v", rotated(box(0, 0, 100, 10), 0.3), true)}).isIdentity());
    EXPECT_TRUE(ocr_deskew_transform({line("flat", {QPointF(0, 0), QPointF(10, 0), QPointF(20, 0), QPointF(30, 0)})})
                    .isIdentity());
}

TEST(OrientedFrame, RectangleAlongEitherEdge)
{
    const OrientedFrame f = oriented_frame_from_quad(box(10, 20, 100, 30), false);
    EXPECT_EQ(f.origin, QPointF(10, 20));
    EXPECT_EQ(f.x_axis, QPointF(1, 0));
    EXPECT_EQ(f.y_axis, QPointF(0, 1));
    EXPECT_DOUBLE_EQ(f.width, 100);
    EXPECT_DOUBLE_EQ(f.height, 30);

    const OrientedFrame g = oriented_frame_from_quad(box(10, 20, 100, 30), true);
    EXPECT_EQ(g.origin, QPointF(110, 20));
    EXPECT_EQ(g.x_axis, QPointF(0, 1));
    EXPECT_EQ(g.y_axis, QPointF(-1, 0));
    EXPECT_DOUBLE_EQ(g.width, 30);
    EXPECT_DOUBLE_EQ(g.height, 100);
    // The mapping takes frame points back to the image.
    EXPECT_EQ(g.to_image().map(QPointF(30, 100)), QPointF(10, 50));
}

TEST(OrientedFrame, DegenerateQuadsGiveTheZeroFrame)
{
    EXPECT_TRUE(oriented_frame_from_quad({QPointF(0, 0), QPointF(1, 0), QPointF(1, 1)}, false).is_zero());
    EXPECT_TRUE(
        oriented_frame_from_quad({QPointF(0, 0), QPointF(10, 0), QPointF(30, 0), QPointF(20, 0)}, false).is_zero());
}

TEST(OrientedFrame, SnapsOnlyNearlyAxisParallelLines)
{
    struct Case {
        double degrees;
        bool snaps;
    };
    for (const Case c : {Case{0.5, true}, Case{-0.5, true}, Case{2.0, false}}) {
        SCOPED_TRACE(c.degrees);
        const auto quad = rotated(box(0, 0, 200, 20), c.degrees * std::numbers::pi / 180);
        const OrientedFrame f = oriented_frame_from_quad(quad, false);
        const QRectF r = QPolygonF(quad).boundingRect();
        if (c.snaps) {
            EXPECT_EQ(f.x_axis, QPointF(1, 0));
            EXPECT_EQ(f.origin, r.topLeft());
            EXPECT_DOUBLE_EQ(f.width, r.width());
            EXPECT_DOUBLE_EQ(f.height, r.height());
        } else {
            EXPECT_EQ(f.origin, quad[0]);
            EXPECT_NEAR(f.width, 200, 1e-9);
            EXPECT_NEAR(f.height, 20, 1e-9);
        }
    }
}

TEST(SecondEdge, TallBoxesReadDownUnlessTheirWordsSayOtherwise)
{
    const auto tall = box(0, 0, 20, 60);
    EXPECT_TRUE(text_runs_along_second_edge(tall, {{"字", QPolygonF(box(0, 0, 20, 20))}}));
    const QList<OcrWord> side_by_side{{"a", QPolygonF(box(0, 0, 8, 60))}, {"b", QPolygonF(box(12, 0, 8, 60))}};
    EXPECT_FALSE(text_runs_along_second_edge(tall, side_by_side));
    EXPECT_FALSE(text_runs_along_second_edge({QPointF(0, 0)}, {}));
}

TEST(CharPositions, FitToWordBoxes)
{
    const OrientedFrame frame = oriented_frame_from_quad(box(0, 0, 100, 20), false);
    const QList<OcrWord> words{{"ab", QPolygonF(box(0, 0, 40, 20))}, {"cd", QPolygonF(box(60, 0, 40, 20))}};
    const auto fitted = fit_char_positions("ab cd", frame, words);
    ASSERT_EQ(fitted.size(), 5);
    EXPECT_FLOAT_EQ(fitted[0].start, 0);
    EXPECT_FLOAT_EQ(fitted[1].end, 0.4f);
    EXPECT_FLOAT_EQ(fitted[2].start, 0.4f); // the space fills the gap between the words
    EXPECT_FLOAT_EQ(fitted[2].end, 0.6f);
    EXPECT_FLOAT_EQ(fitted[4].end, 1.0f);
    for (qsizetype i = 1; i < fitted.size(); ++i)
        EXPECT_FLOAT_EQ(fitted[i].start, fitted[i - 1].end);

    EXPECT_TRUE(fit_char_positions("ab-cd", frame, words).isEmpty());
    EXPECT_TRUE(fit_char_positions("ab cdx", frame, words).isEmpty());
    EXPECT_EQ(fit_char_positions("ab cd  ", frame, words).size(), 7);
}

TEST(CharPositions, EstimateWeighsWideCharactersDouble)
{
    const auto positions = estimate_char_positions(QString::fromUcs4(U"a\u4E2Db"));
    const QList<OcrCharPosition> expected{{0, 0.125f, 0.25f}, {0.25f, 0.5f, 0.75f}, {0.75f, 0.875f, 1}};
    EXPECT_EQ(positions, expected);

    const QList<char32_t> cjk_comma{0x4E2D, ','};
    EXPECT_TRUE(is_wide_at(cjk_comma, 1));
    EXPECT_FALSE(is_wide_at({'a', ','}, 1));
}

TEST(CharPositions, WidthModelFollowsTheWordsMeasuredWidths)
{
    const QList<char32_t> cps = code_points_of("iiii WWWW");
    // Boxes as wide as the proportional widths say (i narrow, W wide) favour that model...
    const QList<WordSpan> proportional{{0, 4, 0, 4 * 0.46 * 10}, {5, 4, 50, 50 + 4 * 1.88 * 10}};
    EXPECT_EQ(choose_width_model(cps, proportional), WidthModel::proportional);
    // ...equal boxes the uniform one; a single candidate never leaves the proportional model.
    const QList<WordSpan> uniform{{0, 4, 0, 40}, {5, 4, 50, 90}};
    EXPECT_EQ(choose_width_model(cps, uniform), WidthModel::uniform);
    EXPECT_EQ(choose_width_model(cps, {uniform[0]}), WidthModel::proportional);
}

TEST(WideCodePoints, AgreeWithUnicode14OverEveryCodePoint)
{
    // The oracle: Python's unicodedata, which is Unicode 14.0 on this system.
    const char* script = R"(
import sys, unicodedata
assert unicodedata.unidata_version == "14.0.0", unicodedata.unidata_version
out = bytearray()
for cp in range(0x110000):
    c = chr(cp); cat = unicodedata.category(c)
    wide = cat not in ("Co", "Cs") and (cat == "Cn" or unicodedata.east_asian_width(c) in ("W", "F"))
    out.append(49 if wide else 48)
sys.stdout.buffer.write(out)
)";
    QProcess python;
    python.start("python3", {"-c", script});
    ASSERT_TRUE(python.waitForFinished(120000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QByteArray oracle = python.readAllStandardOutput();
    ASSERT_EQ(oracle.size(), 0x110000);
    int mismatches = 0;
    for (char32_t cp = 0; cp < 0x110000; ++cp) {
        if (is_wide_code_point(cp) != (oracle[qsizetype(cp)] == '1') && ++mismatches <= 5)
            ADD_FAILURE() << "code point " << std::hex << std::uint32_t(cp);
    }
    EXPECT_EQ(mismatches, 0);
}
