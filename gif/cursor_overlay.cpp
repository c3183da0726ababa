/*
 * Paints the cursor state last given to set_sample() and animates its click ring. A fresh press
 * sets phase 1 and starts the timer; tick() then moves the phase on once the button is up, and
 * stops the timer after phase 3. Painting just reads this state, so each change to it ends in
 * update().
 */
#include "gif/cursor_overlay.h"

#include "ui/kit/fluent_icon.h"

#include <QPainter>
#include <QPolygonF>
#include <QSvgRenderer>

#include <cmath>
#include <numbers>

namespace velqa {

namespace {

constexpr int kTickMs = 40;

QColor with_alpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

QPointF along(double x, double y, double angle_degrees, double distance)
{
    const double a = angle_degrees * std::numbers::pi / 180.0;
    return {x + distance * std::cos(a), y + distance * std::sin(a)};
}

} // namespace

CursorOverlay::CursorOverlay(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput),
      colour_(theme_color())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Creates the shared icon renderer now, so the first paint does not have to load it.
    cursor_icon_renderer();
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &CursorOverlay::tick);
}

// A press is fresh only if the previous sample had no button down; an absent cursor counts as no
// button. A new press during the fade restarts the ring at phase 1, while a held button leaves
// phase and button alone.
void CursorOverlay::set_sample(const FrameCursor& cursor)
{
    const int previous = sample_.present ? sample_.sample.buttons : 0;
    sample_ = cursor;
    if (cursor.present && cursor.sample.buttons != 0 && previous == 0) {
        click_button_ = cursor.sample.buttons;
        click_phase_ = 1;
        timer_.start();
    }
    update();
}

void CursorOverlay::set_enabled(bool on)
{
    enabled_ = on;
    update();
}

void CursorOverlay::tick()
{
    if (sample_.present && sample_.sample.buttons != 0)
        return; // held: the ring stays at phase 1
    // After the release the phase goes 1, 2, 3 and then 0, one step per tick.
    if (++click_phase_ > 3) {
        click_phase_ = 0;
        timer_.stop();
    }
    update();
}

void CursorOverlay::paintEvent(QPaintEvent*)
{
    if (!enabled_ || !sample_.present || !sample_.sample.inside)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Sample coordinates serve directly as widget coordinates, so the widget's origin has to lie
    // on that of the captured rectangle.
    const double x = sample_.sample.x, y = sample_.sample.y;
    if (click_phase_ > 0) {
        const QColor tint = with_alpha(colour_, click_alpha(click_phase_));
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(QRectF(x, y, 12, 12));
        painter.setPen(QPen(tint, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Rays start 9 pixels from the dot's centre and end at 10, 19 and 28 pixels in phases 1, 2
        // and 3.
        for (const double angle : click_ray_angles(click_button_ == 1 ? 1 : 2))
            painter.drawLine(along(x + 6, y + 6, angle, 9), along(x + 6, y + 6, angle, 9.0 * click_phase_ + 1));
    }
    const int wheel = sample_.sample.wheel;
    if (wheel != 0) {
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            painter.setBrush(with_alpha(colour_, chevron_alpha(i, wheel > 0)));
            const double base = y + 14 * i - 2;
            // The apex lies 9 pixels above the base for a turn up and 9 below it for a turn down.
            const double apex = wheel > 0 ? y + 14 * i - 11 : y + 14 * i + 7;
            painter.drawPolygon(QPolygonF({QPointF(x + 27, base), QPointF(x + 41, base), QPointF(x + 34, apex)}));
        }
    }
    if (cursor_icon_renderer().isValid()) {
        cursor_icon_renderer().render(&painter, QRectF(x, y, 24, 24));
        return;
    }
    // Without a usable icon, a small cross marks the sample point instead.
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(QPointF(x - 6, y), QPointF(x + 6, y));
    painter.drawLine(QPointF(x, y - 6), QPointF(x, y + 6));
}

} // namespace velqa
