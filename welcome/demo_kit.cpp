/*
 * Paints the miniature desktop, capture, key cap and clipboard scenes of the demonstrations. The
 * rectangle functions start from one scene rectangle and build on each other, from window to chart
 * to capture target to toolbar, so separate drawing functions agree on positions without sharing
 * state. Time and progress come in as arguments; what persists between frames is the label lists
 * and the icon caches. Pen and brush are left as the helpers set them, so code that paints after a
 * call must set its own.
 */
#include "welcome/demo_kit.h"

#include "ui/color_text.h"
#include "ui/kit/buttons.h"
#include "ui/svg_icons.h"
#include "welcome/looping_demo.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace velqa::welcome_demo {
namespace {

// Every single space separates, so a label cannot contain one, and two in a row would give an
// empty label.
QStringList split_labels(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char(' '));
}

// Icons made while demo_text had the value in tinted_under; they are valid only together with it.
struct ThemedIcons {
    QString tinted_under;
    QHash<QString, QIcon> icons;
};

// One cache for the whole process, without a lock, so its users must stay on one thread.
ThemedIcons& themed_icons()
{
    static ThemedIcons cache;
    return cache;
}

QIcon themed_icon(const QString& key, const IconArg& source)
{
    ThemedIcons& cache = themed_icons();
    const QString text = WizardTheme::current().demo_text;
    // A different text colour drops the whole cache, and the icons are then made again one by one
    // as they are asked for.
    if (cache.tinted_under != text) {
        cache.icons.clear();
        cache.tinted_under = text;
    }
    auto it = cache.icons.find(key);
    if (it == cache.icons.end())
        it = cache.icons.insert(key, button_icon(source));
    return *it;
}

} // namespace

void fill_rounded(QPainter& p, const QRectF& rect, double radius, const QColor& color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(rect, radius, radius);
}

// Leaves 4 at each side and limits the height to 0.95 of the width. For 308 by 400 the width is
// 300 and the height min(392, 285) = 285, which puts the top at 57.5.
QRectF centred_scene_rect(double w, double h)
{
    const double d = std::min(h - 8, 0.95 * (w - 8));
    return {4, (h - d) / 2, w - 8, d};
}

// The radius matches the outline in draw_desktop. setClipPath replaces an earlier clip, so the
// caller saves and restores the painter around it.
void clip_to_scene(QPainter& p, const QRectF& scene)
{
    QPainterPath clip;
    clip.addRoundedRect(scene, 10, 10);
    p.setClipPath(clip);
}

const QStringList& capture_toolbar_labels()
{
    // The labels are also the file names toolbar_icon loads, and their order gives the meaning of
    // a highlighted index. The space that ends the first literal keeps its last label apart from
    // the next when the two are joined.
    static const QStringList labels =
        split_labels("长截图 下载 翻译 gif 画笔 荧光笔 马赛克 箭头 序号 方框 圆框 文字 橡皮 "
                     "撤回 复原 结束截图 钉图 确定");
    return labels;
}

const QStringList& annotation_toolbar_labels()
{
    static const QStringList labels = split_labels("画笔 荧光笔 箭头 序号 方框 圆框 文字 橡皮 撤回 复原") +
                                      split_labels("穿透 白板 光标高亮 清空 隐藏标注 结束截图");
    return labels;
}

// Leaves 7% of the scene free on both sides, 10% above and 8% below.
QRectF window_rect(const QRectF& r)
{
    return {r.x() + 0.07 * r.width(), r.y() + 0.10 * r.height(), 0.86 * r.width(), 0.82 * r.height()};
}

// The 36% of the window left over on the right holds the short text lines of draw_desktop.
QRectF chart_rect(const QRectF& r)
{
    const QRectF w = window_rect(r);
    return {w.x() + 0.08 * w.width(), w.y() + 0.42 * w.height(), 0.56 * w.width(), 0.48 * w.height()};
}

