/*
 * Paints a pointer dragging an icon from a pop-up panel to a bar, all worked out from the loop
 * time d. frame_at turns d into the on/off states and the panel's openness, and paintEvent draws
 * the layers from back to front: background, bar, chevron, panel, placed icon, pointer. The
 * pointer's path uses its own time windows, which have to agree with the limits in frame_at, so a
 * change of timing belongs in both.
 */
#include "welcome/tray_demo.h"

#include "ui/color_text.h"
#include "ui/svg_icons.h"
#include "welcome/demo_kit.h"
#include "welcome/wizard_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velqa::welcome_demo {
namespace {

// Another program's tray icon: a coloured square with a white glyph.
void draw_other_icon(QPainter& p, int n, const QRectF& box)
{
    static const char* colors[] = {"#7E9CB8", "#8DB59B", "#B59A7E", "#A48DB5", "#7EAEB5", "#B58D9A", "#9AA3AD"};
    const double a = box.width();
    // Colour repeats every 7 and glyph every 3, so n = 20 gives the last colour with the square
    // glyph. A negative n would index outside the array.
    fill_rounded(p, box, 0.28 * a, QColor(colors[n % 7]));
    const QColor glyph(255, 255, 255, 190);
    const QPointF c = box.center();
    switch (n % 3) {
    case 0:
        p.setBrush(glyph);
        p.drawEllipse(c, 0.2 * a, 0.2 * a);
        break;
    case 1:
        fill_rounded(p, QRectF(c.x() - 0.25 * a, c.y() - 0.08 * a, 0.5 * a, 0.16 * a), 1, glyph);
        break;
    default:
        fill_rounded(p, QRectF(c.x() - 0.18 * a, c.y() - 0.18 * a, 0.36 * a, 0.36 * a), 1.5, glyph);
        break;
    }
}

} // namespace

// Depends on d alone, so any moment can be computed without a widget. The half-open ranges hand
// the icon from panel to pointer at 1800 and from pointer to slot at 2700, and it never shows in
// two places at once.
TrayFrame TrayDemo::frame_at(int d)
{
    TrayFrame f;
    f.button_highlighted = d >= 870 && d < 2700;
    f.chevron_down = d >= 950 && d < 2700;
    // The smaller of the closing and opening curves wins: at 1050 the opening curve gives 0.875
    // while closing is still 1; at 2850 opening is 1 and closing gives 0.5.
    f.panel_open = std::min(1 - progress(d, 2750, 2950), ease(QEasingCurve::OutCubic, progress(d, 950, 1150)));
    f.icon_in_panel = f.panel_open > 0 && d < 1800;
    f.icon_dragged = d >= 1800 && d < 2700;
    f.icon_in_slot = d >= 2700;
    return f;
}

TrayDemo::TrayDemo(QWidget* parent)
    : LoopingDemo(LOOP_MS, parent), tray_icon(load_svg_icon(resource_path(QStringLiteral("svg/托盘.svg"))))
{
}

