/*
 * Picks the frame's colour, where locked wins over active, and paints it as an outline just inside
 * the widget's edge; a colour change repaints only that edge.
 */
#include "pin/pin_border_overlay.h"

#include <QPainter>
#include <QRegion>

namespace velqa {

namespace {

constexpr double PEN_WIDTH = 3.0;
// Must cover the whole stroke: 3 pixels of pen, plus one to spare for antialiasing.
constexpr int BAND = 4;

} // namespace

QColor pin_border_color(bool locked, bool active, const QColor& accent)
{
    if (locked)
        return QColor(255, 149, 0, 230);
    if (active) {
        QColor color = accent;
        color.setAlpha(200);
        return color;
    }
    return QColor(150, 150, 150, 200);
}

PinBorderOverlay::PinBorderOverlay(QWidget* window, const QColor& color) : QWidget(window), color_(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

void PinBorderOverlay::set_color(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    update(QRegion(rect()).subtracted(QRegion(rect().adjusted(BAND, BAND, -BAND, -BAND))));
}

void PinBorderOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_, PEN_WIDTH, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Inset by half the pen, so the stroke stays inside: at width 200 the right side runs at 198.5
    // and covers 197 to 200.
    painter.drawRect(QRectF(1.5, 1.5, width() - 3.0, height() - 3.0));
}

} // namespace velqa
