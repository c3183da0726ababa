// Rendered pages recognised through the recognition thread with the real PP-OCR engine: the
// rebuilt table of a ruled table arrives beside the lines, a page of two text columns under a
// title is text and no table, and a cancelled run delivers nothing; on 3840x2160 screens of a
// text column in three paragraphs beside a ruled 13 x 5 table or an indented code block, the
// column reads before what stands beside it, the table is found in its own column with its
// figures in ASCII, the code keeps its indentation and the paragraphs a blank line between them;
// lone digits in wide cells read as the ASCII digits shown.
#include "bench/ocr_columns/text_error.h"
#include "ocr/model_locations.h"
#include "ocr/ocr_manager.h"
#include "recognition/ocr_text_format.h"
#include "recognition/recognize_thread.h"
#include "recognition/text_table/table_export.h"

#include "tests/ocr/mixed_column_page.h"
#include "tests/ocr/two_column_page.h"
#include "tests/recognition/ruled_table.h"
#include "tests/support/print_qstring.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace velqa;

namespace recognize_table_test {

using test::ruled_table;

class RecognizeTable : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        set_models_dir_override(QDir(velqa::test::binary_dir()).filePath("models"));
        set_ppocr_model("ppocr-v4-chinese");
        ready = set_ocr_engine("ppocr_rust") && warm_up_ocr({});
    }
    static inline bool ready = false;
    velqa::test::Sandbox sandbox;
};

TEST_F(RecognizeTable, ARuledThreeByThreeTableArrivesBesideTheLines)
{
    ASSERT_TRUE(ready) << "PP-OCR models in build/models";
    QObject context;
    int calls = 0;
    text_table::Table table;
    QList<OcrTextLine> lines;
    QPointer<RecognizeThread> thread = RecognizeThread::launch(
        ruled_table(), &context, [&](QList<OcrTextLine> l, QString, text_table::Table t, OcrResult) {
            ++calls;
            lines = l;
            table = t;
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0 && thread.isNull(); }, 120000));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lines.size(), 3);
    ASSERT_EQ(table.rows, 3) << text_table::table_tsv(table).toStdString();
    ASSERT_EQ(table.cols, 3);
    QList<QStringList> read(3, QStringList(3));
    for (const text_table::Cell& c : table.cells)
        read[c.row][c.col] = c.text;
    EXPECT_EQ(read, test::ruled_table_cells());
}

TEST_F(RecognizeTable, TwoTextColumnsUnderATitleAreTextAndNoTable)
{
    ASSERT_TRUE(ready);
    test::ColumnLayout layout;
    layout.title = "Field notes from the northern station";
    layout.columns = {
        {"The wind came from the west all", "morning and the gulls stayed on", "the rocks below the old tower.",
         "We checked the antenna twice and", "found it pointing north instead", "of east, so the signal was weak",
         "until the rain stopped at noon."},
        {"The station keeps a directional", "almost as old as the harbour,", "a logbook full of weather notes,",
         "two spare batteries in the shed", "and a radio that works only", "when the sky is clear."}};
    const test::ColumnPage page = test::render_column_page(layout);
    QObject context;
    bool delivered = false;
    text_table::Table table;
    QList<OcrTextLine> lines;
    QPointer<RecognizeThread> thread = RecognizeThread::launch(
        page.image, &context, [&](QList<OcrTextLine> l, QString, text_table::Table t, OcrResult) {
            delivered = true;
            lines = l;
            table = t;
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered && thread.isNull(); }, 120000));
    EXPECT_EQ(table.rows, 0) << text_table::table_tsv(table).toStdString();
    ASSERT_EQ(lines.size(), page.truth.size());
    EXPECT_EQ(QString(lines.front().text).remove(' '), QString(page.truth.front()).remove(' '));
    EXPECT_EQ(QString(lines.back().text).remove(' '), QString(page.truth.back()).remove(' '));
}

