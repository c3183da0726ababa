/*
 * Draws test text with QPainter and brings images into the 24-bit RGB format.
 */
#include "text_image.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace velqa::test {

QImage render_text_lines(const QStringList& lines, int width, int height, int pixel_size, int margin)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font("Noto Sans CJK SC");
    font.setPixelSize(pixel_size);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font);
    // drawText takes the baseline, so the first one lies an ascent below the margin, which keeps
    // the glyph tops from rising above it.
    int y = margin + metrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(margin, y, line);
        y += metrics.height() * 3 / 2;
    }
    return image;
}

QImage to_rgb888(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB888);
}

} // namespace velqa::test
