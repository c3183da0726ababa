#include "tests/ocr/two_column_page.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace velqa::test {

namespace {

const QString HEADING = QStringLiteral("Notes from the spring garden meeting");
const QStringList LEFT = {
    "The members met on Sunday",   "to plan the new beds by the", "north wall. Tom brought",
    "seeds of beans and peas and", "Anna offered to water them",  "every morning in May.",
};
const QStringList RIGHT = {
    "The shed needs a new roof",  "before the autumn rain. We", "will ask the town for help",
    "with the cost of the wood.", "The next meeting is on the", "first Friday of June.",
};

} // namespace

ColumnPage render_two_column_page()
{
    constexpr int width = 1100, margin = 40, gutter = 80, pixel_size = 26;
    QFont font("Noto Sans CJK SC");
    font.setPixelSize(pixel_size);
    const QFontMetrics metrics(font);
    const int step = metrics.height() * 3 / 2;
    const int height = margin * 2 + step * int(LEFT.size() + 2);
    ColumnPage page{QImage(width, height, QImage::Format_RGB888), {}};
    page.image.fill(Qt::white);
    QPainter painter(&page.image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const int column_width = (width - 2 * margin - gutter) / 2;
    int y = margin + metrics.ascent();
    painter.drawText(margin, y, HEADING);
    y += step * 2;
    for (qsizetype i = 0; i < LEFT.size(); ++i) {
        painter.drawText(margin, y, LEFT[i]);
        painter.drawText(margin + column_width + gutter, y, RIGHT[i]);
        y += step;
    }
    page.truth = QStringList{HEADING} + LEFT + RIGHT;
    return page;
}

} // namespace velqa::test