TEST_F(RecognizeTable, ACancelledRunDeliversNothing)
{
    ASSERT_TRUE(ready);
    QObject context;
    int calls = 0;
    QPointer<RecognizeThread> thread = RecognizeThread::launch(
        ruled_table(), &context, [&](QList<OcrTextLine>, QString, text_table::Table, OcrResult) { ++calls; });
    thread->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread.isNull(); }, 120000));
    EXPECT_EQ(calls, 0);
}

// The reading order may lose a character here and there to the models, never a line's place.
constexpr double MAX_CHARACTER_ERROR = 0.01;

struct Recognised {
    QList<OcrTextLine> lines;
    text_table::Table table;
};

// The lines and the table the recognition thread delivers for an image.
Recognised recognise(const QImage& image)
{
    QObject context;
    bool delivered = false;
    Recognised out;
    QPointer<RecognizeThread> thread = RecognizeThread::launch(
        image, &context, [&](QList<OcrTextLine> lines, QString, text_table::Table table, OcrResult) {
            delivered = true;
            out = {std::move(lines), std::move(table)};
        });
    EXPECT_TRUE(QTest::qWaitFor([&] { return delivered && thread.isNull(); }, 240000));
    return out;
}

QString joined(const QList<OcrTextLine>& lines)
{
    QStringList texts;
    for (const OcrTextLine& line : lines)
        texts << line.text;
    return texts.join(QLatin1Char('\n'));
}

double reading_error(const QList<OcrTextLine>& lines, const test::MixedColumnPage& page)
{
    return bench::character_error(bench::squeezed(joined(lines)),
                                  bench::squeezed((page.column_lines + page.beside_lines).join(QLatin1Char('\n'))));
}

bool has_full_width_ascii(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E; });
}

// The column's three paragraphs, as the formatted text parts them: in both layouts that keep
// lines apart, exactly two blank lines stand in the column, one before each later paragraph.
void expect_paragraphs_kept(const QList<OcrTextLine>& lines, const test::MixedColumnPage& page)
{
    for (const char* mode : {"auto", "multiline"}) {
        SCOPED_TRACE(mode);
        const QString text = format_ocr_plain_text(lines, QString::fromLatin1(mode), false, QStringLiteral("keep"));
        const QStringList parts = text.split(QStringLiteral("\n\n"));
        ASSERT_GE(parts.size(), 3) << text.toStdString();
        for (int p = 0; p < 3; ++p) {
            const QString expected = bench::squeezed(page.paragraphs[p]);
            const QString read = bench::squeezed(parts[p]).left(expected.size());
            EXPECT_LT(bench::character_error(read, expected), MAX_CHARACTER_ERROR) << parts[p].toStdString();
        }
    }
}

// A capture of a table alone, its header row the widest: its rows are lines of their own in the
// text, the header no paragraph that the first row continues.
TEST_F(RecognizeTable, ATablesRowsStayLinesOfTheirOwnInTheText)
{
    ASSERT_TRUE(ready) << "PP-OCR models in build/models";
    const Recognised read = recognise(ruled_table());
    QStringList rows;
    for (const QStringList& cells : test::ruled_table_cells())
        rows << cells.join(QLatin1Char(' '));
    for (const char* mode : {"auto", "multiline"}) {
        const QString text =
            format_ocr_plain_text(read.lines, QString::fromLatin1(mode), false, QStringLiteral("keep"));
        EXPECT_EQ(text.split(QLatin1Char('\n')), rows) << mode;
    }
}

