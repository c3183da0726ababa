#include "welcome/gesture_demo.h"

#include "ui/color_text.h"
#include "ui/ui_scale_manager.h"
#include "welcome/demo_kit.h"
#include "welcome/wizard_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace velqa::welcome_demo {
namespace {

void draw_mouse(QPainter& p, const WizardTheme& theme, const QRectF& m, bool pressed)
{
    p.setPen(QPen(parse_color(theme.demo_border_strong), 1.2));
    p.setBrush(parse_color(theme.demo_surface));
    p.drawRoundedRect(m, 10, 10);
    QPainterPath button(QPointF(m.x() + 10, m.y() + 1));
    button.lineTo(m.x() + 10, m.y() + 12.6);
    button.lineTo(m.x() + 1, m.y() + 12.6);
    button.arcTo(QRectF(m.x() + 1, m.y() + 1, 18, 18), 180, -90);
    button.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(pressed ? parse_color(theme.accent) : with_alpha(theme.demo_muted, 40));
    p.drawPath(button);
}

void draw_key_row(QPainter& p, const WizardTheme& theme, const QRectF& k, bool modifier, bool button)
{
    const double key_w = key_cap_width(QStringLiteral("Win"), 30) + 10;
    const double total = key_w + 22 + 20;
    double x = k.x() + (k.width() - total) / 2;
    draw_key_cap(p, theme, QRectF(x, k.y(), key_w, 30), QStringLiteral("Win"), modifier);
    x += key_w;
    p.setFont(demo_font(13, 400));
    p.setPen(parse_color(theme.demo_muted));
    p.drawText(QRectF(x, k.y(), 22, 30), Qt::AlignCenter, QStringLiteral("+"));
    x += 22;
    draw_mouse(p, theme, QRectF(x, k.y(), 20, 30), button);
}

} // namespace

GestureDemo::GestureDemo(QWidget* parent) : LoopingDemo(LOOP_MS, parent)
{
    setFixedHeight(dialog_px(300));
}

void GestureDemo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QSizeF logical = begin_frame(p);
    const double w = logical.width();
    const double h = logical.height();
    const WizardTheme theme = WizardTheme::current();
    const int t = elapsed_ms();
    p.setOpacity(envelope(300, 500));
    const double g = std::min(h - 48, 0.86 * (w - 8));
    const QRectF r(4, (h - g - 44) / 2, w - 8, g);
    draw_desktop(p, theme, r);
    const QRectF chart = chart_rect(r);
    const QPointF s0(chart.x() - 6, chart.y() - 6);
    const QPointF s1(chart.right() + 6, chart.bottom() + 6);
    const QPointF drag = lerp(s0, s1, ease(QEasingCurve::InOutCubic, progress(t, 750, 2050)));
    bool modifier = false;
    bool button = false;
    if (t < 750) {
        draw_cursor(p, s0);
        modifier = t >= 450;
    } else if (t < 2050) {
        QPen dashed(parse_color(theme.accent), 1.4, Qt::DashLine);
        p.setPen(dashed);
        p.setBrush(with_alpha(theme.accent, 28));
        p.drawRect(QRectF(s0, drag).normalized());
        draw_cursor(p, drag);
        modifier = button = true;
    } else {
        const double m = ease(QEasingCurve::OutBack, progress(t, 2050, 2400));
        const QRectF card(s0.x() - 10 * m, s0.y() - 12 * m, s1.x() - s0.x(), s1.y() - s0.y());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, theme.dark ? 26 : 14));
        for (int n = 4; n >= 1; --n)
            p.drawRoundedRect(card.adjusted(-n, -n + 2, n, n + 2), n + 4, n + 4);
        p.setBrush(parse_color(theme.demo_surface));
        p.setPen(QPen(with_alpha(theme.accent, int(150 + 70 * (1 - m))), 1.4));
        p.drawRoundedRect(card, 4, 4);
        draw_bar_chart(p, theme, card.adjusted(6, 6, -6, -6));
        const double v = ease(QEasingCurve::OutCubic, progress(t, 2400, 3000));
        draw_cursor(p, s1 + QPointF(18 * v, 10 * v));
    }
    draw_key_row(p, theme, QRectF(r.x(), r.bottom() + 14, r.width(), 30), modifier, button);
}

} // namespace velqa::welcome_demo
