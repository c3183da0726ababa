// Formatting of recognised rows: the three layouts with their paragraph rules, hyphen and space
// joining, space removal next to CJK text, both punctuation directions, and the source of every
// UTF-16 unit; and a pin's selectable text formatted as the recognition window shows it.
#include "recognition/ocr_layout_text.h"
#include "recognition/ocr_text_format.h"
#include "recognition/source_runs.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/print_qstring.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

using namespace velqa;

namespace {

// A row with real sources: line index l, character i for code point i.
OcrTextLine row(const QString& text, int l, double left, double top, double right, double bottom)
{
    // The caller keeps the box upright, with left below right and top below bottom; nothing here
    // orders the edges or derives them from the text, so a long string can sit in a narrow box.
    OcrTextLine line;
    line.text = text;
    line.left = left;
    line.top = top;
    line.right = right;
    line.bottom = bottom;
    // One source is added per code point, not per UTF-16 unit, so "a😀b" gets three sources
    // although its text holds four units. The formatter tests below depend on this count matching
    // the text.
    for (qsizetype i = 0; i < code_point_count(text); ++i)
        line.sources << OcrCharSource{l, std::int32_t(i)};
    return line;
}

// The defaults give each row the same box, 0..100 by 0..20. Cases that pass just a text and a line
// index therefore stack their rows on one spot, which is fine where the layout under test is
// "multiline" but says nothing about gaps or edges.
OcrTextLine row(const char* text, int l, double left = 0, double top = 0, double right = 100, double bottom = 20)
{
    // The literal is decoded as UTF-8, as many cases hold CJK text or emoji.
    return row(QString::fromUtf8(text), l, left, top, right, bottom);
}

// Two rows of height 20 filling 0..100, the second 24 px below the first unless moved.
QList<OcrTextLine> pair(const char* a, const char* b, double b_left = 0, double a_right = 100, double b_top = 24)
{
    // With the default top of 24 the empty strip between the rows is 4 px. Moving one of b_left,
    // a_right or b_top changes a single paragraph clue at a time, so a case shows which clue
    // caused the split.
    return {row(a, 0, 0, 0, a_right, 20), row(b, 1, b_left, b_top, 100, b_top + 20)};
}

// Rows of height 20 filling 0..100, one at each top.
QList<OcrTextLine> rows_at(const QList<const char*>& texts, const QList<double>& tops)
{
    // Both lists must have the same length, since tops is indexed by the position in texts. That
    // position also becomes the line index of the row's sources.
    QList<OcrTextLine> rows;
    for (qsizetype i = 0; i < texts.size(); ++i)
        rows << row(texts[i], int(i), 0, tops[i], 100, tops[i] + 20);
    return rows;
}

// Three paragraphs of two lines 24 px apart, a blank line's 24 px more between paragraphs.
QList<OcrTextLine> three_paragraphs()
{
    // The steps from top to top are 24, 48, 24, 48 and 24. The full stops end the first two
    // paragraphs as well, so in "auto" the text clue and the gap agree.
    return rows_at({"a1", "a2.", "b1", "b2.", "c1", "c2"}, {0, 24, 72, 96, 144, 168});
}

// Two code lines that would join as running text.
QList<OcrTextLine> code_lines()
{
    // The four leading spaces are part of the second row's text, while its box still starts at 0.
    // The indentation is thus invisible to the geometry, and the flag set below is what has to
    // keep the rows apart.
    QList<OcrTextLine> lines = pair("call(a,", "    b);");
    for (OcrTextLine& line : lines)
        line.preformatted = true;
    return lines;
}

// One call of the formatter and the text it must give. The mode names are plain ASCII and read as
// Latin-1; the expected text is read as UTF-8.
struct FormatCase {
    const char* name;
    QList<OcrTextLine> lines;
    const char* layout;
    bool remove_spaces;
    const char* punctuation;
    const char* text;
};

// Each row of the table fixes one rule, and pairs of rows bracket a limit from both sides. When a
// threshold in the formatter moves, the case names tell which side of it broke.
TEST(OcrTextFormat, LayoutsSpacesAndPunctuation)
{
    // Worked limits: a first row ending at 89 of 100 splits and at 91 joins. A second row at top
    // 44 leaves a gap of 24, 1.2 times the height of 20, and joins; at 45 it splits. The
    // zero-height case follows the same ratio with a height of one: a gap of 1.2 joins, 1.8
    // splits. In "中,,a" the second comma stays because its left neighbour is still a half-width
    // comma when judged; a full-width one counts as CJK.
    const FormatCase cases[] = {
        {"no lines", {}, "auto", true, "fullwidth", ""},
        {"multiline keeps rows", pair("one", "two"), "multiline", false, "keep", "one\ntwo"},
        {"multiline keeps an empty row", {row("a", 0), row("", 1), row("b", 2)}, "multiline", false, "keep", "a\n\nb"},
        {"single line puts a space between words", pair("hello", "world"), "single_line", false, "keep", "hello world"},
        {"single line joins CJK directly", pair("你好", "世界"), "single_line", false, "keep", "你好世界"},
        {"a hyphen after a letter is a word break", pair("recog-", "nition"), "single_line", false, "keep",
         "recognition"},
        {"a hyphen after a digit stays", pair("2024-", "ready"), "single_line", false, "keep", "2024- ready"},
        {"a lone hyphen stays", pair("-", "next"), "single_line", false, "keep", "- next"},
        {"auto joins a paragraph", pair("the quick", "brown fox"), "auto", false, "keep", "the quick brown fox"},
        {"unknown layout is auto", pair("the quick", "brown fox"), "columns", false, "keep", "the quick brown fox"},
        {"auto splits after a full stop", pair("Done.", "Next"), "auto", false, "keep", "Done.\nNext"},
        {"auto splits after an ideographic full stop", pair("完成。", "下一"), "auto", false, "keep", "完成。\n下一"},
        {"auto splits a short line", pair("short", "next", 0, 89), "auto", false, "keep", "short\nnext"},
        {"auto joins a line just short of the edge", pair("nearly", "full", 0, 91), "auto", false, "keep",
         "nearly full"},
        {"auto splits an indented line", pair("text", "indented", 11), "auto", false, "keep", "text\nindented"},
        {"auto splits a wide gap", pair("text", "far", 0, 100, 45), "auto", false, "keep", "text\nfar"},
        {"auto joins within the gap", pair("text", "near", 0, 100, 44), "auto", false, "keep", "text near"},
        {"auto splits after an empty row",
         {row("", 0, 0, 0, 100, 20), row("b", 1, 0, 24, 100, 44)},
         "auto",
         false,
         "keep",
         "\nb"},
        {"zero heights take a median of one",
         {row("a", 0, 0, 0, 100, 0), row("b", 1, 0, 1.2, 100, 1.2), row("c", 2, 0, 3, 100, 3)},
         "auto",
         false,
         "keep",
         "a b\nc"},
        {"paragraphs keep a blank line between them", three_paragraphs(), "auto", false, "keep",
         "a1 a2.\n\nb1 b2.\n\nc1 c2"},
        {"kept lines keep the blank lines too", three_paragraphs(), "multiline", false, "keep",
         "a1\na2.\n\nb1\nb2.\n\nc1\nc2"},
        {"one line keeps none", three_paragraphs(), "single_line", false, "keep", "a1 a2. b1 b2. c1 c2"},
        {"rows set evenly wide apart part no paragraphs", rows_at({"r1", "r2", "r3", "r4"}, {0, 44, 88, 132}),
         "multiline", false, "keep", "r1\nr2\nr3\nr4"},
        {"the next column's first line is no paragraph gap", rows_at({"x1", "x2", "y1", "y2"}, {0, 24, 0, 24}),
         "multiline", false, "keep", "x1\nx2\ny1\ny2"},
        {"code lines are never joined", code_lines(), "auto", false, "keep", "call(a,\n    b);"},
        {"spaces between CJK go", {row("中 文  字", 0)}, "multiline", true, "keep", "中文字"},
        {"spaces between words stay", {row("two  words", 0)}, "multiline", true, "keep", "two  words"},
        {"a space between CJK and Latin goes", {row("中 A", 0), row("B 文", 1)}, "multiline", true, "keep", "中A\nB文"},
        {"the line feed stays", pair("中", "文"), "multiline", true, "keep", "中\n文"},
        {"spaces at the ends stay unless beside CJK",
         {row(" a ", 0), row(" 中 ", 1)},
         "multiline",
         true,
         "keep",
         " a \n中"},
        {"half-width marks",
         {row("，、。“引”　（注）【1】《书》‘s’", 0)},
         "multiline",
         false,
         "halfwidth",
         ",,.\"引\" (注)[1]<书>'s'"},
        {"full-width beside CJK only",
         {row("中,文 a,b 中:12 (中) \"中\" <中> 中 ", 0)},
         "multiline",
         false,
         "fullwidth",
         "中，文 a,b 中：12 （中） \"中\" <中> 中 "},
        {"full-width at the very start", {row(",中", 0)}, "multiline", false, "fullwidth", "，中"},
        {"neighbours are judged before replacing", {row("中,,a", 0)}, "multiline", false, "fullwidth", "中，,a"},
        {"unknown punctuation mode keeps", {row("中,文", 0)}, "multiline", false, "wide", "中,文"},
    };
    for (const FormatCase& c : cases) {
        const FormattedOcrText out = format_ocr_text(c.lines, QString::fromLatin1(c.layout), c.remove_spaces,
                                                     QString::fromLatin1(c.punctuation));
        EXPECT_EQ(out.text, QString::fromUtf8(c.text)) << c.name;
        // Sources run parallel to the UTF-16 units of the result, so inserted, removed and
        // replaced characters must change both lists together.
        EXPECT_EQ(out.sources.size(), out.text.size()) << c.name;
        // The plain variant is compared with the other function's result instead of the table, so
        // a failure here means that the two have drifted apart.
        EXPECT_EQ(format_ocr_plain_text(c.lines, QString::fromLatin1(c.layout), c.remove_spaces,
                                        QString::fromLatin1(c.punctuation)),
                  out.text)
            << c.name;
    }
}

// A source is a line index and a code point index within that line; {-1, -1} stands for a
// character that no recognised one gave.
TEST(OcrTextFormat, SourcesFollowEveryUnit)
{
    using S = OcrCharSource;
    // The joining space and the line feed are inserted; the dropped hyphen takes its source along.
    const FormattedOcrText joined = format_ocr_text(pair("ab-", "cd"), "single_line", false, "keep");
    EXPECT_EQ(joined.text, QLatin1String("abcd"));
    // The hyphen was {0, 2}; the list goes from {0, 1} straight to {1, 0}, with no inserted entry
    // between. The outer parentheses keep the macro from splitting its arguments at the commas
    // inside the braces.
    EXPECT_EQ(joined.sources, (QList<S>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));

    const FormattedOcrText spaced = format_ocr_text(pair("a", "b"), "single_line", false, "keep");
    EXPECT_EQ(spaced.sources, (QList<S>{{0, 0}, {-1, -1}, {1, 0}}));
    const FormattedOcrText rows = format_ocr_text(pair("a", "b"), "multiline", false, "keep");
    EXPECT_EQ(rows.sources, (QList<S>{{0, 0}, {-1, -1}, {1, 0}}));

    // A removed stretch of spaces takes its sources; punctuation keeps them.
    const FormattedOcrText cjk = format_ocr_text({row("中  ,文", 0)}, "multiline", true, "fullwidth");
    EXPECT_EQ(cjk.text, QString::fromUtf8("中，文"));
    // The two spaces were {0, 1} and {0, 2}. The comma keeps {0, 3} although its character
    // changed, so indices refer to the recognised line and not to positions in the output.
    EXPECT_EQ(cjk.sources, (QList<S>{{0, 0}, {0, 3}, {0, 4}}));

    // Beyond the Basic Multilingual Plane: two units, the source twice.
    const FormattedOcrText wide = format_ocr_text({row("a😀b", 0)}, "multiline", false, "keep");
    EXPECT_EQ(wide.text.size(), 4);
    // The last entry is {0, 2} while "b" is unit 3 of the text: indices count code points, list
    // positions count units.
    EXPECT_EQ(wide.sources, (QList<S>{{0, 0}, {0, 1}, {0, 1}, {0, 2}}));

    // Sources that do not match the code points are not used at all.
    for (int extra : {-1, 1}) {
        // Three sources fit "abc"; the loop tries two and then four. In both cases the text still
        // yields three entries, all without a source, so a partly shifted map is not passed on.
        OcrTextLine line = row("abc", 0);
        if (extra < 0)
            line.sources.removeLast();
        else
            line.sources << S{0, 3};
        EXPECT_EQ(format_ocr_text({line}, "multiline", false, "keep").sources, (QList<S>(3, S{-1, -1}))) << extra;
    }
}

// The three classes are independent and may overlap: U+3000 is both CJK and space, U+4E2D both CJK
// and letter, and U+FF0C is CJK without being a letter.
TEST(OcrTextFormat, CharacterClasses)
{
    struct Case {
        char32_t c;
        bool cjk, letter, space;
    };
    // Line feed and carriage return are not spaces here, unlike tab and U+001F, which matters
    // because space removal must leave row breaks alone. U+20000 counts as a letter but not as
    // CJK, so rules that ask for a CJK neighbour do not see it as one.
    const Case cases[] = {
        {U'a', false, true, false},    {U'Z', false, true, false},   {U'1', false, false, false},
        {U'_', false, false, false},   {0x00E9, false, true, false}, {0x4E2D, true, true, false},
        {0xAC00, true, true, false},   {0x3000, true, false, true},  {0xFF0C, true, false, false},
        {0x20000, false, true, false}, {U'\n', false, false, false}, {U'\r', false, false, false},
        {U'\t', false, false, true},   {0x00A0, false, false, true}, {0x200A, false, false, true},
        {0x200B, false, false, false}, {0x1F, false, false, true},
    };
    for (const Case& c : cases) {
        // The cast makes a failing character print as a hexadecimal number.
        EXPECT_EQ(is_cjk_char(c.c), c.cjk) << std::hex << std::uint32_t(c.c);
        EXPECT_EQ(is_letter_char(c.c), c.letter) << std::hex << std::uint32_t(c.c);
        EXPECT_EQ(is_space_char(c.c), c.space) << std::hex << std::uint32_t(c.c);
    }
}

// A pin's blocks read as recognised rows under the given store's choices, with the white space
// at the ends dropped as in the recognition window.
TEST(OcrLayoutText, FormatsBlocksAsTheWindowShowsThem)
{
    // The order of these three matters: locals are destroyed in reverse, so the manager goes
    // before the store it points to, and the store writes its file before the directory is
    // removed.
    QTemporaryDir dir;
    QSettings store(dir.path() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    ToolSettingsManager settings(&store, nullptr);
    // Only text and bounds are filled in, so the formatting has to manage without character
    // positions.
    const auto block = [](const char* text, double top) {
        OcrTextBlock b;
        b.text = QString::fromUtf8(text);
        b.bounds = QRectF(0, top, 100, 20);
        return b;
    };
    OcrTextLayout layout;
    layout.blocks = {block("  Hello,", 0), block("world  ", 30)};
    struct Case {
        const char* layout;
        const char* punctuation;
        const char* text;
    } cases[] = {
        {"multiline", "keep", "Hello,\nworld"},
        {"single_line", "keep", "Hello, world"},
    };
    // The same manager serves all cases, so the result must follow the values set just before the
    // call.
    for (const Case& c : cases) {
        settings.set_value(QStringLiteral("ocr_layout_mode"), QString::fromLatin1(c.layout));
        settings.set_value(QStringLiteral("ocr_punctuation"), QString::fromLatin1(c.punctuation));
        EXPECT_EQ(format_ocr_layout_text(layout, &settings), QString::fromUtf8(c.text)) << c.layout;
    }
    // The layout mode is still "single_line" from the last case, which makes no difference with
    // one block.
    settings.set_value(QStringLiteral("ocr_punctuation"), QStringLiteral("fullwidth"));
    layout.blocks = {block("中,文", 0)};
    EXPECT_EQ(format_ocr_layout_text(layout, &settings), QString::fromUtf8("中，文"));
    EXPECT_TRUE(format_ocr_layout_text(OcrTextLayout(), &settings).isEmpty());
}

// Undo snapshots keep a map as runs; expanding them gives back exactly the map, whatever mixes
// of recognised, inserted and repeated sources it holds.
TEST(SourceRuns, ExpandGivesBackTheMap)
{
    using S = OcrCharSource;
    // The form every source without a line takes after a round trip.
    const S none{-1, -1};
    // The runs field holds the expected number of runs. One run covers sources of one line whose
    // indices rise by one, or a stretch of inserted characters. The indices 0, 1, 1, 2 give two
    // runs, as the repeated 1 starts a new one.
    struct Case {
        const char* name;
        QList<S> map;
        qsizetype runs;
    } cases[] = {
        {"empty", {}, 0},
        {"one recognised line", {S{0, 0}, S{0, 1}, S{0, 2}}, 1},
        {"a typed character inside a word", {S{0, 0}, none, S{0, 1}}, 3},
        {"a line feed between lines", {S{0, 0}, S{0, 1}, none, S{1, 0}}, 3},
        {"inserted characters together", {none, none, none}, 1},
        {"a unit outside the BMP has its source twice", {S{0, 0}, S{0, 1}, S{0, 1}, S{0, 2}}, 2},
        {"a jump back within the line", {S{2, 5}, S{2, 6}, S{2, 3}}, 2},
        {"a source without a line is none", {S{3, 0}, S{-1, 4}}, 2},
    };
    for (const Case& c : cases) {
        const QList<SourceRun> runs = compress_sources(c.map);
        // The count is checked too, because one run per source would also expand correctly while
        // saving nothing.
        EXPECT_EQ(runs.size(), c.runs) << c.name;
        // The round trip is exact except for sources with a negative line: {-1, 4} comes back as
        // {-1, -1}, so the expected map is normalised first.
        QList<S> expected = c.map;
        for (S& s : expected)
            if (s.line_index < 0)
                s = none;
        EXPECT_EQ(expand_sources(runs), expected) << c.name;
    }
}

} // namespace