QRectF capture_target_rect(const QRectF& r)
{
    return chart_rect(r).adjusted(-6, -6, 6, 6);
}

// Five bars and six gaps fill the width. In a chart 100 wide a gap is 6 and a bar 12.8, so bar 1
// starts at 24.8 and bar 4 ends at 94. The index is clamped for the height only, not for the
// position.
QRectF bar_rect(const QRectF& g, int index)
{
    static constexpr std::array<double, 5> k = {0.45, 0.70, 0.55, 0.85, 0.62};
    const double gap = 0.06 * g.width();
    const double bar = (g.width() - 6 * gap) / 5;
    const double height = (g.height() - 10) * k[std::clamp(index, 0, 4)];
    const double bottom = g.y() + g.height() - 5;
    return {g.x() + gap + index * (bar + gap), bottom - height, bar, height};
}

QRectF side_panel_rect(const QRectF& r)
{
    const double w = 0.40 * r.width();
    const double h = 0.66 * r.height();
    return {r.x() + r.width() - 0.06 * r.width() - w, r.y() + (r.height() - h) / 2, w, h};
}

// Must match the layout in draw_mini_toolbar: 10 before the first button, 15 for each and 3 after
// the last. The 18 capture labels give a width of 283.
QSizeF toolbar_size(const QStringList& labels)
{
    return {13.0 + 15.0 * labels.size(), 21.0};
}

QRectF toolbar_rect(const QRectF& r)
{
    const QSizeF size = toolbar_size(capture_toolbar_labels());
    const QRectF target = capture_target_rect(r);
    double left = target.x() + target.width() - size.width();
    double top = target.y() + target.height() + 8;
    // The toolbar lines up with the target's right edge, then is pushed back into the scene. The
    // left limit comes last and wins when both cannot hold: in a scene 300 wide at x = 0 the
    // aligned left edge is -90.88, and the result is 4.
    left = std::min(left, r.x() + r.width() - 4 - size.width());
    left = std::max(left, r.x() + 4);
    top = std::min(top, r.y() + r.height() - 4 - 21);
    return {QPointF(left, top), size};
}

QFont demo_font(int pixel_size, int weight)
{
    QFont font;
    // setPixelSize requires a size above zero, which a rounded size of a very small key cap might
    // not be.
    font.setPixelSize(std::max(1, pixel_size));
    font.setWeight(QFont::Weight(weight));
    return font;
}

QColor with_alpha(const QString& color, int alpha)
{
    return with_alpha(parse_color(color), alpha);
}

QColor with_alpha(QColor color, int alpha)
{
    color.setAlpha(std::clamp(alpha, 0, 255));
    return color;
}

QIcon svg_icon(const QString& name)
{
    return themed_icon(name, svg_path(name + QStringLiteral(".svg")));
}

QIcon fluent_icon(FluentIcon icon)
{
    // The prefix keeps these keys apart from the plain svg names in the same cache.
    return themed_icon(QStringLiteral("fluent:%1").arg(int(icon)), icon);
}

QIcon toolbar_icon(const QString& label)
{
    // Unlike themed_icon, this cache is not emptied when the theme changes; the toolbar face
    // behind these icons has fixed colours too.
    static QHash<QString, QIcon> icons;
    auto it = icons.find(label);
    if (it == icons.end())
        it = icons.insert(label, load_svg_icon(svg_path(label + QStringLiteral(".svg"))));
    return *it;
}

QColor capture_color()
{
    return velqa::theme_color();
}

void paint_icon(QPainter& p, const QIcon& icon, const QRectF& rect)
{
    // QIcon paints into whole coordinates, so an icon may shift slightly against the fractional
    // shapes around it.
    if (!icon.isNull())
        icon.paint(&p, rect.toRect());
}

