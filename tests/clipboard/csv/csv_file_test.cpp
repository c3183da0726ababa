// The clipboard CSV files: the writer beside Python's csv module, the reader's dialect and error
// texts, the encodings beside iconv, whole-file reading and writing with their failures, the
// files an import refuses at once (pipes, devices, folders, oversized files) and its stops.
#include "clipboard/csv/csv_encoding.h"
#include "clipboard/csv/csv_file.h"
#include "file_size_limit.h"
#include "run_tool.h"
#include "unwritten_pipe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

using namespace velqa::clipboard;
using velqa::test::run_tool;

namespace {

// Returns void because the ASSERT macros need a function without a result. A failed one leaves
// only this helper, so the calling test runs on with whatever the file then holds. Truncating lets
// a test write the same path twice, as the header-only half of the import test does.
void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray read_bytes(const QString& path)
{
    // A file that can't be opened gives the same empty array as an empty file, so a caller has to
    // compare the result with content that isn't empty to notice a missing file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Turns a throw into a string so that a test can compare messages with a plain EXPECT_EQ. A run
// that throws nothing gives "(no error)", which callers also compare against to learn that it
// succeeded. Only exceptions derived from std::exception are caught.
std::string error_of(const std::function<void()>& run)
{
    try {
        run();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

// "日本語" in code page 932 and "中文" in GBK, as iconv writes them.
QByteArray sjis_bytes()
{
    // The fixed bytes stand in when iconv can't be run, so the decoding tests still have input.
    // The second character is 96 7B, whose trail byte lies in the ASCII range, so a decoder that
    // looked at bytes one by one would take it for a brace.
    return run_tool("iconv", {"-f", "UTF-8", "-t", "CP932"}, QStringLiteral("日本語").toUtf8())
        .value_or("\x93\xfa\x96\x7b\x8c\xea");
}

QByteArray gbk_bytes()
{
    return run_tool("iconv", {"-f", "UTF-8", "-t", "GBK"}, QStringLiteral("中文").toUtf8())
        .value_or("\xd6\xd0\xce\xc4");
}

// Shared by the writer, reader and piece tests, so a row added here is checked in all three. The
// last field is two quote characters: each is doubled and the field is enclosed, which makes six
// quotes in a row in the file.
const QList<QStringList> kTrickyRows = {
    {"A", "x,y", ""},
    {"A", "say \"hi\"", "quoted"},
    {"A", "two\r\nlines", "T"},
    {"B", " leading space", "\ttab"},
    {"B", "lone\rcarriage", "lone\nfeed"},
    {"日本", "語😀", "\"\""},
};

TEST(CsvWriter, QuotesOnlyWhatNeedsItAndEndsLinesWithCrLf)
{
    struct Case {
        QStringList fields;
        QString line;
    };
    // A comma, a quote, a CR or an LF makes a field quoted, while spaces and tabs at its ends
    // don't. One empty field gives a bare line end, whereas two empty fields give a single comma.
    const Case cases[] = {
        {{"x,y"}, "\"x,y\"\r\n"},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\"\r\n"},
        {{" a ", "\tb"}, " a ,\tb\r\n"},
        {{""}, "\r\n"},
        {{"", ""}, ",\r\n"},
        {{"a\nb", "c\rd"}, "\"a\nb\",\"c\rd\"\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(csv_format_row(c.fields), c.line);
    }
}

TEST(CsvWriter, RowsEqualPythonsCsvWriter)
{
    QString ours;
    for (const QStringList& row : kTrickyRows)
        ours += csv_format_row(row);
    // The rows go to Python as JSON on standard input, which keeps commas, quotes and line ends
    // out of the command line.
    QByteArray json = "[";
    for (const QStringList& row : kTrickyRows) {
        // The backslash has to be escaped first. Done later, it would double the backslashes that
        // the other replacements put in, and Python would get a different text. The loop takes
        // each field by value because replace changes the string in place.
        QStringList quoted;
        for (QString field : row)
            quoted << QLatin1Char('"') +
                          field.replace("\\", "\\\\")
                              .replace("\"", "\\\"")
                              .replace("\r", "\\r")
                              .replace("\n", "\\n")
                              .replace("\t", "\\t") +
                          QLatin1Char('"');
        json += "[" + quoted.join(",").toUtf8() + "],";
    }
    // Drops the comma after the last row, since JSON allows no trailing comma.
    json.chop(1);
    json += "]";
    // StringIO with newline='' and the write to the binary buffer keep Python from translating
    // line ends, so the comparison sees exactly the CR LF that its csv writer made.
    const auto python = run_tool(
        "python3",
        {"-c",
         "import csv,io,json,sys; out=io.StringIO(newline=''); "
         "csv.writer(out).writerows(json.loads(sys.stdin.read())); sys.stdout.buffer.write(out.getvalue().encode())"},
        json);
    if (!python)
        GTEST_SKIP() << "python3 is not available";
    EXPECT_EQ(ours.toUtf8(), *python);
}

TEST(CsvReader, ReadsTheWritersOutputBack)
{
    QString text;
    for (const QStringList& row : kTrickyRows)
        text += csv_format_row(row);
    text += csv_format_row({""});
    QList<QStringList> expected = kTrickyRows;
    expected << QStringList{}; // a row of one empty field comes back empty
    EXPECT_EQ(csv_parse(text), expected);
}

TEST(CsvReader, AcceptsLooseInput)
{
    struct Case {
        const char* name;
        QString text;
        QList<QStringList> records;
    };
    // A blank line is a record without fields, not one to skip: in "a\n\nb\r\n\r\n" the last CR LF
    // follows the one that ends b and so adds a fourth, empty record. An empty text has no record
    // at all. A quote opens a quoted field only at the field's start; later in an unquoted field
    // it is an ordinary character.
    const Case cases[] = {
        {"LF line ends", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
        {"no final line end", "a,b\r\nc", {{"a", "b"}, {"c"}}},
        {"quoted field over two lines", "\"one\ntwo\",x\n", {{"one\ntwo", "x"}}},
        {"quote inside an unquoted field", "a\"b,c\n", {{"a\"b", "c"}}},
        {"text after a closing quote", "\"ab\"cd,e\n", {{"abcd", "e"}}},
        {"unclosed quote at the end", "a,\"open\nstill", {{"a", "open\nstill"}}},
        {"blank lines", "a\n\nb\r\n\r\n", {{"a"}, {}, {"b"}, {}}},
        {"empty fields", ",,\n", {{"", "", ""}}},
        {"empty text", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(csv_parse(c.text), c.records);
    }
}

TEST(CsvReader, ErrorTextsMatchTheDialects)
{
    // A CR outside quotes ends the record, so only a line end may follow it. Here b follows, and
    // the parse throws instead of starting a new record.
    EXPECT_EQ(error_of([] { csv_parse("a\rb,c\r\n"); }), "new-line character seen in unquoted field");
    const QString at_limit(kCsvFieldLimit, QLatin1Char('x'));
    // Exactly kCsvFieldLimit characters still pass, and one more throws.
    EXPECT_EQ(csv_parse("a," + at_limit + "\n").at(0).at(1).size(), kCsvFieldLimit);
    EXPECT_EQ(error_of([&] { csv_parse("a," + at_limit + "x\n"); }), "field larger than field limit (131072)");
    // The three quotes after the text are one doubled quote and the closing one. The doubled quote
    // counts as a single character, which brings the field to one over the limit and shows that
    // the count is of the decoded field.
    EXPECT_EQ(error_of([&] { csv_parse("\"" + at_limit + "\"\"\"\n"); }), "field larger than field limit (131072)");
}

// The piece reader fed a text cut anywhere, into pieces of every small size, gives the records
// the whole text gives, and fails as it fails: a record straddling pieces is read whole.
TEST(CsvReader, ATextCutAnywhereGivesTheWholeTextsRecords)
{
    QString tricky;
    for (const QStringList& row : kTrickyRows)
        tricky += csv_format_row(row);
    const QString texts[] = {tricky,         "a,b\nc,d\n",      "a,b\r\nc",       "\"one\ntwo\",x\n",
                             "\"ab\"cd,e\n", "a,\"open\nstill", "a\n\nb\r\n\r\n", ",,\n",
                             "a\rb,c\r\n",   "\"q\"\"\",\"\"\n"};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // Parsed once only for its error. The second parse below runs outside error_of, so it may
        // only happen for a text known to parse.
        const std::string whole_error = error_of([&] { csv_parse(text); });
        const QList<QStringList> whole = whole_error == "(no error)" ? csv_parse(text) : QList<QStringList>{};
        // Size 1 cuts between any two units, so it splits every CR LF, every doubled quote and
        // every surrogate pair. The larger sizes move the cuts to other places.
        for (qsizetype piece = 1; piece <= 5; ++piece) {
            SCOPED_TRACE(piece);
            QList<QStringList> records;
            const std::string error = error_of([&] {
                CsvPieceReader reader;
                for (qsizetype at = 0; at < text.size(); at += piece) {
                    reader.feed(QStringView(text).mid(at, piece));
                    // Taking the records after every feed shows that each is handed over once: a
                    // record returned twice or lost between two calls would make the joined list
                    // differ from the whole parse.
                    records << reader.take_records();
                }
                // finish ends the input. A last record without a line end, such as c in
                // "a,b\r\nc", can only be known complete here, as can a field whose quote is never
                // closed.
                records << reader.finish();
            });
            EXPECT_EQ(error, whole_error);
            if (whole_error == "(no error)") {
                EXPECT_EQ(records, whole);
            }
        }
    }
}

TEST(CsvEncoding, NamesAndCodePages)
{
    struct Case {
        const char* name;
        int code_page;
    };
    // Names match exactly and by case: "shift_jis" gives 932 but "Shift_JIS" gives 0. Zero means
    // that the name stands for no code page, which is also the answer for the UTF-8 and Latin-1
    // names, so it can't be read as an unknown encoding by itself.
    for (const Case& c :
         {Case{"shift_jis", 932}, Case{"cp932", 932}, Case{"gbk", 936}, Case{"gb2312", 936}, Case{"gb18030", 54936},
          Case{"cp1252", 1252}, Case{"UTF-8", 0}, Case{"utf-8", 0}, Case{"latin-1", 0}, Case{"Shift_JIS", 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(code_page_for_encoding(c.name), c.code_page);
    }
    // Every listed import encoding decodes something; only latin-1 decodes everything.
    for (const QString& name : csv_import_encodings()) {
        QString text;
        EXPECT_TRUE(decode_bytes("abc", name, text)) << name.toStdString();
        EXPECT_EQ(text, "abc");
    }
    // The order matters because an import takes the first encoding that fits. Since latin-1
    // accepts any bytes, a name placed after it would never be reached.
    EXPECT_EQ(csv_import_encodings().last(), "latin-1");
}

TEST(CsvEncoding, EncodesLikeIconvWithQuestionMarksForTheUnheld)
{
    const QString japanese = QStringLiteral("日本語");
    // The emoji is two UTF-16 units in the QString but one character, so it gives one "?" and not
    // two.
    EXPECT_EQ(encode_text(japanese + QStringLiteral("😀"), "shift_jis"),
              run_tool("iconv", {"-f", "UTF-8", "-t", "CP932"}, japanese.toUtf8()).value_or("(iconv)") + "?");
    // GB18030 covers all of Unicode, so the emoji is written as its own four bytes and no "?"
    // appears.
    EXPECT_EQ(
        encode_text(QStringLiteral("中文😀"), "gb18030"),
        run_tool("iconv", {"-f", "UTF-8", "-t", "GB18030"}, QStringLiteral("中文😀").toUtf8()).value_or("(iconv)"));
    EXPECT_EQ(encode_text(QStringLiteral("café €"), "cp1252"), QByteArray("caf\xE9 \x80"));
    // No look-alikes: a character the code page lacks is "?", not its nearest letter.
    EXPECT_EQ(encode_text(QStringLiteral("Ł→"), "cp1252"), QByteArray("??"));
    EXPECT_EQ(encode_text(QStringLiteral("한"), "gbk"), QByteArray("?"));
    EXPECT_EQ(encode_text("x", "utf-8-sig"), QByteArray("\xEF\xBB\xBFx"));
    // encode_text takes the upper-case spelling as UTF-8, while decode_bytes refuses the same
    // name, as the strict decoding cases show.
    EXPECT_EQ(encode_text(QStringLiteral("é"), "UTF-8"), QStringLiteral("é").toUtf8());
    EXPECT_EQ(encode_text("", "shift_jis"), QByteArray());
}

// Where glibc's CP932 table and Windows' code page 932 part: iconv maps these characters one way
// onto a look-alike (what Windows calls best fit); Windows without best fit, and ICU's
// windows-932 table with fallbacks off, write "?". The round-trip characters agree.
TEST(CsvEncoding, ShiftJisCornersFollowWindowsNotIconv)
{
    struct Case {
        const char* text;
        QByteArray windows;
    };
    // Several of these characters look alike on screen but are different code points: the wave
    // dash U+301C gives "?", while the fullwidth tilde U+FF5E gives 81 60. The em dash U+2014 and
    // the horizontal bar U+2015 differ in the same way. Retyping one in an editor can swap it for
    // its twin and turn the expected result around.
    const Case cases[] = {
        {"¥", "?"},        {"‾", "?"},         {"¢", "?"},        {"£", "?"}, {"¬", "?"},
        {"—", "?"},        {"−", "?"},         {"〜", "?"},       {"‖", "?"}, {"～", "\x81\x60"},
        {"∥", "\x81\x61"}, {"－", "\x81\x7C"}, {"―", "\x81\x5C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const QByteArray ours = encode_text(text, "shift_jis");
        EXPECT_EQ(ours, c.windows);
        // Without a result from iconv both comparisons below are left out, and the expected bytes
        // in the table remain the check.
        const std::optional<QByteArray> iconv = run_tool("iconv", {"-f", "UTF-8", "-t", "CP932"}, text.toUtf8());
        if (iconv && c.windows != "?") {
            EXPECT_EQ(ours, *iconv) << "a round-trip character agrees with iconv";
        }
        if (iconv && c.windows == "?") {
            EXPECT_NE(ours, *iconv) << "iconv writes a look-alike here";
        }
    }
}

TEST(CsvEncoding, DecodesStrictly)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QString> text;
    };
    const QByteArray sjis = sjis_bytes();
    const QByteArray gbk = gbk_bytes();
    // "utf-8-sig" drops a leading mark but doesn't demand one, while "utf-8" keeps it as U+FEFF.
    // ED A0 80 would be a lone surrogate, which UTF-8 forbids. Byte 81 alone is half a character
    // in shift_jis and unassigned in cp1252, yet latin-1 maps it to U+0081. Empty input succeeds
    // with an empty text.
    const Case cases[] = {
        {"utf-8-sig", "\xEF\xBB\xBFhi", QStringLiteral("hi")},
        {"utf-8-sig", "hi", QStringLiteral("hi")},
        {"utf-8", "\xEF\xBB\xBFhi", QStringLiteral("\uFEFFhi")},
        {"utf-8", "caf\xE9", std::nullopt},
        {"utf-8", "\xED\xA0\x80", std::nullopt},
        {"shift_jis", sjis, QStringLiteral("日本語")},
        {"shift_jis", "\x81", std::nullopt},
        {"gbk", gbk, QStringLiteral("中文")},
        {"cp1252", "caf\xE9 \x80", QStringLiteral("café €")},
        {"cp1252", "a\x81", std::nullopt},
        {"latin-1", "a\x81", QStringLiteral("a\u0081")},
        {"UTF-8", "abc", std::nullopt},
        {"shift_jis", "", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.bytes.toHex().constData());
        // The preset value shows whether a failed decoding touched its output: on failure the
        // caller's text has to be left as it was.
        QString text = "unchanged";
        EXPECT_EQ(decode_bytes(c.bytes, c.name, text), c.text.has_value());
        EXPECT_EQ(text, c.text.value_or("unchanged"));
    }
}

// Each decoding fed the bytes in pieces of every small size, characters cut between two, gives the
// whole file's text, and fails where the whole file fails: a character cut off at the end of the
// file is a failure, never a character dropped.
TEST(CsvEncoding, ADecodingFedInPiecesGivesTheWholeFilesText)
{
    struct Case {
        int decoding;
        QByteArray bytes;
        std::optional<QString> text;
    };
    const QByteArray sjis = sjis_bytes();
    const QByteArray gbk = gbk_bytes();
    // The fallback literal is split before the b because a hex escape takes every hex digit that
    // follows it, and "\x36b" would be read as one number.
    const QByteArray gb18030 = run_tool("iconv", {"-f", "UTF-8", "-t", "GB18030"}, QStringLiteral("a😀b").toUtf8())
                                   .value_or("a\x95\x32\x82\x36"
                                             "b");
    // Only a mark at the very start is dropped; the U+FEFF at the end of the first case stays. The
    // chopped inputs end inside a character: "ok語" keeps two of the last character's three bytes,
    // and the GB18030 text loses the b and one byte of the emoji, leaving three of four.
    const Case cases[] = {
        {kUtf8Decoding, "\xEF\xBB\xBF" + QStringLiteral("x語😀y\uFEFF").toUtf8(), QStringLiteral("x語😀y\uFEFF")},
        {kUtf8Decoding, QStringLiteral("語😀").toUtf8(), QStringLiteral("語😀")},
        {kUtf8Decoding, "\xEF\xBB", std::nullopt},
        {kUtf8Decoding, QStringLiteral("ok語").toUtf8().chopped(1), std::nullopt},
        {kUtf8Decoding, "caf\xE9 au lait", std::nullopt},
        {kUtf8Decoding, "\xED\xA0\x80", std::nullopt},
        {kUtf8Decoding, "", QString()},
        {932, sjis + "x" + sjis, QStringLiteral("日本語x日本語")},
        {932, sjis.chopped(1), std::nullopt},
        {54936, gb18030, QStringLiteral("a😀b")},
        {54936, gb18030.chopped(2), std::nullopt},
        {936, gbk, QStringLiteral("中文")},
        {1252, "caf\xE9 \x80", QStringLiteral("café €")},
        {1252, "abc\x81", std::nullopt},
        {kLatin1Decoding, "a\x81", QStringLiteral("a\u0081")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.decoding << " " << c.bytes.toHex().constData());
        for (qsizetype piece = 1; piece <= 7; ++piece) {
            SCOPED_TRACE(piece);
            StreamDecoder decoder(c.decoding);
            QString text;
            QString part;
            bool fits = true;
            // Stops at the first piece that doesn't fit, because the decoder isn't meant to be
            // used past a failure. The last piece may be shorter, as mid stops at the end of the
            // array.
            for (qsizetype at = 0; fits && at < c.bytes.size(); at += piece) {
                fits = decoder.decode(c.bytes.mid(at, piece), part);
                // part holds the text of the latest piece alone. If decode added to it instead,
                // the earlier text would be joined again with every piece.
                text += part;
            }
            // finish reports bytes still held back from a character that never ended, which no
            // single decode call can tell from one that goes on in the next piece. It is called
            // only if every piece fitted.
            fits = fits && decoder.finish(part);
            text += part;
            EXPECT_EQ(fits, c.text.has_value());
            if (fits && c.text) {
                EXPECT_EQ(text, *c.text);
            }
        }
    }
    // Every name an import tries decodes as one of the decodings, in the same order.
    EXPECT_EQ(csv_import_decodings().front(), kUtf8Decoding);
    EXPECT_EQ(csv_import_decodings().back(), kLatin1Decoding);
}

// Every test gets its own fixture object and so its own empty folder, which is removed with it.
// Tests can therefore use the same file names without meeting each other's files.
class CsvFiles : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(CsvFiles, ExportWithMarkImportsWithoutIt)
{
    const QString file = path("clipboard_export.csv");
    write_csv_file(file, {"Group", "Content", "Title"},
                   {{"A", "x,y", ""}, {"A", "say \"hi\"", ""}, {"A", "one\ntwo", "T"}}, "utf-8-sig");
    // The line feed inside the quoted field stays a bare LF while the records end in CR LF, so a
    // field's own line ends aren't normalised on export.
    EXPECT_EQ(read_bytes(file), QByteArray("\xEF\xBB\xBFGroup,Content,Title\r\nA,\"x,y\",\r\nA,\"say \"\"hi\"\"\",\r\n"
                                           "A,\"one\ntwo\",T\r\n"));
    // The first record is dropped as the header, so four written lines of records give three rows.
    const QList<ImportRow> rows = read_import_csv(file);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].content, "x,y");
    EXPECT_EQ(rows[1].content, "say \"hi\"");
    EXPECT_EQ(rows[2].content, "one\ntwo");
    EXPECT_EQ(rows[2].title, "T");
    EXPECT_EQ(rows[2].group_name, "A");
}

// A spreadsheet opening the backup shows every cell as text, never as a formula, and the import
// gives back exactly what was exported, texts that really begin with an apostrophe included.
TEST_F(CsvFiles, FormulaLikeCellsAreWrittenAsTextAndComeBackUnchanged)
{
    struct Case {
        QString text;
        QByteArray written; // the content cell as the file holds it
    };
    // The writer puts one apostrophe before a text that begins with =, +, -, @, a tab or a CR,
    // also when apostrophes already stand before that character. The import takes one off under
    // the same condition: "'=1" is written "''=1" and comes back as "'=1". "'plain" and "'" have
    // no such character behind the apostrophe, so neither side changes them.
    const Case cases[] = {
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"+1+1", "'+1+1"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1:A2)", "'@SUM(A1:A2)"},
        {"\tx", "'\tx"},
        {"\rx", "\"'\rx\""},
        {"'=1", "''=1"},
        {"''-1", "'''-1"},
        {"'plain", "'plain"},
        {"a=b", "a=b"},
        {"'", "'"},
    };
    const QString file = path("formulas.csv");
    QList<QStringList> rows;
    // The group and title also begin with such characters, which checks that all three columns are
    // guarded and not just the content.
    for (const Case& c : cases)
        rows.append({"=G", c.text, "-T"});
    write_csv_file(file, {"Group", "Content", "Title"}, rows, "utf-8");
    const QList<QByteArray> lines = read_bytes(file).split('\n');
    const QList<ImportRow> read = read_import_csv(file);
    ASSERT_EQ(read.size(), qsizetype(std::size(cases)));
    for (std::size_t at = 0; at < std::size(cases); ++at) {
        const Case& c = cases[at];
        SCOPED_TRACE(c.text.toStdString());
        const QByteArray line = lines.value(qsizetype(at) + 1);
        EXPECT_TRUE(line.startsWith("'=G," + c.written + ",'-T")) << line.toStdString();
        EXPECT_EQ(read[at].content, c.text);
        EXPECT_EQ(read[at].group_name, "=G");
        EXPECT_EQ(read[at].title, "-T");
    }
}

TEST_F(CsvFiles, ImportKeepsOnlyRowsWithGroupAndContent)
{
    const QString file = path("in.csv");
    // Group and title are trimmed and a fourth field is ignored, but content keeps its spaces. The
    // empty line, the single field, the group of only spaces and the empty content are each
    // dropped without an error, which leaves two of six records. A missing title reads as empty.
    write_bytes(file, "whatever,the header,holds\n"
                      "  A  ,  kept as is  ,  titled  ,ignored\n"
                      "\n"
                      "only one field\n"
                      "   ,no group\n"
                      "B,\n"
                      "B,two fields\n");
    const QList<ImportRow> rows = read_import_csv(file);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].group_name, "A");
    EXPECT_EQ(rows[0].content, "  kept as is  ");
    EXPECT_EQ(rows[0].title, "titled");
    EXPECT_EQ(rows[1].group_name, "B");
    EXPECT_TRUE(rows[1].title.isEmpty());

    write_bytes(file, "Group,Content,Title\r\n");
    EXPECT_TRUE(read_import_csv(file).isEmpty());
}

TEST_F(CsvFiles, ImportGuessesTheEncoding)
{
    const QString file = path("sjis.csv");
    write_csv_file(file, {"g", "c", "t"}, {{"日本", "語のテキスト", ""}}, "shift_jis");
    // Makes sure that the file really isn't readable as UTF-8. Otherwise the import would succeed
    // with its first encoding and the test would show nothing about the guess.
    ASSERT_FALSE(QString::fromUtf8(read_bytes(file)).contains(QStringLiteral("日本")));
    const QList<ImportRow> rows = read_import_csv(file);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].group_name, QStringLiteral("日本"));
    EXPECT_EQ(rows[0].content, QStringLiteral("語のテキスト"));
}