TEST_F(RecognizeTable, ATableBesideATextColumnIsFoundInItsColumnAfterTheColumnsText)
{
    ASSERT_TRUE(ready) << "PP-OCR models in build/models";
    const test::MixedColumnPage page = test::render_text_beside_table();
    const Recognised read = recognise(page.image);
    EXPECT_LT(reading_error(read.lines, page), MAX_CHARACTER_ERROR) << joined(read.lines).toStdString();
    ASSERT_EQ(read.table.rows, 13) << text_table::table_tsv(read.table).toStdString();
    ASSERT_EQ(read.table.cols, 5) << text_table::table_tsv(read.table).toStdString();
    QList<QStringList> cells(13, QStringList(5));
    for (const text_table::Cell& c : read.table.cells) {
        cells[c.row][c.col] = c.text;
        EXPECT_FALSE(has_full_width_ascii(c.text)) << c.text.toStdString();
        for (const QRectF& box : c.boxes)
            EXPECT_TRUE(QRectF(page.table_frame).contains(box.center())) << c.text.toStdString();
    }
    int same = 0;
    for (int r = 0; r < 13; ++r)
        for (int c = 0; c < 5; ++c)
            same += cells[r][c] == page.cells[r][c] ? 1 : 0;
    EXPECT_GE(same, 13 * 5 - 2) << text_table::table_tsv(read.table).toStdString();
    EXPECT_FALSE(has_full_width_ascii(joined(read.lines)));
    expect_paragraphs_kept(read.lines, page);
}

// Lone digits in wide ruled cells, where the model's dictionary offers their full-width forms
// and it picks some of them ("５", "２"): the lines give them back as the ASCII digits shown.
TEST_F(RecognizeTable, LoneDigitsInWideCellsReadAsTheirAsciiDigits)
{
    ASSERT_TRUE(ready);
    const QStringList digits = {"3", "7", "1", "9", "0", "5", "2", "8", "4", "6"};
    for (const char* family : {"DejaVu Sans Mono", "Noto Sans CJK SC"}) {
        for (const int pixel_size : {20, 28}) {
            SCOPED_TRACE(std::string(family) + " " + std::to_string(pixel_size));
            QImage image(2100, 140, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            QFont font{QString::fromLatin1(family)};
            font.setPixelSize(pixel_size);
            painter.setFont(font);
            painter.setPen(QPen(Qt::black, 2));
            for (qsizetype c = 0; c < digits.size(); ++c) {
                const QRect cell(20 + int(c) * 200, 40, 200, 60);
                painter.drawRect(cell);
                painter.drawText(cell.adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, digits[c]);
            }
            painter.end();
            const QString read = joined(recognise(image).lines);
            EXPECT_FALSE(has_full_width_ascii(read)) << read.toStdString();
            // The detector may pass over a digit or two; those it reads are the ones shown.
            EXPECT_LE(bench::character_error(bench::squeezed(read), digits.join(QString())), 0.2) << read.toStdString();
        }
    }
}

TEST_F(RecognizeTable, ACodeBlockBesideATextColumnKeepsItsIndentation)
{
    ASSERT_TRUE(ready);
    const test::MixedColumnPage page = test::render_text_beside_code();
    const Recognised read = recognise(page.image);
    EXPECT_LT(reading_error(read.lines, page), MAX_CHARACTER_ERROR) << joined(read.lines).toStdString();
    EXPECT_TRUE(read.table.cells.isEmpty()) << text_table::table_tsv(read.table).toStdString();
    const auto indentation = [](const QString& line) {
        qsizetype n = 0;
        while (n < line.size() && line[n] == QLatin1Char(' '))
            ++n;
        return n;
    };
    for (const QString& code : page.beside_lines) {
        // The detector passes over a lone brace now and then; the error rate above counts it.
        if (code.trimmed().size() < 2)
            continue;
        const auto row = std::find_if(read.lines.begin(), read.lines.end(), [&](const OcrTextLine& l) {
            return bench::squeezed(l.text) == bench::squeezed(code);
        });
        if (row == read.lines.end()) {
            ADD_FAILURE() << "not read: " << code.toStdString();
            continue;
        }
        EXPECT_EQ(indentation(row->text), indentation(code)) << row->text.toStdString();
    }
    expect_paragraphs_kept(read.lines, page);
}

} // namespace recognize_table_test