void draw_soft_shadow(QPainter& p, const WizardTheme& theme, const QRectF& rect, double radius)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, theme.dark ? 26 : 11));
    // Four translucent layers overlap, so the shadow is darkest near the panel and fades outwards.
    // The offset of 2 moves it down: the largest layer reaches 2 above the panel and 6 below.
    for (int n = 4; n >= 1; --n)
        p.drawRoundedRect(QRectF(rect.x() - n, rect.y() + 2 - n, rect.width() + 2 * n, rect.height() + 2 * n),
                          radius + n, radius + n);
}

void draw_desktop(QPainter& p, const WizardTheme& theme, const QRectF& r)
{
    p.setPen(QPen(parse_color(theme.demo_border), 1));
    p.setBrush(parse_color(theme.demo_panel));
    p.drawRoundedRect(r, 10, 10);
    const QRectF w = window_rect(r);
    p.setBrush(parse_color(theme.demo_surface));
    p.drawRoundedRect(w, 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(parse_color(theme.demo_border));
    for (int k = 0; k < 3; ++k)
        p.drawEllipse(QPointF(w.x() + 10 + 8 * k, w.y() + 9), 2.4, 2.4);
    const QColor bar = with_alpha(theme.demo_muted, 70);
    const double x = w.x() + 0.08 * w.width();
    fill_rounded(p, QRectF(x, w.y() + 0.2 * w.height(), 0.62 * w.width(), 6), 3, bar);
    fill_rounded(p, QRectF(x, w.y() + 0.3 * w.height(), 0.44 * w.width(), 6), 3, bar);
    // The same rectangle underlies capture_target_rect, so the selection in draw_region_capture
    // encloses this chart.
    const QRectF g = chart_rect(r);
    draw_bar_chart(p, theme, g);
    const QColor line = with_alpha(theme.demo_muted, 50);
    // The lines fill the space between chart and window edge, with 10 free on either side.
    for (int k = 0; k < 4; ++k)
        fill_rounded(
            p, QRectF(g.x() + g.width() + 10, g.y() + 4 + 13 * k, w.x() + w.width() - (g.x() + g.width()) - 20, 6), 3,
            line);
}

void draw_bar_chart(QPainter& p, const WizardTheme& theme, const QRectF& g)
{
    // One colour for each of the five bars, the same in every theme; only the chart's backdrop
    // follows the accent.
    static const char* colors[] = {"#6F8FAB", "#6FA18F", "#8A7FA7", "#B18468", "#6F8FAB"};
    fill_rounded(p, g, 4, with_alpha(theme.accent, 22));
    for (int i = 0; i < 5; ++i)
        fill_rounded(p, bar_rect(g, i), 2, QColor(colors[i]));
}

// A timeline driven by t: the scene dims and the pointer arrives until 200, the selection is
// dragged until 800, handles appear at 800, and label and toolbar fade in from 850 to 1100. A
// negative t draws nothing, and a negative highlighted leaves the pointer at the selection's
// corner.
void draw_region_capture(QPainter& p, const WizardTheme& theme, const QRectF& r, int t, int highlighted)
{
    if (t < 0)
        return;
    const QRectF s = capture_target_rect(r);
    const QColor color = capture_color();
    const double sel = ease(QEasingCurve::InOutCubic, std::clamp((t - 200) / 600.0, 0.0, 1.0));
    const QRectF a(s.x(), s.y(), sel * s.width(), sel * s.height());
    QPainterPath mask;
    // With the odd-even rule the selection lies inside two rectangles and becomes a hole, so it
    // stays bright while the rest is dimmed.
    mask.setFillRule(Qt::OddEvenFill);
    mask.addRect(r);
    if (t >= 200)
        mask.addRect(a);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, int(110 * std::clamp(t / 200.0, 0.0, 1.0))));
    p.drawPath(mask);
    QPointF pointer;
    if (t < 200) {
        const QPointF start(r.x() + 0.82 * r.width(), r.y() + 0.32 * r.height());
        // The pointer arrives at 170 and waits. The selection opens at 200 from the same corner
        // with no size, so the pointer does not jump.
        pointer = lerp(start, s.topLeft(), ease(QEasingCurve::InOutCubic, std::clamp(t / 170.0, 0.0, 1.0)));
    } else {
        p.setPen(QPen(color, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(a);
        pointer = a.bottomRight();
    }
    if (t >= 800) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        const QPointF handles[] = {a.topLeft(),
                                   a.topRight(),
                                   a.bottomLeft(),
                                   a.bottomRight(),
                                   {a.center().x(), a.top()},
                                   {a.center().x(), a.bottom()},
                                   {a.left(), a.center().y()},
                                   {a.right(), a.center().y()}};
        for (const QPointF& h : handles)
            p.drawEllipse(h, 2.8, 2.8);
        const double q = ease(QEasingCurve::OutCubic, std::clamp((t - 850) / 250.0, 0.0, 1.0));
        p.save();
        // Multiplying keeps a fade the caller has already set on the painter. Between 800 and 850
        // q is 0, so nothing shows yet.
        p.setOpacity(p.opacity() * q);
        draw_size_label(p, s);
        // Slides up by 6 into its final place as q goes from 0 to 1.
        const QRectF bar = toolbar_rect(r).translated(0, (1 - q) * 6);
        draw_mini_toolbar(p, theme, bar, capture_toolbar_labels(), highlighted);
        p.restore();
        if (highlighted >= 0) {
            const QRectF bar_now = toolbar_rect(r).translated(0, (1 - q) * 6);
            // Repeats the button spacing of draw_mini_toolbar to hit the middle of a button: index
            // 2 is 10 + 30 + 7.5 = 47.5 from the bar's left edge. Change both together.
            pointer = QPointF(bar_now.x() + 10 + 15 * highlighted + 7.5, bar_now.center().y());
        }
    }
    draw_cursor(p, pointer);
}

