#pragma once
// A ruled three-by-three table drawn as a capture would show it, for the tests that recognise
// it with the real PP-OCR engine: 2 px rules, 260 x 70 px cells from (40, 40), 28 px text.
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QStringList>

namespace velqa::test {

inline const QList<QStringList>& ruled_table_cells()
{
    static const QList<QStringList> cells = {{"Name", "Count", "Price"}, {"apple", "12", "350"}, {"pear", "7", "210"}};
    return cells;
}

inline QImage ruled_table()
{
    const QList<QStringList>& cells = ruled_table_cells();
    QImage image(900, 320, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(28);
    p.setFont(font);
    p.setPen(QPen(Qt::black, 2));
    const int left = 40, top = 40, col_w = 260, row_h = 70;
    for (int c = 0; c <= 3; ++c)
        p.drawLine(left + c * col_w, top, left + c * col_w, top + 3 * row_h);
    for (int r = 0; r <= 3; ++r)
        p.drawLine(left, top + r * row_h, left + 3 * col_w, top + r * row_h);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            p.drawText(QRect(left + c * col_w + 20, top + r * row_h, col_w - 40, row_h),
                       Qt::AlignVCenter | Qt::AlignLeft, cells[r][c]);
    }
    return image;
}

} // namespace velqa::test