TEST_F(CsvFiles, FileErrorsNameTheRuntimesTextAndThePath)
{
    const QString missing = path("missing.csv");
    EXPECT_EQ(error_of([&] { read_file_bytes(missing); }),
              std::string(std::strerror(ENOENT)) + ": " + QDir::toNativeSeparators(missing).toStdString());
    EXPECT_EQ(error_of([&] { read_import_csv(missing); }), error_of([&] { read_file_bytes(missing); }));
    // The export doesn't create missing folders; it fails with the same error text as a missing
    // file, followed by the path it was given.
    const QString no_folder = path("no/such/folder/out.csv");
    EXPECT_EQ(error_of([&] { write_csv_file(no_folder, {"h"}, {}, "utf-8"); }),
              std::string(std::strerror(ENOENT)) + ": " + no_folder.toStdString());
}

TEST_F(CsvFiles, OnlyARegularFileIsReadAndAnythingElseIsRefusedAtOnce)
{
    const QString pipe_path = path("pipe.csv");
    // Opening a pipe for reading normally waits until someone opens it for writing, and here
    // nobody does. The import has to refuse it without such a wait, which the check of released()
    // below confirms.
    const velqa::test::UnwrittenPipe pipe(pipe_path, std::chrono::seconds(10));
    ASSERT_TRUE(pipe.made());
    const QString oversized = path("oversized.csv");
    {
        QFile file(oversized);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(kCsvReadByteLimit + 1)); // sparse: no disk is used
    }
    const QString not_regular = "Only a regular file can be imported: ";
    const QString too_large = "The file is larger than 128 MB, more than an import reads: ";
    struct Case {
        QString file;
        QString error;
    };
    // A read of /dev/zero would never reach an end, so the refusal has to rest on the kind of file
    // and not on what a read returns.
    const Case cases[] = {
        {pipe_path, not_regular + pipe_path},
        {"/dev/zero", not_regular + "/dev/zero"},
        {dir.path(), not_regular + dir.path()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of([&] { read_import_csv(c.file); }), c.error.toStdString()) << c.file.toStdString();
    }
    // The import reads a file of any size in pieces; only a reading that holds the file whole
    // refuses one over its limit.
    EXPECT_EQ(error_of([&] { read_file_bytes(oversized); }), (too_large + oversized).toStdString());
    EXPECT_FALSE(pipe.released()) << "the pipe's open waited for a writer";

    // The limit itself is a size that is read; one byte more is not, and a link is followed.
    const QString file = path("small.csv");
    // Ten bytes, so a limit of 10 is the exact size and a limit of 9 is one too small.
    write_bytes(file, "0123456789");
    const QString link = path("link.csv");
    ASSERT_TRUE(QFile::link(file, link));
    EXPECT_EQ(read_file_bytes(file, 10), "0123456789");
    EXPECT_EQ(read_file_bytes(link, 10), "0123456789");
    EXPECT_THAT(error_of([&] { read_file_bytes(file, 9); }), testing::StartsWith("The file is larger than"));
}

