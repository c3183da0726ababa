/*
 * Draws a rounded card from a gradient, soft glows, faint grain and edge strokes, and paints it as
 * a widget's background. paint_frosted_background builds a key from the widget's state and
 * compares it with the one kept in a dynamic property; on a mismatch render_card draws a new
 * pixmap through draw_frosted_panel, and key and pixmap are stored together. The theme decides the
 * colours, so the key carries it too. Any further input to the drawing has to join the key, or
 * widgets keep showing the old card.
 */
#include "toolbar/frosted_background.h"

#include "toolbar/panel_helpers.h"
#include "ui/ui_scale_manager.h"

#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>
#include <QWidget>

#include <random>

namespace velqa {

namespace {

const char* const kKeyProperty = "_panel_background_key";
const char* const kPixmapProperty = "_panel_background";

// fx and fy are fractions of the card's width and height and may lie outside 0..1: fy 1.2 on a
// card 50 high puts the centre at 60, below the bottom edge. radius is unscaled and goes through
// ui_pxf when drawn.
struct Glow {
    double fx;
    double fy;
    double radius;
    QColor color;
};

const Glow kGlows[] = {
    {0.1, 0.0, 230, QColor(120, 170, 255, 46)},
    {0.58, 1.2, 260, QColor(190, 160, 255, 34)},
    {0.96, 0.0, 200, QColor(255, 190, 160, 36)},
};

// The card's colours: a pale card on the light theme, a deep slate one on the dark theme.
struct CardColors {
    QColor top;
    QColor bottom;
    // Percentage applied to each glow's alpha in integer arithmetic: on the dark card 46 becomes
    // 46 * 45 / 100 = 20.
    int glow_percent;
    QColor top_light;
    QColor rim;
    QColor outline;
};

const CardColors& card_colors()
{
    static const CardColors light{QColor("#fcfdff"),          QColor("#eef2f8"),          100,
                                  QColor(255, 255, 255, 235), QColor(255, 255, 255, 190), QColor(15, 23, 42, 30)};
    static const CardColors dark{QColor("#30343c"),         QColor("#26292f"),         45,
                                 QColor(255, 255, 255, 40), QColor(255, 255, 255, 18), QColor(0, 0, 0, 150)};
    return panel_theme_dark() ? dark : light;
}

// Shortest text that reads back as the same double, so two different ratios cannot share a key.
QString frosted_background_shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QPixmap render_card(int width, int height, double dpr)
{
    // Sized in device pixels while the painter works in logical ones: a width of 301 at ratio 1.5
    // is 451.5, rounded to 452.
    QPixmap pixmap(int(round_half_even(width * dpr)), int(round_half_even(height * dpr)));
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw_frosted_panel(painter, QRectF(0, 0, width, height), dpr);
    return pixmap;
}

} // namespace

// A 200 x 40 widget at ratio 1.5 and interface scale 1 gives "200|40|1.5|1|1" on the light theme;
// the last field turns to 2 on the dark one.
QString frosted_background_key(int width, int height, double dpr)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(width)
        .arg(height)
        .arg(frosted_background_shortest(dpr), frosted_background_shortest(ui_scale_factor()))
        .arg(panel_theme_dark() ? 2 : 1);
}

const QImage& panel_noise_texture()
{
    static const QImage texture = [] {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        // The fixed seed makes the grain repeatable. The top byte of each number becomes the alpha
        // of a black pixel, which is valid premultiplied data at any alpha.
        std::mt19937 generator(7);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgba(0, 0, 0, int(generator() >> 24));
        }
        return image;
    }();
    return texture;
}

void draw_frosted_panel(QPainter& painter, const QRectF& rect, double dpr)
{
    const double radius = ui_pxf(12);
    const double line = ui_pxf(1);
    const double x = rect.x();
    const double y = rect.y();
    const double w = rect.width();
    const double h = rect.height();

    QPainterPath outline;
    // Inset by half a line because a pen is centred on its path; the outline stroke then stays
    // inside rect.
    outline.addRoundedRect(rect.adjusted(line / 2, line / 2, -line / 2, -line / 2), radius, radius);

    QLinearGradient base(QPointF(x, y), QPointF(x, y + h));
    const CardColors& colors = card_colors();
    base.setColorAt(0, colors.top);
    base.setColorAt(1, colors.bottom);
    painter.fillPath(outline, base);

    painter.save();
    painter.setClipPath(outline);
    for (const Glow& glow : kGlows) {
        QRadialGradient gradient(QPointF(x + glow.fx * w, y + glow.fy * h), ui_pxf(glow.radius));
        QColor color = glow.color;
        color.setAlpha(glow.color.alpha() * colors.glow_percent / 100);
        QColor clear = color;
        clear.setAlpha(0);
        gradient.setColorAt(0, color);
        gradient.setColorAt(1, clear);
        painter.fillRect(rect, gradient);
    }
    QBrush grain(panel_noise_texture());
    // Undoes the device scaling, so one texel covers one device pixel: at ratio 2 the 64-pixel
    // tile spans 32 logical units.
    grain.setTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    painter.setOpacity(0.015);
    painter.fillRect(rect, grain);
    painter.setOpacity(1);
    painter.setPen(QPen(colors.top_light, line, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(QPointF(x + 0.6 * radius, y + 1.5 * line), QPointF(x + w - 0.6 * radius, y + 1.5 * line));
    painter.restore();

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colors.rim, line));
    // One line further in than the outline, with the radius one line smaller, so both strokes
    // touch and their corners share a centre.
    painter.drawRoundedRect(rect.adjusted(1.5 * line, 1.5 * line, -1.5 * line, -1.5 * line), radius - line,
                            radius - line);
    painter.setPen(QPen(colors.outline, line));
    painter.drawPath(outline);
}

void paint_frosted_background(QWidget* widget)
{
    if (widget->width() < 1 || widget->height() < 1)
        return;
    const double dpr = widget->devicePixelRatioF();
    const QString key = frosted_background_key(widget->width(), widget->height(), dpr);
    QPixmap card;
    if (widget->property(kKeyProperty).toString() == key)
        card = widget->property(kPixmapProperty).value<QPixmap>();
    // Covers a changed key as well as a matching key whose stored pixmap is null.
    if (card.isNull()) {
        card = render_card(widget->width(), widget->height(), dpr);
        widget->setProperty(kKeyProperty, key);
        widget->setProperty(kPixmapProperty, card);
    }
    QPainter painter(widget);
    painter.drawPixmap(0, 0, card);
}

} // namespace velqa
