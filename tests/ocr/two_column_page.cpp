/*
 * Draws black text on white images and records the same strings, in reading order, as the truth to
 * compare a reading with. One renderer lays out a fixed two-column page; the other works out its
 * page size from the layout it is given. In both, rows lie one and a half font heights apart and
 * an empty row follows the title. Wrapping and the second renderer build their font through one
 * helper, so widths measured while wrapping hold when the lines are drawn.
 */
#include "tests/ocr/two_column_page.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace velqa::test {

namespace two_column_page_text {

const QString HEADING = QStringLiteral("Notes from the spring garden meeting");
const QStringList LEFT = {
    "The members met on Sunday",   "to plan the new beds by the", "north wall. Tom brought",
    "seeds of beans and peas and", "Anna offered to water them",  "every morning in May.",
};
// Needs at least as many entries as LEFT: the drawing loop counts LEFT and uses the same index
// here, while the truth takes the whole list.
const QStringList RIGHT = {
    "The shed needs a new roof",  "before the autumn rain. We", "will ask the town for help",
    "with the cost of the wood.", "The next meeting is on the", "first Friday of June.",
};

QFont layout_font(const ColumnLayout& layout)
{
    QFont font(layout.font_family);
    font.setPixelSize(layout.pixel_size);
    return font;
}

} // namespace two_column_page_text

ColumnPage render_two_column_page()
{
    constexpr int width = 1100, margin = 40, gutter = 80, pixel_size = 26;
    QFont font("Noto Sans CJK SC");
    font.setPixelSize(pixel_size);
    const QFontMetrics metrics(font);
    const int step = metrics.height() * 3 / 2;
    // Six text rows plus the heading and the empty row below it make eight steps.
    const int height = margin * 2 + step * int(two_column_page_text::LEFT.size() + 2);
    ColumnPage page{QImage(width, height, QImage::Format_RGB888), {}};
    page.image.fill(Qt::white);
    QPainter painter(&page.image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // (1100 - 80 - 80) / 2 = 470, so the right column starts at x = 40 + 470 + 80 = 590.
    const int column_width = (width - 2 * margin - gutter) / 2;
    // drawText takes the baseline, so the ascent is added to keep the first row's glyphs below the
    // top margin.
    int y = margin + metrics.ascent();
    painter.drawText(margin, y, two_column_page_text::HEADING);
    y += step * 2;
    for (qsizetype i = 0; i < two_column_page_text::LEFT.size(); ++i) {
        painter.drawText(margin, y, two_column_page_text::LEFT[i]);
        painter.drawText(margin + column_width + gutter, y, two_column_page_text::RIGHT[i]);
        y += step;
    }
    page.truth = QStringList{two_column_page_text::HEADING} + two_column_page_text::LEFT + two_column_page_text::RIGHT;
    return page;
}

QStringList wrapped_lines(const QString& text, int width, const ColumnLayout& layout)
{
    const QFontMetrics metrics(two_column_page_text::layout_font(layout));
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // A word wider than the limit still gets a line to itself; without the isEmpty test an
        // empty line would be emitted before it.
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

ColumnPage render_column_page(const ColumnLayout& layout)
{
    const QFont font = two_column_page_text::layout_font(layout);
    const QFontMetrics metrics(font);
    constexpr int margin = 40;
    const int step = metrics.height() * 3 / 2;
    QList<int> lefts;
    int x = margin;
    qsizetype most_lines = 0;
    for (const QStringList& column : layout.columns) {
        lefts << x;
        int widest = 0;
        for (const QString& line : column)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        x += widest + layout.gutter;
        most_lines = std::max(most_lines, column.size());
    }
    // The loop adds a gutter after the last column too, which is taken off here. With widths 300
    // and 250 and a gutter of 80, the columns start at 40 and 420, x ends at 750 and the text at
    // 670.
    const int text_right = x - layout.gutter;
    const int width = std::max(text_right, margin + metrics.horizontalAdvance(layout.title)) + margin;
    const int title_rows = layout.title.isEmpty() ? 0 : 2;
    const int height = 2 * margin + step * int(most_lines + title_rows);
    ColumnPage page{QImage(width, height, QImage::Format_RGB888), {}};
    page.image.fill(Qt::white);
    QPainter painter(&page.image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const int first_baseline = margin + metrics.ascent();
    if (!layout.title.isEmpty()) {
        painter.drawText(margin, first_baseline, layout.title);
        page.truth << layout.title;
    }
    for (qsizetype c = 0; c < layout.columns.size(); ++c) {
        int y = first_baseline + step * title_rows;
        for (const QString& line : layout.columns[c]) {
            painter.drawText(lefts[c], y, line);
            y += step;
        }
        // Appended a whole column at a time, although rows of neighbouring columns share
        // baselines.
        page.truth += layout.columns[c];
    }
    return page;
}

} // namespace velqa::test