void draw_size_label(QPainter& p, const QRectF& a)
{
    // Figures are shown at four times the scene's own, so a selection 156.48 wide reads 626 px.
    const QString position = QStringLiteral("%1,%2").arg(std::lround(4 * a.x())).arg(std::lround(4 * a.y()));
    const QString size = QStringLiteral("%1 × %2 px").arg(std::lround(4 * a.width())).arg(std::lround(4 * a.height()));
    const QFont font = demo_font(8, 600);
    const QFontMetricsF metrics(font);
    const double first = metrics.horizontalAdvance(position);
    const double second = metrics.horizontalAdvance(size);
    // The 18 is the padding: 6 before the position, 5 between the texts and 7 after the size.
    const QRectF box(a.x() + a.width() + 4, a.y() - 2, first + second + 18, 14);
    fill_rounded(p, box, 5, QColor(30, 34, 40, 225));
    p.setFont(font);
    p.setPen(capture_color());
    p.drawText(QRectF(box.x() + 6, box.y(), first + 2, box.height()), Qt::AlignLeft | Qt::AlignVCenter, position);
    p.setPen(QColor("#FFFFFF"));
    p.drawText(QRectF(box.x() + first + 11, box.y(), second + 2, box.height()), Qt::AlignLeft | Qt::AlignVCenter, size);
}

