/*
 * Paints a looping animation from elapsed time alone: paintEvent splits elapsed_ms() into a phase
 * and a time f within the scene, then calls the painter for that phase. Each of the three painters
 * ends by handing its object to fly(), which shrinks it into the shared folder tile. The tile is
 * painted last and bounces once the object has landed. Separately, on_tick works out the same
 * phase and reports changes through on_phase, so the page's row highlight stays in step with the
 * picture.
 */
#include "welcome/storage_scene.h"

#include "ui/color_text.h"
#include "ui/kit/setting_cards.h"
#include "welcome/demo_kit.h"
#include "welcome/wizard_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace velqa::welcome_demo {
namespace {

// Indexed by phase, in milliseconds within the scene. With kFlightMs added, the objects land at
// 1950, 1550 and 1600, all before the fade-out at 2650.
constexpr int kFlightStart[] = {1500, 1100, 1150};
constexpr int kFlightMs = 450;

// The object's rectangle at flight position c, from source s into tile t.
QRectF flight_rect(const QRectF& s, const QRectF& t, double c)
{
    const QPointF centre = lerp(s.center(), t.center(), c);
    // The object shrinks to 15% of its size while its centre moves towards the tile: a 100-wide
    // source is 57.5 wide at c = 0.5 and 15 at c = 1.
    const QSizeF size = s.size() * (1 - 0.85 * c);
    return {centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()};
}

QString badge_color(const WizardTheme& theme, const char* category, bool icon)
{
    const IconBadgeColors& colors = icon_badge_colors(QString::fromLatin1(category));
    if (icon)
        return theme.dark ? colors.dark_icon : colors.light_icon;
    return theme.dark ? colors.dark_fill : colors.light_fill;
}

// Runs draw with the flying object's rectangle, resting at s before start; nothing once it arrived.
template <typename Draw> void fly(QPainter& p, const QRectF& s, const QRectF& tile, int f, int start, Draw draw)
{
    // InCubic starts slowly and speeds up: halfway through the 450 ms, c is only 0.125.
    const double c = ease(QEasingCurve::InCubic, progress(f, start, start + kFlightMs));
    if (c >= 1)
        return;
    p.save();
    // Multiplies the painter's current opacity instead of replacing it, so the fade of the whole
    // scene still applies; the object itself drops to 70% on arrival.
    p.setOpacity(p.opacity() * (1 - 0.3 * c));
    draw(flight_rect(s, tile, c));
    p.restore();
}

void capture_scene(QPainter& p, const WizardTheme& theme, const QRectF& r, const QRectF& tile, int f)
{
    // Until 1500 the capture screen is drawn in full, and from 1250 it is passed the index of the
    // last toolbar label instead of -1. After that only the captured piece is drawn, starting from
    // the same target rectangle.
    if (f < kFlightStart[0]) {
        draw_region_capture(p, theme, r, f, f >= 1250 ? int(capture_toolbar_labels().size()) - 1 : -1);
        return;
    }
    fly(p, capture_target_rect(r), tile, f, kFlightStart[0], [&](const QRectF& F) {
        p.setPen(Qt::NoPen);
        p.setBrush(parse_color(theme.demo_surface));
        p.drawRect(F);
        // The insets are fractions of F, so the chart keeps its proportions while the rectangle
        // shrinks.
        draw_bar_chart(p, theme,
                       F.adjusted(0.04 * F.width(), 0.05 * F.height(), -0.04 * F.width(), -0.05 * F.height()));
        p.setPen(QPen(capture_color(), 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawRect(F);
    });
}

void clipboard_scene(QPainter& p, const WizardTheme& theme, const QRectF& r, const QRectF& tile, int f)
{
    const double q = ease(QEasingCurve::OutCubic, progress(f, 0, 300));
    // Holds the settled place of the window. Only the drawing is shifted, by up to 8 units, so the
    // flying strip starts from a fixed spot.
    const QRectF rest = side_panel_rect(r).translated(-0.12 * r.width(), 0);
    p.save();
    p.setOpacity(p.opacity() * q);
    draw_clipboard_window(p, theme, rest.translated(0, (1 - q) * 8),
                          ease(QEasingCurve::OutCubic, progress(f, 500, 800)));
    p.restore();
    const double width = rest.width() - 24;
    const QRectF s(rest.x() + 4, rest.y() + 4, width, 15);
    // fly() also draws before its start time, so the strip lies over the window as a highlight
    // until 1100 and then takes off.
    fly(p, s, tile, f, kFlightStart[1], [&](const QRectF& F) { fill_rounded(p, F, 3, with_alpha(theme.accent, 120)); });
}

void settings_scene(QPainter& p, const WizardTheme& theme, const QRectF& r, const QRectF& tile, int f)
{
    const double q = ease(QEasingCurve::OutCubic, progress(f, 0, 300));
    // The window enters 8 units low and rises as q goes from 0 to 1. Everything measured from v,
    // the card included, moves with it.
    const QRectF v(r.x() + 0.07 * r.width(), r.y() + 0.10 * r.height() + (1 - q) * 8, 0.74 * r.width(),
                   0.62 * r.height());
    const double m = 0.3 * v.width();
    const QRectF card(v.x() + m, v.y() + 6 + 12, v.width() - m - 6, v.height() - 12 - 14);
    p.save();
    p.setOpacity(p.opacity() * q);
    draw_soft_shadow(p, theme, v, 6);
    p.setPen(QPen(parse_color(theme.demo_border), 0.8));
    p.setBrush(parse_color(theme.demo_backdrop));
    p.drawRoundedRect(v, 6, 6);
    fill_rounded(p, QRectF(v.x() + 7, v.y() + 7, 7, 7), 2, with_alpha(theme.demo_text, 150));
    fill_rounded(p, QRectF(v.x() + 17, v.y() + 9.5, 18, 2.5), 1.2, with_alpha(theme.demo_text, 150));
    static const char* nav[] = {"neutral", "neutral", "capture", "pin", "clipboard", "translate"};
    for (int i = 0; i < 6; ++i) {
        // Six rows with a pitch of 11 units: row 2 starts 42 below the window's top. Row 0 is
        // drawn as the selected one.
        const QRectF row(v.x() + 4, v.y() + 20 + 11 * i, m - 8, 9);
        if (i == 0) {
            fill_rounded(p, row, 3, with_alpha(theme.accent, theme.dark ? 70 : 40));
            fill_rounded(p, QRectF(row.x(), row.y() + 2, 1.5, 5), 0.7, parse_color(theme.accent));
        }
        fill_rounded(p, QRectF(row.x() + 4, row.y() + 2, 5, 5), 1.2, parse_color(badge_color(theme, nav[i], true)));
        // i % 3 varies the bar lengths between 45%, 53% and 61% of the row, so they look like
        // different words.
        fill_rounded(p, QRectF(row.x() + 12, row.y() + 3.5, (0.45 + 0.08 * (i % 3)) * row.width(), 2), 1,
                     with_alpha(theme.demo_text, 90));
    }
    const double x0 = v.x() + m;
    const double w0 = v.width() - m - 6;
    fill_rounded(p, QRectF(x0 + 2, v.y() + 8, 0.4 * w0, 3.5), 1.7, with_alpha(theme.demo_text, 170));
    p.setPen(QPen(parse_color(theme.demo_border), 0.8));
    p.setBrush(parse_color(theme.demo_surface));
    p.drawRoundedRect(card, 5, 5);
    static const char* badges[] = {"capture", "capture", "neutral"};
    // One value per switch: the first stays on, the third stays off, and the middle one turns on
    // between 600 and 800.
    const double values[] = {1.0, ease(QEasingCurve::OutCubic, progress(f, 600, 800)), 0.0};
    const double left = card.x() + 5;
    const double usable = card.width() - 10;
    for (int i = 0; i < 3; ++i) {
        // Row centres fall at 1/6, 1/2 and 5/6 of the card's height.
        const double yc = card.y() + (i + 0.5) * card.height() / 3;
        if (i > 0) {
            p.setPen(QPen(parse_color(theme.demo_divider), 0.6));
            const double y = card.y() + i * card.height() / 3;
            p.drawLine(QPointF(left + 12, y), QPointF(left + usable, y));
        }
        fill_rounded(p, QRectF(left, yc - 4.5, 9, 9), 2.2, parse_color(badge_color(theme, badges[i], false)));
        fill_rounded(p, QRectF(left + 13, yc - 3, 0.4 * usable, 2.2), 1.1, with_alpha(theme.demo_text, 110));
        fill_rounded(p, QRectF(left + 13, yc + 1.5, 0.3 * usable, 1.8), 0.9, with_alpha(theme.demo_muted, 90));
        const QRectF track(left + usable - 16, yc - 3.5, 14, 7);
        fill_rounded(p, track, 3.5, values[i] > 0.5 ? parse_color(theme.accent) : with_alpha(theme.demo_muted, 90));
        p.setBrush(QColor("#FFFFFF"));
        // The knob's centre travels from 3.5 to 10.5 across the 14-wide track, while the track's
        // colour changes in one step once the value passes 0.5.
        p.drawEllipse(QPointF(track.x() + 3.5 + 7 * values[i], yc), 2.5, 2.5);
    }
    p.restore();
    // The chip rests where the settled window puts it.
    const QRectF settled_card(card.x(), card.y() - (1 - q) * 8, card.width(), card.height());
    const QRectF s(settled_card.right() - 34, settled_card.bottom() - 18, 28, 14);
    fly(p, s, tile, f, kFlightStart[2], [&](const QRectF& F) {
        p.setPen(QPen(parse_color(theme.demo_border_strong), 0.8));
        p.setBrush(parse_color(theme.demo_surface));
        p.drawRoundedRect(F, 2.5, 2.5);
        paint_icon(p, welcome_demo::fluent_icon(FluentIcon::Document),
                   QRectF(F.x() + 2, F.y() + 0.2 * F.height(), 0.6 * F.height(), 0.6 * F.height()));
    });
}

} // namespace

StorageScene::StorageScene(QWidget* parent) : LoopingDemo(LOOP_MS, parent) {}

void StorageScene::on_tick(int elapsed, int)
{
    const int phase = (elapsed / SCENE_MS) % 3;
    // Ticks come far more often than phases change, so the callback runs only on a change. The
    // initial last_phase matches no phase, which makes the first tick report.
    if (phase == last_phase)
        return;
    last_phase = phase;
    // Calling an empty std::function throws, so a scene with no listener has to skip the call.
    if (on_phase)
        on_phase(phase);
}

void StorageScene::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QSizeF logical = begin_frame(p);
    const double w = logical.width();
    const double h = logical.height();
    const WizardTheme theme = WizardTheme::current();
    const QRectF r = centred_scene_rect(w, h);
    draw_desktop(p, theme, r);
    const int t = elapsed_ms();
    const int phase = (t / SCENE_MS) % 3;
    const int f = t % SCENE_MS;
    p.save();
    // Each scene is fully faded out by 2950, which leaves 50 ms of bare desktop before the next
    // one begins.
    p.setOpacity(1 - progress(f, 2650, 2950));
    clip_to_scene(p, r);
    const QRectF tile(r.right() - 52, r.bottom() - 46, 40, 34);
    if (phase == 0)
        capture_scene(p, theme, r, tile, f);
    else if (phase == 1)
        clipboard_scene(p, theme, r, tile, f);
    else
        settings_scene(p, theme, r, tile, f);
    const int s = kFlightStart[phase];
    // The bounce begins at the moment of landing. In phase 0 it runs from 1950 to 2200, and the
    // half sine lifts the tile by 4 units at its peak, at 2075.
    const double g = progress(f, s + kFlightMs, s + kFlightMs + 250);
    const double bounce = g > 0 && g < 1 ? std::sin(std::numbers::pi * g) : 0.0;
    const double a = progress(f, 0, 250);
    if (a > 0) {
        p.setOpacity(p.opacity() * a);
        // Painted after the scene, so the arriving object disappears behind the tile.
        const QRectF lifted = tile.translated(0, -4 * bounce);
        draw_soft_shadow(p, theme, lifted, 8);
        p.setPen(QPen(parse_color(theme.demo_border), 0.8));
        p.setBrush(parse_color(theme.demo_surface));
        p.drawRoundedRect(lifted, 8, 8);
        paint_icon(p, welcome_demo::fluent_icon(FluentIcon::Folder), lifted.adjusted(10, 7, -10, -7));
    }
    p.restore();
}

} // namespace velqa::welcome_demo
