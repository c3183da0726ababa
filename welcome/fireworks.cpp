/*
 * Paints a repeating fireworks show in which the whole picture follows from the loop time, with no
 * state kept between frames. For each entry of a fixed table, paintEvent() asks rocket_time() how
 * far the flight is, then draws either the rising dots or draw_burst(). Variation between bursts
 * comes from burst_random(), a pure function of the rocket's index and a number, so a burst keeps
 * its shape from frame to frame.
 */
#include "welcome/fireworks.h"

#include "ui/color_text.h"
#include "ui/kit/fluent_icon.h"
#include "ui/kit/setting_cards.h"
#include "welcome/wizard_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace velqa::welcome_demo {
namespace {

// start_ms is the launch time within the loop, x and y are the burst point as fractions of the
// widget's width and height, and color is an index into Fireworks::colors().
struct Rocket {
    int start_ms;
    double x;
    double y;
    int color;
};

// A flight lasts 520 + 1700 = 2220 ms, so the rockets launched at 4900 and 5700 are still in the
// air when the 6400 ms loop starts again; rocket_time() carries them across.
constexpr std::array<Rocket, 8> kRockets = {{{0, 0.28, 0.24, 0},
                                             {700, 0.74, 0.18, 1},
                                             {1500, 0.52, 0.12, 2},
                                             {2400, 0.20, 0.48, 3},
                                             {3200, 0.78, 0.74, 4},
                                             {4100, 0.36, 0.14, 5},
                                             {4900, 0.70, 0.34, 0},
                                             {5700, 0.28, 0.80, 2}}};

constexpr double kPi = std::numbers::pi;

// A four-pointed star reaching k from its centre. The control points at 0.28 k pull the sides
// inwards: a side's middle lies at 0.39 k on both axes, where a straight edge would have 0.5 k.
void draw_star(QPainter& p, const QPointF& c, double k, const QColor& color)
{
    if (k <= 0.2)
        return;
    const double q = 0.28 * k;
    QPainterPath path(QPointF(c.x(), c.y() - k));
    path.quadTo(QPointF(c.x() + q, c.y() - q), QPointF(c.x() + k, c.y()));
    path.quadTo(QPointF(c.x() + q, c.y() + q), QPointF(c.x(), c.y() + k));
    path.quadTo(QPointF(c.x() - q, c.y() + q), QPointF(c.x() - k, c.y()));
    path.quadTo(QPointF(c.x() - q, c.y() - q), QPointF(c.x(), c.y() - k));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
}

// b is the burst's progress from 0 to 1. Streaks and sparks shoot out fast and slow down (82 % of
// the radius at b = 0.5), sink by g, and fade from b = 0.55 on.
void draw_burst(QPainter& p, const QColor& color, const QPointF& c, int index, double b)
{
    if (b < 0.22)
        draw_star(p, c, 18 * std::sin(kPi * b / 0.22), QColor("#FFFFFF"));
    const double m = 1 - std::pow(1 - b, 2.5);
    const double radius = 62 + 22 * burst_random(index, 8076478);
    const double g = 20 * b * b;
    const double f = 1 - ease(QEasingCurve::InQuad, std::max((b - 0.55) / 0.45, 0.0));
    const int alpha = int(255 * f);
    const double trail = std::max((1 - 1.2 * b) * 16, 0.0);
    const double turn = burst_random(index, 3258944) * kPi / 10;
    QColor streak = color;
    streak.setAlpha(alpha);
    p.setPen(QPen(streak, 4, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    for (int k = 0; k < 10; ++k) {
        const double theta = k * kPi / 5 + turn;
        const QPointF dir(std::cos(theta), std::sin(theta));
        const QPointF end(c.x() + radius * m * dir.x(), c.y() + radius * m * dir.y() + g);
        p.drawLine(end - trail * dir, end);
    }
    QColor spark = color.lighter(130);
    spark.setAlpha(alpha);
    p.setPen(Qt::NoPen);
    p.setBrush(spark);
    const double r = 0.4 + 2.8 * f;
    for (int k = 0; k < 10; ++k) {
        // Half a step off the streaks: these stand 36 degrees apart, so the first spark sits at 18
        // degrees, between the first two.
        const double phi = (2 * k + 1) * kPi / 10 + turn;
        p.drawEllipse(
            QPointF(c.x() + 0.5 * radius * m * std::cos(phi), c.y() + 0.5 * radius * m * std::sin(phi) + 0.8 * g), r,
            r);
    }
    for (int k = 0; k < 4; ++k) {
        // Star k twinkles for a quarter of the burst from 0.4 + 0.12 k on, so star 0 grows and
        // shrinks between 0.4 and 0.65. It vanishes by size, not by fading.
        const double u = std::clamp((b - (0.4 + 0.12 * k)) * 4, 0.0, 1.0);
        const double size = 7 * std::sin(kPi * u);
        if (size <= 0.2)
            continue;
        const double direction = 2 * kPi * burst_random(index, 20958145u + 104729u * k);
        const double distance = (0.75 + 0.3 * burst_random(index, 31431045u + 104729u * k)) * radius;
        QColor star = k % 2 ? QColor("#FFFFFF") : color;
        star.setAlpha(255);
        draw_star(p, QPointF(c.x() + distance * std::cos(direction), c.y() + distance * std::sin(direction) + g), size,
                  star);
    }
}

} // namespace

// Scrambles the inputs with xorshift steps on unsigned 32-bit values, where overflow wraps by
// definition. Results come in steps of 0.0001, up to 0.9999.
double burst_random(int index, quint32 n)
{
    quint32 x = 7919u * quint32(index) + n;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return double(x % 10000u) / 10000.0;
}

Fireworks::Fireworks(QWidget* parent) : LoopingDemo(LOOP_MS, parent) {}

QList<QColor> Fireworks::colors()
{
    const WizardTheme theme = WizardTheme::current();
    QList<QColor> out{velqa::theme_color()};
    for (const char* category : {"capture", "pin", "clipboard", "translate"}) {
        const IconBadgeColors& badge = icon_badge_colors(QString::fromLatin1(category));
        out << parse_color(theme.dark ? badge.dark_icon : badge.light_icon);
    }
    out << parse_color(theme.accent);
    for (QColor& color : out) {
        float h, s, v, a;
        color.getHsvF(&h, &s, &v, &a);
        // Saturation and value are capped because fromHsvF() accepts them only up to 1: on a light
        // theme 0.8 * 1.45 = 1.16 becomes 1.
        s = std::min(1.0f, s * (theme.dark ? 1.15f : 1.45f));
        v = theme.dark ? std::min(1.0f, v * 1.05f) : v * 0.92f;
        color = QColor::fromHsvF(h, s, v, a);
    }
    return out;
}

int Fireworks::rocket_time(int index, int elapsed)
{
    // Adding LOOP_MS before % keeps the result from going negative early in the loop: for rocket 7
    // at 100 ms, 100 - 5700 + 6400 = 800, which is 280 ms into its burst.
    return (elapsed - kRockets[index].start_ms + LOOP_MS) % LOOP_MS;
}

void Fireworks::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QSizeF logical = begin_frame(p);
    const double w = logical.width();
    const double h = logical.height();
    const QList<QColor> palette = colors();
    for (int i = 0; i < int(kRockets.size()); ++i) {
        const Rocket& rocket = kRockets[i];
        const int t = rocket_time(i, elapsed_ms());
        if (t >= RISE_MS + BURST_MS)
            continue;
        const QPointF target(w * rocket.x, h * rocket.y);
        const QPointF launch(w * rocket.x, h);
        const QColor color = palette[rocket.color % palette.size()];
        if (t < RISE_MS) {
            const double progress_ = double(t) / RISE_MS;
            const struct {
                double lag;
                double diameter;
                int alpha;
            } dots[] = {{0.16, 3.2, 110}, {0.08, 4.4, 180}, {0, 6, 255}};
            p.setPen(Qt::NoPen);
            // Drawn from the faintest, furthest-behind dot to the head, so the head ends up on
            // top. The lag is clamped at 0, which holds the followers at the launch point at
            // first.
            for (const auto& dot : dots) {
                QColor c = color;
                if (dot.alpha < 255)
                    c.setAlpha(dot.alpha);
                p.setBrush(c);
                const double e = ease(QEasingCurve::OutCubic, std::max(progress_ - dot.lag, 0.0));
                p.drawEllipse(lerp(launch, target, e), dot.diameter / 2, dot.diameter / 2);
            }
        } else {
            draw_burst(p, color, target, i, double(t - RISE_MS) / BURST_MS);
        }
    }
}

} // namespace velqa::welcome_demo