void draw_mini_toolbar(QPainter& p, const WizardTheme& theme, const QRectF& t, const QStringList& labels,
                       int highlighted)
{
    const double radius = t.height() / 2;
    draw_soft_shadow(p, theme, t, radius);
    QLinearGradient face(t.topLeft(), t.bottomLeft());
    face.setColorAt(0, QColor("#fcfdff"));
    face.setColorAt(1, QColor("#eef2f8"));
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawRoundedRect(t, radius, radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 190), 0.8));
    p.drawRoundedRect(t.adjusted(1.2, 1.2, -1.2, -1.2), radius - 1.2, radius - 1.2);
    p.setPen(QPen(QColor(15, 23, 42, 30), 0.8));
    p.drawRoundedRect(t.adjusted(0.4, 0.4, -0.4, -0.4), radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(95, 99, 104));
    // The grip of six dots sits in the 10 left free before the first button.
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 3; ++r)
            p.drawEllipse(QPointF(t.x() + 5 + 2.6 * c, t.y() + t.height() / 2 - 2.6 + 2.6 * r), 0.75, 0.75);
    QColor tint = capture_color();
    tint.setAlphaF(0.3);
    double x = t.x() + 10;
    // Each button has a cell of 15, with the highlight inset by 0.5 and the icon by 3. An index of
    // -1 matches no button.
    for (int i = 0; i < labels.size(); ++i, x += 15) {
        if (i == highlighted)
            fill_rounded(p, QRectF(x + 0.5, t.y() + 3.5, 14, 14), 4, tint);
        paint_icon(p, toolbar_icon(labels[i]), QRectF(x + 3, t.y() + 6, 9, 9));
    }
}

void draw_cursor(QPainter& p, const QPointF& tip)
{
    // The first point is the origin, so tip is exactly where the cursor points. The shape has a
    // fixed size and does not scale with the scene.
    static const QPointF shape[] = {{0, 0}, {0, 15}, {4, 11.5}, {7, 17.5}, {9.5, 16.3}, {6.6, 10.5}, {11, 10.5}};
    QPainterPath path(tip + shape[0]);
    for (const QPointF& point : shape)
        path.lineTo(tip + point);
    path.closeSubpath();
    p.setPen(QPen(QColor("#FFFFFF"), 1.2));
    p.setBrush(QColor("#1B1F24"));
    p.drawPath(path);
}

void draw_key_cap(QPainter& p, const WizardTheme& theme, const QRectF& k, const QString& text, bool pressed)
{
    const double r = std::min(0.2 * k.height(), 6.0);
    QRectF face;
    // The face is 2 lower than the cap in both states. Released, it sits at the top and the darker
    // shape shows as an edge below; pressed, it moves down by 2 and the text goes with it.
    if (pressed) {
        face = QRectF(k.x(), k.y() + 2, k.width(), k.height() - 2);
        p.setPen(QPen(parse_color(theme.accent), 1));
        p.setBrush(parse_color(theme.accent));
    } else {
        fill_rounded(p, k, r, parse_color(theme.demo_border_strong));
        face = QRectF(k.x(), k.y(), k.width(), k.height() - 2);
        p.setPen(QPen(parse_color(theme.demo_border_strong), 1));
        p.setBrush(parse_color(theme.demo_surface));
    }
    p.drawRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    p.setFont(demo_font(int(std::lround(0.42 * k.height())), 600));
    p.setPen(pressed ? QColor("#FFFFFF") : parse_color(theme.demo_text));
    p.drawText(face, Qt::AlignCenter, text);
}

// Uses the same font size as draw_key_cap, so the text fits. At height 30 the font is 13 and the
// padding 18.6: text 40 wide gives 58.6, while a narrow letter gives a square cap of 30.
double key_cap_width(const QString& text, double height)
{
    const QFontMetricsF metrics(demo_font(int(std::lround(0.42 * height)), 600));
    return std::max(height, metrics.horizontalAdvance(text) + 0.62 * height);
}

