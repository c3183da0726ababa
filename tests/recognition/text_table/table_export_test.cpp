// The table's HTML and tab-separated forms, read back by Python's own parsers, the clipboard's
// two parts, and the builder input cut from OCR lines.
#include "recognition/text_table/source_lines.h"
#include "recognition/text_table/table_export.h"

#include "tests/support/print_qstring.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace velqa;
using namespace velqa::text_table;

namespace {

// Name & size over both columns; then a and a two-line cell.
Table example()
{
    Table t;
    t.rows = 2;
    t.cols = 2;
    t.cells = {Cell{0, 0, 1, 2, "Name & size", {}}, Cell{1, 0, 1, 1, "a", {}}, Cell{1, 1, 1, 1, "1\n2", {}}};
    return t;
}

// The 2x3 cell covers the start of row 1, so that row's only own cell stands in column 3. The last
// row has one cell and three positions without any, and its text holds the characters that HTML
// must escape.
Table spanned()
{
    Table t;
    t.rows = 3;
    t.cols = 4;
    t.cells = {Cell{0, 0, 2, 3, "x", {}}, Cell{0, 3, 1, 1, "y", {}}, Cell{1, 3, 1, 1, "z", {}},
               Cell{2, 0, 1, 1, "<a href=\"q\">'&'</a>", {}}};
    return t;
}

// Runs a Python snippet on the given input; empty when Python is not there.
QByteArray python(const char* script, const QByteArray& input)
{
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (exe.isEmpty())
        return {};
    QProcess p;
    p.start(exe, {QStringLiteral("-c"), QString::fromLatin1(script)});
    if (!p.waitForStarted(10000))
        return {};
    p.write(input);
    // The scripts read standard input to its end, so without closing it they would wait for more
    // and the call would run into the 30 second limit.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

// Prints one list for each tr, holding a dictionary for each td: its text plus its attributes as
// integers, so a td may carry only numeric attributes. A br becomes a line break, text outside a
// cell is dropped, and the parser turns character references back into characters before
// handle_data sees them.
const char* const READ_HTML = R"(
import html.parser, json, sys
class Cells(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(); self.rows = []; self.cell = None
    def handle_starttag(self, tag, attrs):
        if tag == "tr": self.rows.append([])
        if tag == "td": self.cell = {"text": "", **{k: int(v) for k, v in attrs}}
        if tag == "br" and self.cell is not None: self.cell["text"] += "\n"
    def handle_endtag(self, tag):
        if tag == "td": self.rows[-1].append(self.cell); self.cell = None
    def handle_data(self, data):
        if self.cell is not None: self.cell["text"] += data
p = Cells(); p.feed(sys.stdin.read()); print(json.dumps(p.rows))
)";

// The lines reach the reader without their ends, so a line break inside a quoted field would be
// lost; the texts compared through this script have none.
const char* const READ_TSV = R"(
import csv, json, sys
print(json.dumps(list(csv.reader(sys.stdin.read().splitlines(), dialect="excel-tab"))))
)";

} // namespace

TEST(TableExport, TheExampleTableInBothForms)
{
    EXPECT_EQ(table_html(example()),
              "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" style=\"border-collapse:collapse\">"
              "<tr><td colspan=\"2\">Name &amp; size</td></tr><tr><td>a</td><td>1<br>2</td></tr></table>");
    // A merged cell writes its text at its anchor and an empty field for the position it covers.
    // The line break inside the last cell turns into a space, which keeps each table row on one
    // line.
    EXPECT_EQ(table_tsv(example()), "Name & size\t\na\t1 2");
    EXPECT_EQ(table_html(Table()),
              "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" style=\"border-collapse:collapse\"></table>");
    EXPECT_EQ(table_tsv(Table()), QString());
}

TEST(TableExport, SpansEscapesAndCoveredRows)
{
    const QString html = table_html(spanned());
    // Covered positions get no td: z is the only cell written in its row, and the spans of x push
    // it to column 3.
    EXPECT_TRUE(html.contains("<tr><td rowspan=\"2\" colspan=\"3\">x</td><td>y</td></tr><tr><td>z</td></tr>"));
    EXPECT_TRUE(html.contains("<td>&lt;a href=&quot;q&quot;&gt;'&amp;'&lt;/a&gt;</td>"));
    // Each row has three tabs for its four columns, whether a position is covered or has no cell
    // at all. The quotes stand inside the field and not at its start, so they are written
    // unchanged.
    EXPECT_EQ(table_tsv(spanned()), "x\t\t\ty\n\t\t\tz\n<a href=\"q\">'&'</a>\t\t\t");

    // A row that is wholly covered still needs its empty tr, or the rowspan of 2 would reach past
    // the last row.
    Table covered;
    covered.rows = 2;
    covered.cols = 1;
    covered.cells = {Cell{0, 0, 2, 1, "tall", {}}};
    EXPECT_TRUE(table_html(covered).endsWith("<tr><td rowspan=\"2\">tall</td></tr><tr></tr></table>"));
}

