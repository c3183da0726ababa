// The reading order of 3840x2160 screens of small print: one, two and three columns of 12 to 14 px
// lines at pitches hardly above the detected boxes' heights, every line numbered. The boxes come
// from the real detection of rendered screens (data/screen_order/*.tsv, written by
// bench/ocr_columns' ocr_screen_order_bench "lines"), and from screen geometry for tables.
#include "ocr/ocr_result.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

#include <algorithm>

using namespace velqa;

namespace screen_order_test {

QList<QPointF> box(double left, double top, double width, double height)
{
    return {QPointF(left, top), QPointF(left + width, top), QPointF(left + width, top + height),
            QPointF(left, top + height)};
}

OcrLine numbered_line(int number, QList<QPointF> polygon)
{
    OcrLine l;
    l.text = QStringLiteral("%1 words").arg(number, 3, 10, QLatin1Char('0'));
    l.polygon = std::move(polygon);
    return l;
}

// Each fixture row: the corners x0 y0 .. x3 y3 of a detected box and the number of the drawn line.
QList<OcrLine> detected_lines(const QString& name)
{
    QFile file(QDir(test::source_dir()).filePath(QStringLiteral("tests/ocr/data/screen_order/%1.tsv").arg(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    QList<OcrLine> lines;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char('\t'));
        if (fields.size() != 9)
            continue;
        QList<QPointF> corners;
        for (int i = 0; i < 8; i += 2)
            corners << QPointF(fields[i].toDouble(), fields[i + 1].toDouble());
        lines << numbered_line(fields[8].toInt(), corners);
    }
    return lines;
}

QList<int> numbers_in_order(const QList<OcrLine>& lines)
{
    QList<int> numbers;
    for (const OcrTextLine& row : ocr_text_lines(OcrResult::success(lines, 0.1)))
        for (const QString& word : row.text.split(QLatin1Char(' ')))
            if (word.size() == 3 && word[0].isDigit())
                numbers << word.toInt();
    return numbers;
}

// The numbers of the boxes in reading order: ascending, a long line that the detection cut into
// pieces giving its number once for each.
QList<int> sorted_numbers(const QList<OcrLine>& lines)
{
    QList<int> numbers;
    for (const OcrLine& line : lines)
        numbers << line.text.left(3).toInt();
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

TEST(ScreenOrder, DetectedLinesOfSmallPrintReadInOrderInEveryColumnLayout)
{
    struct Case {
        const char* screen;
        int drawn;
    };
    for (const Case c : {Case{"one_column_12px", 130}, Case{"two_columns_13px", 250}, Case{"two_columns_12px", 270},
                         Case{"three_columns_14px", 360}, Case{"three_columns_12px", 400}}) {
        SCOPED_TRACE(c.screen);
        const QList<OcrLine> lines = detected_lines(QString::fromLatin1(c.screen));
        const QList<int> expected = sorted_numbers(lines);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(expected.front(), 1);
        EXPECT_EQ(expected.back(), c.drawn);
        EXPECT_EQ(numbers_in_order(lines), expected);
    }
}

TEST(ScreenOrder, TightRowsOfATableReadAcrossEachOnItsOwn)
{
    // A table of short cells at a 16 px pitch whose boxes are 20 px high and sit up to 2 px off
    // their row: the middles of one row's cells lie closer to the next row's than the tolerance,
    // yet each row keeps its own cells and only those.
    const double offsets[] = {0, 2, -2, 1, -1, 2};
    QList<OcrLine> cells;
    QStringList expected;
    for (int row = 0; row < 40; ++row) {
        QStringList texts;
        for (int column = 0; column < 6; ++column) {
            OcrLine cell;
            cell.text = QStringLiteral("r%1c%2").arg(row).arg(column);
            cell.polygon = box(48 + column * 300, 40 + row * 16 + offsets[(row + column) % 6], 60, 20);
            cells << cell;
            texts << cell.text;
        }
        expected << texts.join(QLatin1Char(' '));
    }
    QStringList rows;
    for (const OcrTextLine& row : ocr_text_lines(OcrResult::success(cells, 0.1)))
        rows << row.text;
    EXPECT_EQ(rows, expected);
}

} // namespace screen_order_test