// Shows a new entry entering the list: progress goes from 0, with the entry hidden above the list,
// to 1, with it in first place.
void draw_clipboard_window(QPainter& p, const WizardTheme& theme, const QRectF& panel, double progress)
{
    static const char* kinds[] = {"clipboard_image", "clipboard_file",  "clipboard_text", "clipboard_link",
                                  "clipboard_text",  "clipboard_image", "clipboard_text"};
    draw_soft_shadow(p, theme, panel, 6);
    p.setPen(QPen(parse_color(theme.demo_border), 0.8));
    p.setBrush(parse_color(theme.demo_surface));
    p.drawRoundedRect(panel, 6, 6);
    const double right = panel.x() + panel.width();
    p.setPen(QPen(parse_color(theme.demo_divider), 0.8));
    p.drawLine(QPointF(right - 16, panel.y() + 2), QPointF(right - 16, panel.y() + panel.height() - 2));
    paint_icon(p, welcome_demo::fluent_icon(FluentIcon::Close), QRectF(right - 11.5, panel.y() + 5, 7, 7));
    fill_rounded(p, QRectF(right - 3, panel.y() + 19, 2, 9), 1, parse_color(theme.accent));
    fill_rounded(p, QRectF(right - 11.5, panel.y() + 19.5, 7, 8), 1.5, QColor("#D9822B"));
    p.setPen(QPen(parse_color(theme.demo_muted), 1));
    const QPointF plus(right - 8, panel.y() + 39);
    p.drawLine(plus - QPointF(2.5, 0), plus + QPointF(2.5, 0));
    p.drawLine(plus - QPointF(0, 2.5), plus + QPointF(0, 2.5));

    // Leaves room for the icon strip on the right and the search row at the bottom.
    const QRectF list(panel.x() + 4, panel.y() + 4, panel.width() - 24, panel.height() - 26);
    p.save();
    // Intersecting keeps a clip the caller has set, such as the rounded scene, and hides the row
    // that is still above the list.
    p.setClipRect(list, Qt::IntersectClip);
    p.setFont(demo_font(6, 400));
    for (int i = 0; i < 7; ++i) {
        // Rows are 18 apart and start one row too high. At progress 0 row 1 stands in first place,
        // and at 1 row 0 has pushed it down.
        const QRectF row(list.x(), list.y() + 18 * i - (1 - progress) * 18, list.width(), 15);
        p.save();
        if (i == 0)
            p.setOpacity(p.opacity() * progress);
        // The new row keeps its accent tint until progress reaches 1, then looks like the others.
        fill_rounded(p, row, 3, i == 0 && progress < 1 ? with_alpha(theme.accent, 40) : parse_color(theme.demo_panel));
        p.setPen(parse_color(theme.demo_muted));
        p.drawText(QRectF(list.x() + 2, row.y(), 6, row.height()), Qt::AlignCenter, QString::number(i + 1));
        paint_icon(p, svg_icon(QString::fromLatin1(kinds[i])), QRectF(row.x() + 9, row.center().y() - 3.5, 7, 7));
        const double width = (row.width() - 38) * (i % 2 == 0 ? 0.8 : 0.55);
        fill_rounded(p, QRectF(row.x() + 19, row.center().y() - 1.5, width, 3), 1.5, with_alpha(theme.demo_text, 110));
        fill_rounded(p, QRectF(row.x() + row.width() - 13, row.center().y() - 1.25, 10, 2.5), 1.2,
                     with_alpha(theme.demo_muted, 120));
        p.restore();
    }
    // Drops the list's clip, which would otherwise cut off the search row below.
    p.restore();
    // The 46 taken off the width leaves space for the two icons after the box; the second ends 5
    // before the divider.
    const QRectF box(panel.x() + 4, panel.y() + panel.height() - 18, panel.width() - 46, 13);
    fill_rounded(p, box, 4, parse_color(theme.demo_panel));
    paint_icon(p, welcome_demo::fluent_icon(FluentIcon::Search), QRectF(box.x() + 3, box.center().y() - 3, 6, 6));
    paint_icon(p, welcome_demo::fluent_icon(FluentIcon::Filter),
               QRectF(box.x() + box.width() + 4, box.center().y() - 3.5, 7, 7));
    paint_icon(p, welcome_demo::fluent_icon(FluentIcon::Setting),
               QRectF(box.x() + box.width() + 14, box.center().y() - 3.5, 7, 7));
}

} // namespace velqa::welcome_demo
