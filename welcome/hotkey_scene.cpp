#include "welcome/hotkey_scene.h"

#include "ui/color_text.h"
#include "ui/ui_scale_manager.h"
#include "welcome/demo_kit.h"
#include "welcome/wizard_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace velqa::welcome_demo {
namespace {

void draw_pin_scene(QPainter& p, const WizardTheme& theme, const QRectF& r, int t)
{
    const double b = ease(QEasingCurve::OutBack, progress(t, 300, 680));
    if (b <= 0)
        return;
    const QRectF card = capture_target_rect(r).translated(-14 * b, -16 * b);
    p.save();
    p.setOpacity(p.opacity() * std::min(b, 1.0));
    draw_soft_shadow(p, theme, card, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(parse_color(theme.demo_surface));
    p.drawRect(card);
    draw_bar_chart(p, theme, card.adjusted(6, 6, -6, -6));
    p.setPen(QPen(capture_color(), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRect(card);
    p.restore();
}

void draw_clipboard_scene(QPainter& p, const WizardTheme& theme, const QRectF& r, int t)
{
    const double g = ease(QEasingCurve::OutCubic, progress(t, 300, 600));
    if (g <= 0)
        return;
    p.save();
    p.setOpacity(p.opacity() * g);
    draw_clipboard_window(p, theme, side_panel_rect(r).translated(0, (1 - g) * 8), 1.0);
    p.restore();
}

void draw_translation_scene(QPainter& p, const WizardTheme& theme, const QRectF& r, int t)
{
    const QRectF w = window_rect(r);
    const double d = progress(t, 300, 450);
    if (d > 0) {
        QColor mark = capture_color();
        mark.setAlpha(int(70 * d));
        fill_rounded(p,
                     QRectF(w.x() + 0.08 * w.width() - 3, w.y() + 0.2 * w.height() - 3, 0.62 * w.width() + 6,
                            0.1 * w.height() + 12),
                     2, mark);
    }
    const double f = ease(QEasingCurve::OutCubic, progress(t, 500, 780));
    if (f <= 0)
        return;
    const double width = 0.8 * r.width();
    const double height = 0.56 * r.height();
    const QRectF card(r.x() + (r.width() - width) / 2, r.y() + r.height() - 0.08 * r.height() - height + (1 - f) * 8,
                      width, height);
    p.save();
    p.setOpacity(p.opacity() * f);
    draw_soft_shadow(p, theme, card, 6);
    p.setPen(QPen(parse_color(theme.demo_border), 0.8));
    p.setBrush(parse_color(theme.demo_surface));
    p.drawRoundedRect(card, 6, 6);
    const QColor blue("#3B82F6");
    fill_rounded(p, QRectF(card.x() + 6, card.y() + 5, 8, 8), 2, blue);
    fill_rounded(p, QRectF(card.x() + 17, card.y() + 8, 18, 2.5), 1.2, with_alpha(theme.demo_muted, 110));
    for (int k = 1; k <= 3; ++k)
        fill_rounded(p, QRectF(card.right() - 10 * k, card.y() + 8, 5, 2), 1, with_alpha(theme.demo_muted, 110));
    const double pill = 0.24 * card.width();
    const double middle = card.x() + card.width() / 2;
    for (const double x : {middle - 9 - pill, middle + 9}) {
        const QRectF box(x, card.y() + 18, pill, 11);
        fill_rounded(p, box, 5.5, parse_color(theme.demo_panel));
        fill_rounded(p, QRectF(x + 6, box.center().y() - 1.2, 10, 2.4), 1.2, with_alpha(theme.demo_text, 110));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(with_alpha(theme.accent, theme.dark ? 70 : 40));
    p.drawEllipse(QPointF(middle, card.y() + 23.5), 6, 6);
    paint_icon(p, svg_icon(QStringLiteral("swap")), QRectF(middle - 3.5, card.y() + 20, 7, 7));
    const double pane = (card.width() - 18) / 2;
    const double pane_y = card.y() + 35;
    const double pane_h = card.height() - 55;
    const QRectF source(card.x() + 6, pane_y, pane, pane_h);
    const QRectF target(card.x() + 12 + pane, pane_y, pane, pane_h);
    fill_rounded(p, source, 4, parse_color(theme.demo_panel));
    fill_rounded(p, target, 4, parse_color(theme.demo_panel));
    const QColor text = with_alpha(theme.demo_text, 120);
    fill_rounded(p, QRectF(source.x() + 5, pane_y + 6, 0.75 * pane, 2.6), 1.3, text);
    fill_rounded(p, QRectF(source.x() + 5, pane_y + 12, 0.5 * pane, 2.6), 1.3, text);
    const double h = progress(t, 820, 1400);
    if (h > 0)
        fill_rounded(p, QRectF(target.x() + 5, pane_y + 6, std::min(1.6 * h, 1.0) * 0.7 * pane, 2.6), 1.3, text);
    if (h > 0.6)
        fill_rounded(p, QRectF(target.x() + 5, pane_y + 12, (h - 0.6) * pane, 2.6), 1.3, text);
    for (const QRectF& box : {source, target})
        paint_icon(p, svg_icon(QStringLiteral("copy")), QRectF(box.x() + 4, box.bottom() - 9, 6, 6));
    const QRectF button(card.right() - 34, card.bottom() - 15, 28, 10);
    fill_rounded(p, button, 5, blue);
    fill_rounded(p, QRectF(button.center().x() - 7, button.center().y() - 1, 14, 2), 1, QColor(255, 255, 255, 220));
    p.restore();
}

void draw_annotation_scene(QPainter& p, const WizardTheme& theme, const QRectF& r, int t)
{
    const double e = ease(QEasingCurve::OutCubic, progress(t, 300, 600));
    if (e <= 0)
        return;
    const QSizeF size = toolbar_size(annotation_toolbar_labels());
    const QRectF bar(r.x() + (r.width() - size.width()) / 2, r.bottom() - 8 - size.height() + (1 - e) * 8, size.width(),
                     size.height());
    const QRectF tall = bar_rect(chart_rect(r), 3);
    const QPointF c(tall.x() + tall.width() / 2, tall.y() - 6 + 0.275 * tall.height());
    const double rx = 1.3 * tall.width();
    const double ry = 0.275 * tall.height();
    const auto point = [&](double degrees) {
        const double a = degrees * std::numbers::pi / 180;
        return QPointF(c.x() + rx * std::cos(a), c.y() + ry * std::sin(a));
    };
    p.setPen(QPen(QColor("#FF0000"), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const double s = ease(QEasingCurve::InOutSine, progress(t, 650, 1350));
    QPointF pen_end = point(-35);
    if (s > 0) {
        const int n = std::max(2, int(64 * s));
        QPainterPath path(point(-35));
        for (int i = 1; i <= n; ++i)
            path.lineTo(point(-35 - i * 385.0 * s / n));
        p.drawPath(path);
        pen_end = point(-35 - 385 * s);
    }
    const QPointF a0(r.x() + 0.86 * r.width(), r.y() + 0.24 * r.height());
    const QPointF a1 = point(-58.1) + QPointF(4, -2);
    const double q = ease(QEasingCurve::OutCubic, progress(t, 1450, 1750));
    if (q > 0) {
        const QPointF end = lerp(a0, a1, q);
        p.drawLine(a0, end);
        pen_end = end;
        if (q >= 1) {
            const QPointF d = a1 - a0;
            const double len = std::hypot(d.x(), d.y());
            const QPointF u = d / len;
            const QPointF v(-u.y(), u.x());
            p.drawLine(a1, a1 - 9 * u + 5 * v);
            p.drawLine(a1, a1 - 9 * u - 5 * v);
        }
    }
    p.save();
    p.setOpacity(p.opacity() * e);
    draw_mini_toolbar(p, theme, bar, annotation_toolbar_labels(), 0);
    p.restore();
    if (t >= 550)
        draw_cursor(p, t < 650 ? lerp(a0, point(-35), ease(QEasingCurve::InOutCubic, progress(t, 550, 650))) : pen_end);
}

} // namespace

HotkeyScene::HotkeyScene(QWidget* parent) : LoopingDemo(TURN_MS, parent)
{
    setMinimumHeight(dialog_px(260));
}

int HotkeyScene::current_index() const
{
    if (forced_index >= 0)
        return forced_index;
    if (!sequence.isEmpty())
        return sequence[(elapsed_ms() / TURN_MS) % sequence.size()];
    return -1;
}

void HotkeyScene::on_tick(int, int)
{
    const int index = current_index();
    if (index == shown_index)
        return;
    shown_index = index;
    if (on_function_changed)
        on_function_changed(index);
}

void HotkeyScene::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QSizeF logical = begin_frame(p);
    const double w = logical.width();
    const double h = logical.height();
    const WizardTheme theme = WizardTheme::current();
    const QRectF r = centred_scene_rect(w, h);
    draw_desktop(p, theme, r);
    const int index = current_index();
    if (index < 0 || index >= 5)
        return;
    const int t = elapsed_ms() % TURN_MS;
    p.setOpacity(1 - progress(t, 2250, 2550));
    clip_to_scene(p, r);
    switch (index) {
    case 0:
        draw_region_capture(p, theme, r, t - 300, -1);
        break;
    case 1:
        draw_pin_scene(p, theme, r, t);
        break;
    case 2:
        draw_clipboard_scene(p, theme, r, t);
        break;
    case 3:
        draw_translation_scene(p, theme, r, t);
        break;
    default:
        draw_annotation_scene(p, theme, r, t);
        break;
    }
}

} // namespace velqa::welcome_demo
