/*
 * Paints fixed text onto a white image and records, in the same loops, the text a reader should
 * get back, so picture and expectation stay in step. Both render functions start from
 * page_with_text_column(), which draws the wrapped paragraphs on the left and fills the column's
 * lists. They then open a second painter on the same image and add a table or a code block from x
 * 1400 on. The content is computed from constants and row numbers, so repeated calls record the
 * same cells and code lines.
 */
#include "tests/ocr/mixed_column_page.h"

#include "tests/ocr/two_column_page.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace velqa::test {

namespace mixed_column_page_text {

const QStringList PARAGRAPHS = {
    "The survey boats left the northern harbour before dawn and reached the first station while the "
    "water was still calm. Each crew lowered its probes at the marked buoys, read the depth and the "
    "temperature twice, and wrote both readings in the log before moving on to the next point.",
    "By noon the wind had turned to the east and the swell grew, so the slower boats stayed close to "
    "the shore while the larger ones went out to the deep channel. The readings there were taken only "
    "once, and the crews agreed to return on a quieter day to repeat them.",
    "In the evening the logs were compared in the station office. Most of the stations agreed with "
    "last year within a few tenths of a degree, but the channel was clearly warmer, and the team "
    "decided to add two more buoys along its western edge before the next survey.",
};

// Five titles, matching the five cells of table_row() and cols in render_text_beside_table(),
// which indexes the cells up to cols. A new column has to be added in all three places.
const QStringList TABLE_HEADER = {"Station", "Depth", "Days", "Rate", "Crew"};
const QStringList TABLE_NAMES = {"North", "South", "Harbour", "Channel", "Reef", "Point"};

const QStringList CODE = {
    "int count_readings(const Log& log)",
    "{",
    "    int total = 0;",
    "    for (const Entry& entry : log.entries) {",
    "        if (entry.depth > 0) {",
    "            total += entry.count;",
    "        }",
    "    }",
    "    return total;",
    "}",
    "",
    "double mean_depth(const Log& log)",
    "{",
    "    if (log.entries.empty())",
    "        return 0.0;",
    "    double sum = 0.0;",
    "    for (const Entry& entry : log.entries)",
    "        sum += entry.depth;",
    "    return sum / log.entries.size();",
    "}",
};

constexpr int PAGE_WIDTH = 3840;
constexpr int PAGE_HEIGHT = 2160;
constexpr int TEXT_LEFT = 96;
constexpr int TEXT_WIDTH = 1000;
constexpr int TOP = 120;
constexpr int PIXEL_SIZE = 16;
// The text column starts at 96 and wraps at 1000, so it is laid out to end by 1096, leaving a gap
// of 304 pixels.
constexpr int BESIDE_LEFT = 1400;
const QColor INK(34, 34, 34);

QFont font_of(const QString& family)
{
    QFont font(family);
    // A size in pixels keeps the text the same height whatever the resolution in dots per inch.
    font.setPixelSize(PIXEL_SIZE);
    return font;
}

// The paragraphs, a blank line between them.
MixedColumnPage page_with_text_column()
{
    MixedColumnPage page{QImage(PAGE_WIDTH, PAGE_HEIGHT, QImage::Format_RGB888), {}, {}, {}, {}, {}};
    page.image.fill(Qt::white);
    QPainter painter(&page.image);
    ColumnLayout layout;
    // wrapped_lines() gets the same size and family as the painter's font, so lines are broken for
    // the text that is drawn.
    layout.pixel_size = PIXEL_SIZE;
    const QFont font = font_of(layout.font_family);
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(INK);
    const int pitch = metrics.lineSpacing() + 4;
    // drawText() takes the baseline, so adding the ascent puts the top of the first line at TOP.
    int baseline = TOP + metrics.ascent();
    for (const QString& paragraph : PARAGRAPHS) {
        const QStringList lines = wrapped_lines(paragraph, TEXT_WIDTH, layout);
        for (const QString& line : lines) {
            painter.drawText(TEXT_LEFT, baseline, line);
            baseline += pitch;
        }
        baseline += pitch;
        page.paragraphs << lines.join(QLatin1Char(' '));
        page.column_lines += lines;
    }
    return page;
}

// Row r's cells: a name and four short figures, one of them a lone digit.
QStringList table_row(int r)
{
    if (r == 0)
        return TABLE_HEADER;
    // The names repeat after six rows and the two-digit row number keeps them apart: row 1 is
    // North01 and row 7 is North07.
    const QString name =
        QStringLiteral("%1%2").arg(TABLE_NAMES[(r - 1) % TABLE_NAMES.size()]).arg(r, 2, 10, QLatin1Char('0'));
    // Row 1 gives 2.3, 17, 3.7 and 6. The last figure stays within 1 to 9, so it is a lone digit
    // in every row.
    return {name, QStringLiteral("%1.%2").arg(1 + r % 4).arg((r * 3) % 10), QString::number(10 + (r * 7) % 23),
            QStringLiteral("%1.%2").arg(2 + r % 3).arg((r * 7) % 10), QString::number(1 + (r * 5) % 9)};
}

} // namespace mixed_column_page_text

MixedColumnPage render_text_beside_table()
{
    using namespace mixed_column_page_text;
    MixedColumnPage page = page_with_text_column();
    constexpr int rows = 13, cols = 5, cell_width = 200, row_height = 44, padding = 16;
    // 1000 by 572 pixels with its corner at (1400, 110).
    page.table_frame = QRect(BESIDE_LEFT, TOP - 10, cols * cell_width, rows * row_height);
    QPainter painter(&page.image);
    painter.setFont(font_of(QStringLiteral("DejaVu Sans")));
    painter.setPen(QPen(INK, 2));
    // Runs to cols inclusive to draw the closing rule. The end is computed from left() because
    // QRect::right() is one less than left() plus the width.
    for (int c = 0; c <= cols; ++c)
        painter.drawLine(page.table_frame.left() + c * cell_width, page.table_frame.top(),
                         page.table_frame.left() + c * cell_width, page.table_frame.top() + rows * row_height);
    for (int r = 0; r <= rows; ++r)
        painter.drawLine(page.table_frame.left(), page.table_frame.top() + r * row_height,
                         page.table_frame.left() + cols * cell_width, page.table_frame.top() + r * row_height);
    for (int r = 0; r < rows; ++r) {
        const QStringList cells = table_row(r);
        for (int c = 0; c < cols; ++c)
            painter.drawText(QRect(page.table_frame.left() + c * cell_width + padding,
                                   page.table_frame.top() + r * row_height, cell_width - 2 * padding, row_height),
                             Qt::AlignVCenter | Qt::AlignLeft, cells[c]);
        page.cells << cells;
        page.beside_lines << cells.join(QLatin1Char(' '));
    }
    return page;
}

MixedColumnPage render_text_beside_code()
{
    using namespace mixed_column_page_text;
    MixedColumnPage page = page_with_text_column();
    QPainter painter(&page.image);
    const QFont font = font_of(QStringLiteral("DejaVu Sans Mono"));
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(INK);
    // A pitch of its own, as an editor beside a document has.
    const int pitch = metrics.lineSpacing() + 7;
    // Starts 30 pixels below the text column's top, so the two first lines do not begin at the
    // same height.
    int baseline = TOP + 30 + metrics.ascent();
    for (const QString& line : CODE) {
        painter.drawText(BESIDE_LEFT, baseline, line);
        baseline += pitch;
        // A blank code line takes up its pitch on the page but is not recorded: 20 entries give 19
        // lines.
        if (!line.isEmpty())
            page.beside_lines << line;
    }
    return page;
}

} // namespace velqa::test