TEST(TableExport, PythonParsersReadTheFormsBack)
{
    const QByteArray cells = python(READ_HTML, table_html(spanned()).toUtf8());
    // No output stands for no Python here, so this first call decides whether the rest of the test
    // can run.
    if (cells.isEmpty())
        GTEST_SKIP() << "no python3";
    const QJsonArray rows = QJsonDocument::fromJson(cells).array();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toArray()[0].toObject()["rowspan"].toInt(), 2);
    EXPECT_EQ(rows[0].toArray()[0].toObject()["colspan"].toInt(), 3);
    // The parsed lists hold only the cells written, so z is entry 0 of its row although it stands
    // in column 3 of the table.
    EXPECT_EQ(rows[1].toArray()[0].toObject()["text"].toString(), "z");
    EXPECT_EQ(rows[2].toArray()[0].toObject()["text"].toString(), "<a href=\"q\">'&'</a>");
    // The HTML form keeps the line break that the tab-separated form flattens to a space.
    const QJsonArray example_rows = QJsonDocument::fromJson(python(READ_HTML, table_html(example()).toUtf8())).array();
    EXPECT_EQ(example_rows[1].toArray()[1].toObject()["text"].toString(), "1\n2");

    // Both readers agree on the tab-separated form, quotes and all.
    for (const QString& text : {table_tsv(example()), table_tsv(spanned()), QStringLiteral("\"a\"\"b\"\tc\nd\t\"\"")}) {
        SCOPED_TRACE(text.toStdString());
        const QJsonArray read = QJsonDocument::fromJson(python(READ_TSV, text.toUtf8())).array();
        // The third text has a doubled quote and a quoted empty field; it reads as a"b and c, then
        // d and an empty text.
        const QList<QStringList> ours = parse_tab_separated(text);
        ASSERT_EQ(read.size(), ours.size());
        for (qsizetype r = 0; r < ours.size(); ++r)
            EXPECT_EQ(read[r].toVariant().toStringList(), ours[r]);
    }
}

TEST(TableExport, NumbersReadTheSameAfterPythonsNormalisation)
{
    const QStringList inputs = {QString::fromUtf16(u"１２３"),         QString::fromUtf16(u"（１２％）"),
                                QString::fromUtf16(u"１，２３４．５"), QString::fromUtf16(u"￥１，０００"),
                                QString::fromUtf16(u"１２，３４"),     QString::fromUtf16(u"．５")};
    // The snippet splits at line feeds alone and prints one line per input, so entry i of the
    // output belongs to input i.
    const QByteArray out = python("import sys, unicodedata\nfor l in sys.stdin.read().split('\\n'): "
                                  "print(unicodedata.normalize('NFKC', l))",
                                  inputs.join(QLatin1Char('\n')).toUtf8());
    if (out.isEmpty())
        GTEST_SKIP() << "no python3";
    const QStringList normalised = QString::fromUtf8(out).split(QLatin1Char('\n'));
    // The last print ends with a line break too, so the split gives an extra empty entry: seven
    // for six inputs.
    ASSERT_GE(normalised.size(), inputs.size());
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(normalised[i].toStdString());
        const std::optional<ParsedNumber> ours = parse_number(inputs[i]);
        const std::optional<ParsedNumber> theirs = parse_number(normalised[i]);
        // Both readings must also agree on what is no number; stopping here keeps the values below
        // from being read out of an empty optional.
        ASSERT_EQ(ours.has_value(), theirs.has_value());
        if (ours) {
            EXPECT_DOUBLE_EQ(ours->value, theirs->value);
            EXPECT_EQ(ours->percent, theirs->percent);
        }
    }
    // Agreement would also hold if both readings were wrong in the same way, so some results are
    // fixed outright. Parentheses negate and a percentage keeps its figure, -12 and not -0.12. The
    // last two inputs are refused: two digits after a grouping comma, and no digit before the
    // point.
    EXPECT_DOUBLE_EQ(parse_number(inputs[0])->value, 123);
    EXPECT_DOUBLE_EQ(parse_number(inputs[1])->value, -12);
    EXPECT_FALSE(parse_number(inputs[4]));
    EXPECT_FALSE(parse_number(inputs[5]));
}