void TrayDemo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QSizeF logical = begin_frame(p);
    const double w = logical.width();
    const double h = logical.height();
    const WizardTheme theme = WizardTheme::current();
    const int d = elapsed_ms();
    const TrayFrame frame = frame_at(d);
    const auto e = [d](int a, int b) { return ease(QEasingCurve::InOutCubic, progress(d, a, b)); };
    p.setOpacity(envelope(300, 500));

    const QRectF s(4, 4, w - 8, h - 8);
    p.setPen(QPen(parse_color(theme.demo_border), 1));
    p.setBrush(parse_color(theme.demo_panel));
    p.drawRoundedRect(s, 10, 10);
    p.save();
    clip_to_scene(p, s);

    const QRectF bar(s.x(), s.bottom() - 54, s.width(), 54);
    const double yb = bar.y() + 27;
    p.setPen(Qt::NoPen);
    p.setBrush(parse_color(theme.demo_surface));
    p.drawRect(bar);
    p.setPen(QPen(parse_color(theme.demo_border), 1));
    p.drawLine(bar.topLeft(), bar.topRight());
    const double right = s.right() - 12;
    fill_rounded(p, QRectF(right - 40, bar.y() + 18, 40, 5), 2.5, with_alpha(theme.demo_text, 170));
    fill_rounded(p, QRectF(right - 58, bar.y() + 31, 58, 4.5), 2.2, with_alpha(theme.demo_text, 110));

    // Left edge of the 38-wide cell that receives the icon. Its centre is x0 + 19, and the other
    // icons stand in cells to its left, one step of 38 each.
    const double x0 = s.right() - 94;
    for (int k = 1; k <= 3; ++k)
        draw_other_icon(p, 19 + k, QRectF(x0 + 8 - 38 * k, yb - 11, 22, 22));

    const double ins = ease(QEasingCurve::OutCubic, progress(d, 2400, 2700));
    // The chevron starts four cells left of the slot, at x0 - 152, and slides to x0 - 190 between
    // 2400 and 2700.
    const double xc = x0 - 38 * (4 + ins);
    if (frame.button_highlighted)
        fill_rounded(p, QRectF(xc + 2, yb - 16, 34, 32), 5, with_alpha(theme.demo_text, theme.dark ? 30 : 18));
    // Mirrors the chevron vertically: with 1 the middle point is the lowest, with -1 it is the
    // highest.
    const double dir = frame.chevron_down ? 1 : -1;
    p.setPen(QPen(parse_color(theme.demo_text), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF chevron[] = {{xc + 13.5, yb - 2.8 * dir}, {xc + 19, yb + 2.8 * dir}, {xc + 24.5, yb - 2.8 * dir}};
    p.drawPolyline(chevron, 3);

    // Centred on the chevron's starting cell, not on xc, so the panel stays put while the chevron
    // slides.
    const QPointF rest(std::min(s.right() - 8 - 176, x0 - 152 + 19 - 88), bar.y() - 12 - 136);
    const double open = frame.panel_open;
    if (open > 0) {
        p.save();
        p.setOpacity(p.opacity() * open);
        const QRectF panel(rest.x(), rest.y() + (1 - open) * 6, 176, 136);
        draw_soft_shadow(p, theme, panel, 10);
        p.setPen(QPen(parse_color(theme.demo_border), 0.8));
        p.setBrush(parse_color(theme.demo_surface));
        p.drawRoundedRect(panel, 10, 10);
        for (int i = 0; i < 12; ++i) {
            const QRectF place(panel.x() + 8 + 40 * (i % 4) + 9, panel.y() + 8 + 40 * (i / 4) + 9, 22, 22);
            // Place 5 is the second column of the second row. Its centre is 8 + 40 + 9 + 11 = 68
            // from the panel's left and top, the same 68 used for in_panel below; move one and the
            // drag no longer starts on the icon.
            if (i == 5) {
                if (frame.icon_in_panel)
                    paint_icon(p, tray_icon, place);
            } else {
                draw_other_icon(p, i, place);
            }
        }
        p.restore();
    }

    const QPointF slot(x0 + 19, yb);
    if (frame.icon_in_slot) {
        paint_icon(p, tray_icon, QRectF(x0 + 8, yb - 11, 22, 22));
        // Two ripples, 450 ms apart, run from 3050 to 3750 and from 3500 to 4200. Each grows from
        // radius 14 to 28 while its alpha falls from 200 to 0.
        for (const int o : {0, 450}) {
            const double g = progress(d, 3050 + o, 3750 + o);
            if (g > 0 && g < 1) {
                p.setPen(QPen(with_alpha(theme.accent, int((1 - g) * 200)), 2));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(slot, 14 + 14 * g, 14 + 14 * g);
            }
        }
    }

    const QPointF a0(s.x() + 0.45 * s.width(), s.y() + 0.35 * s.height());
    const QPointF button(xc + 1, yb - 14);
    const QPointF in_panel(rest.x() + 68, rest.y() + 68);
    QPointF pointer;
    // The pointer reaches the button at 870, just as the highlight appears, and waits there until
    // 1250 while the panel opens.
    if (d < 1250) {
        pointer = lerp(a0, button, e(300, 870));
    } else if (d < 1800) {
        pointer = lerp(button, in_panel, e(1250, 1720));
    } else if (frame.icon_dragged) {
        // The drag arrives at 2640, 60 ms before icon_in_slot takes over, and both icons share the
        // same centre, so the position does not jump.
        const QPointF g = lerp(in_panel, slot, e(1880, 2640));
        const QRectF dragged(g.x() - 13, g.y() - 13, 26, 26);
        draw_soft_shadow(p, theme, dragged, 6);
        paint_icon(p, tray_icon, dragged);
        pointer = g + QPointF(4, 4);
    } else {
        pointer = slot + QPointF(14, -24) * e(2800, 3300);
    }
    // Removes the clip but keeps the envelope's opacity, which was set before save(); the pointer
    // can cross the panel's edge and still fades with the rest.
    p.restore();
    draw_cursor(p, pointer);
}

} // namespace velqa::welcome_demo
