/*
 * Computes concentric shadow rings and draws them, or a solid border, around a picture. The two
 * export functions share one path: a transparent image larger by the margin, the frame or rings in
 * that margin, then the source on top. The preview function draws its rings straight onto the
 * caller's painter and has no image to enlarge. Both shadow paths take their rings from
 * shadow_rings, so fall-off and caps are decided in one place.
 */
#include "toolbar/border_shadow_effect.h"

#include "core/logger.h"

#include <QPainter>

#include <algorithm>

namespace velqa {

namespace {

const char* const kTag = "BorderShadow";

QImage blank_with_margin(const QImage& source, int size)
{
    // The margin is added on all four sides: a 100 x 50 source with size 10 gives 120 x 70.
    QImage result(source.width() + 2 * size, source.height() + 2 * size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    return result;
}

void draw_frame(QPainter& painter, const QRectF& rect, double radius, bool rounded)
{
    if (rounded)
        painter.drawRoundedRect(rect, radius, radius);
    else
        painter.drawRect(rect);
}

} // namespace

QList<ShadowRing> shadow_rings(int size, int color_alpha, bool preview)
{
    QList<ShadowRing> rings;
    if (size <= 0)
        return rings;
    const int n = std::min(size, preview ? 20 : 25);
    const int strength = std::min(color_alpha, preview ? 120 : 180);
    const double factor = preview ? 0.6 : 0.5;
    for (int i = 1; i <= n; ++i) {
        // In double as written: 22 · (15 / 22) is 14.999…, so that ring sits at 14.
        const double f = double(i) / n;
        // Alpha falls linearly outwards. For an export with size 10 and an opaque colour, strength
        // is 180 and ring 5 has f = 0.5, so its alpha is 45 and its offset 5. The last ring has f
        // = 1 and alpha 0 and is dropped, so size 1 yields no rings.
        const int alpha = int((1 - f) * strength * factor);
        if (alpha <= 0)
            continue;
        rings.append({int(size * f), alpha});
    }
    return rings;
}

QImage add_border(const QImage& source, int size, const QColor& color, double corner_radius)
{
    QImage result = blank_with_margin(source, size);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, size, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the frame runs through the middle of the margin. For size
    // 10 and a 100 x 50 source it is (5, 5, 110, 60), and the stroke fills the margin from 0 to
    // 10. The extra half width on the radius lets the inner edge keep corner_radius.
    const QRectF frame(size / 2.0, size / 2.0, source.width() + size, source.height() + size);
    draw_frame(painter, frame, corner_radius + size / 2.0, corner_radius >= 1);
    painter.drawImage(QPoint(size, size), source);
    painter.end();
    log_debug(
        {"描边导出完成: size={size} corner_r={corner_radius}", {{"size", size}, {"corner_radius", corner_radius}}},
        kTag);
    return result;
}

QImage add_shadow(const QImage& source, int size, const QColor& color, double corner_radius)
{
    QImage result = blank_with_margin(source, size);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (const ShadowRing& ring : shadow_rings(size, color.alpha(), false)) {
        QColor ring_color = color;
        ring_color.setAlpha(ring.alpha);
        painter.setPen(QPen(ring_color, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        // The offset counts outwards from the picture's edge: with size 10, offset 4 starts the
        // rectangle at 6 and widens it by 8.
        const int v = ring.offset;
        const QRectF rect(size - v, size - v, source.width() + 2 * v, source.height() + 2 * v);
        draw_frame(painter, rect, corner_radius + v, corner_radius >= 1);
    }
    painter.drawImage(QPoint(size, size), source);
    painter.end();
    log_debug(
        {"阴影导出完成: size={size} corner_r={corner_radius}", {{"size", size}, {"corner_radius", corner_radius}}},
        kTag);
    return result;
}

// Sets pen and brush on the caller's painter and does not restore them; antialiasing is left to
// the caller.
void paint_shadow_rings(QPainter& painter, const QRect& rect, int size, const QColor& color, double corner_radius)
{
    painter.setBrush(Qt::NoBrush);
    for (const ShadowRing& ring : shadow_rings(size, color.alpha(), true)) {
        QColor ring_color = color;
        ring_color.setAlpha(ring.alpha);
        painter.setPen(QPen(ring_color, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        const int t = ring.offset;
        draw_frame(painter, QRectF(rect.adjusted(-t, -t, t, t)), corner_radius + t, corner_radius > 0);
    }
}

} // namespace velqa