namespace {

// Corners run from the top left to the top right, bottom right and bottom left, with y growing
// downwards.
QList<QPointF> quad(double left, double top, double right, double bottom)
{
    return {QPointF(left, top), QPointF(right, top), QPointF(right, bottom), QPointF(left, bottom)};
}

// Words, character spans and the vertical flag keep their defaults, and a test sets those it needs
// afterwards.
OcrLine ocr_line(const QString& text, const QList<QPointF>& polygon)
{
    OcrLine l;
    l.text = text;
    l.polygon = polygon;
    return l;
}

QStringList texts(const SourceLine& line)
{
    QStringList out;
    for (const SourceWord& w : line.words)
        out.append(w.text);
    return out;
}

} // namespace

TEST(SourceLines, LinesSplitIntoWordsByCharactersOrEngineWords)
{
    OcrLine cjk = ocr_line(QString::fromUtf16(u"Total 12,5 元"), quad(0, 10, 130, 30));
    OcrLine pair = ocr_line(QString::fromUtf16(u"合计"), quad(0, 40, 40, 60));
    OcrLine vertical = ocr_line(" down ", quad(0, 70, 20, 200));
    vertical.vertical = true;
    OcrLine engine = ocr_line("a b", quad(0, 300, 100, 320));
    // The second word's polygon has two points, too few for a box, so only "a" is expected from
    // this line.
    engine.words = {{"a", QPolygonF(quad(0, 301, 10, 319))}, {"b", QPolygonF({QPointF(1, 1), QPointF(2, 2)})}};
    OcrLine blank = ocr_line("   ", quad(0, 400, 100, 420));
    OcrLine triangle = ocr_line("x", {QPointF(0, 0), QPointF(1, 0), QPointF(1, 1)});
    triangle.words = {{"x", QPolygonF(quad(0, 0, 1, 1))}};
    OcrLine no_words = ocr_line("y", quad(0, 500, 10, 510));
    no_words.words = {{"y", QPolygonF({QPointF(0, 0)})}};

    const QList<SourceLine> lines = source_lines_from_ocr({cjk, pair, vertical, engine, blank, triangle, no_words});
    // Three of the seven lines are dropped: one of white space only, one whose polygon has three
    // points even though its word is sound, and one whose only word has no usable box.
    ASSERT_EQ(lines.size(), 4);
    // Latin letters and digits stay together up to a space, comma included, while each Chinese
    // character is a word of its own; the two characters of the next line give two words.
    EXPECT_EQ(texts(lines[0]), QStringList({"Total", "12,5", QString::fromUtf16(u"元")}));
    EXPECT_LT(lines[0].words[0].right, lines[0].words[1].left);
    // Words cut from the line's characters take the line's own top and bottom.
    EXPECT_DOUBLE_EQ(lines[0].words[2].top, 10);
    EXPECT_DOUBLE_EQ(lines[0].words[2].bottom, 30);
    EXPECT_EQ(texts(lines[1]).size(), 2);
    // A vertical line is kept as one word. The word is trimmed, while the line's text keeps its
    // spaces.
    EXPECT_EQ(texts(lines[2]), QStringList({"down"}));
    EXPECT_EQ(lines[2].text, " down ");
    EXPECT_EQ(texts(lines[3]), QStringList({"a"}));
    EXPECT_DOUBLE_EQ(lines[3].words[0].top, 301); // the engine's own box
}

TEST(SourceLines, StoredCharacterSpansAreUsedOnlyWhenTheyMatch)
{
    OcrLine line = ocr_line("ab cd", quad(0, 0, 100, 10));
    // The spans are fractions of the line's width, here 100. The second character ends at 0.2 and
    // the fourth starts at 0.8, so the words must end at 20 and start at 80; five equal shares
    // would give 40 and 60 instead.
    line.chars = {{0, 0.05f, 0.1f}, {0.1f, 0.15f, 0.2f}, {0.4f, 0.45f, 0.5f}, {0.8f, 0.85f, 0.9f}, {0.9f, 0.95f, 1}};
    const QList<SourceLine> stored = source_lines_from_ocr({line});
    ASSERT_EQ(stored.size(), 1);
    ASSERT_EQ(stored[0].words.size(), 2);
    EXPECT_NEAR(stored[0].words[0].right, 20, 1e-4);
    EXPECT_NEAR(stored[0].words[1].left, 80, 1e-4);

    line.chars.removeLast(); // one short: estimated spans instead
    const QList<SourceLine> estimated = source_lines_from_ocr({line});
    ASSERT_EQ(estimated.size(), 1);
    ASSERT_EQ(estimated[0].words.size(), 2);
    // For estimated spans only the order of the inner edges is fixed, and that the last word
    // reaches the line's end.
    EXPECT_GT(estimated[0].words[1].left, estimated[0].words[0].right);
    EXPECT_NEAR(estimated[0].words[1].right, 100, 1e-4);
}