TEST_F(CsvFiles, AStopEndsTheReadAtWhicheverStepItCameTo)
{
    const QString file = path("long.csv");
    QByteArray bytes = "Group,Content,Title\r\n";
    for (int k = 0; k < 50000; ++k)
        bytes += "A,line " + QByteArray::number(k) + ",\r\n";
    write_bytes(file, bytes);
    int asked = 0;
    // The comma expression counts the call and then answers false, which means go on. This full
    // run also measures how often the import asks, and the stops below are taken from that number.
    ASSERT_EQ(read_import_csv(file, [&asked] { return ++asked, false; }).size(), 50000);
    ASSERT_GT(asked, 10) << "the read, the decoding and the parse each ask";
    // Covers the first questions, one in the middle and the very last. The last one works only
    // because the same file makes the import ask equally often each time.
    for (const int stop_at : {1, 2, 3, asked / 2, asked}) {
        int calls = 0;
        // The callback answers true once, at its stop_at-th call. If the import caught that and
        // went on, it would ask again and the count checked below would be too high.
        EXPECT_THROW(read_import_csv(file, [&] { return ++calls == stop_at; }), CsvCancelled) << stop_at;
        EXPECT_EQ(calls, stop_at) << "nothing more is done once it stopped";
    }
}

// A file of many pieces, its rows (quoted, on several lines, of characters UTF-8 writes in several
// bytes) straddling the pieces' ends, comes in batches holding every row in file order; its last
// row, without a line end, is there too. A file whose one byte late in it does not fit UTF-8 is
// read again in the next decoding, the rows handed over before dropped: what comes is what
// decoding the whole file in the first encoding that fits gives.
TEST_F(CsvFiles, AFileReadInPiecesGivesEveryRowOnceInFileOrder)
{
    struct Case {
        const char* name;
        QByteArray tail;
        bool restarts;
    };
    const Case cases[] = {
        {"UTF-8 throughout", QStringLiteral("G,last row 語😀,T").toUtf8(), false},
        {"a byte no UTF-8 holds near the end", "G,caf\xE9 at the end,T", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("pieces.csv");
        QByteArray bytes = "\xEF\xBB\xBF" + csv_format_row({"Group", "Content", "Title"}).toUtf8();
        // Grows the file past five times 64 KB, so it can't come in one read. Every third row has
        // a quoted line break, quotes, a comma and characters of three and four bytes, so that
        // cuts fall inside all of these.
        for (int k = 0; bytes.size() < 5 * 65536; ++k) {
            const QString content =
                k % 3 == 0 ? QStringLiteral("第%1行\n\"引用\", 😀").arg(k) : QStringLiteral("row %1").arg(k);
            bytes += csv_format_row({QStringLiteral("G%1").arg(k % 4), content, k % 5 == 0 ? "T" : ""}).toUtf8();
        }
        bytes += c.tail;
        write_bytes(file, bytes);
        QList<ImportRow> expected;
        // Builds the expected rows from the whole file: the first encoding in the import's order
        // that accepts all bytes wins. The last one accepts anything, so the loop always ends with
        // a result.
        for (const QString& encoding : csv_import_encodings()) {
            QString text;
            if (!decode_bytes(bytes, encoding, text))
                continue;
            const QList<QStringList> records = csv_parse(text);
            // Starts at 1 to leave out the header. The braces fill ImportRow in its own order of
            // title, content and group, the reverse of the columns in the file.
            for (qsizetype at = 1; at < records.size(); ++at)
                expected.append({records[at].value(2), records[at].value(1), records[at].value(0)});
            break;
        }
        int restarts = 0;
        int batches = 0;
        QList<ImportRow> rows;
        // The empty second argument means that no stop is asked for.
        read_import_csv_each(
            file, {},
            [&] {
                // Rows handed over before the restart came from an encoding that turned out not to
                // fit. Without clearing them, the list would hold the start of the file twice, the
                // first time possibly with wrong characters.
                ++restarts;
                rows.clear();
            },
            [&](QList<ImportRow>&& batch) {
                ++batches;
                rows.append(std::move(batch));
            });
        // Only whether a restart happened is compared, since several encodings may fail in turn
        // before one fits.
        EXPECT_EQ(restarts > 0, c.restarts);
        EXPECT_GT(batches, 2) << "the rows come as they are read";
        // Has to be an ASSERT, because the loop below indexes both lists by the same position.
        ASSERT_EQ(rows.size(), expected.size());
        for (qsizetype at = 0; at < rows.size(); ++at) {
            SCOPED_TRACE(at);
            ASSERT_EQ(rows[at].group_name, expected[at].group_name);
            ASSERT_EQ(rows[at].content, expected[at].content);
            ASSERT_EQ(rows[at].title, expected[at].title);
        }
        // Checks the last row against the written tail itself, as the expected rows come from the
        // same decoder and parser and could share a mistake with them.
        EXPECT_TRUE(rows.last().content.endsWith(QStringLiteral(" at the end")) ||
                    rows.last().content == QStringLiteral("last row 語😀"));
    }
}

TEST_F(CsvFiles, AFailedExportKeepsTheEarlierFileByteForByte)
{
    const QString file = path("clipboard_export.csv");
    const QByteArray earlier = "Group,Content,Title\r\nA,earlier,\r\n";
    write_bytes(file, earlier);
    // A file size limit below the export makes the write itself fail, as a full disk would.
    std::string error;
    {
        // The limit lives only in this block, so the checks after it, and any output they write,
        // run outside its scope. The content of 20000 characters is well over the 4096 bytes
        // allowed.
        const velqa::test::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.active());
        error = error_of([&] {
            write_csv_file(file, {"Group", "Content", "Title"}, {{"A", QString(20000, QLatin1Char('x')), ""}}, "utf-8");
        });
    }
    EXPECT_EQ(error, std::string(std::strerror(EFBIG)) + ": " + file.toStdString());
    EXPECT_EQ(read_bytes(file), earlier);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"clipboard_export.csv"}) << "no partial file left";
}

} // namespace
