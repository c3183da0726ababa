#include "clipboard/history/setting_panel_controls.h"

#include "clipboard/history/setting_panel_look.h"
#include "ui/ui_scale_manager.h"

#include <QPainter>
#include <QPainterPath>

namespace velqa::clipboard {

ThemeChip::ThemeChip(const QString& theme_id, const QColor& first, const QColor& second, QWidget* parent)
    : QAbstractButton(parent), theme_id_(theme_id), first_(first), second_(second)
{
}

void ThemeChip::set_colors(const QColor& ring, const QColor& outline)
{
    ring_ = ring;
    outline_ = outline;
    update();
}

QSize ThemeChip::sizeHint() const
{
    return {ui_px(25), ui_px(25)};
}

void ThemeChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double d = ui_pxf(17);
    const QRectF square((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    QPainterPath circle;
    circle.addEllipse(square);
    painter.fillPath(circle, second_);
    // The upper-left half, above the diagonal from the bottom-left to the top-right corner.
    QPainterPath half;
    half.moveTo(square.bottomLeft());
    half.lineTo(square.topLeft());
    half.lineTo(square.topRight());
    half.closeSubpath();
    painter.fillPath(circle.intersected(half), first_);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(outline_, 1));
    painter.drawEllipse(square.adjusted(0.5, 0.5, -0.5, -0.5));
    const bool hovered = underMouse();
    if (isChecked() || hasFocus() || hovered) {
        const double w = ui_pxf(1.5);
        const double grow = ui_pxf(2) + w / 2.0;
        const bool faint = hovered && !isChecked() && !hasFocus();
        painter.setPen(QPen(faint ? with_alpha(ring_, 0.45) : ring_, w));
        painter.drawEllipse(square.adjusted(-grow, -grow, grow, grow));
    }
}

PanelSwitch::PanelSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
}

void PanelSwitch::set_colors(const QColor& on, const QColor& off)
{
    on_ = on;
    off_ = off;
    update();
}

QSize PanelSwitch::sizeHint() const
{
    return {ui_px(32), ui_px(16)};
}

void PanelSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double track_w = ui_pxf(32);
    const double track_h = ui_pxf(16);
    const double r = ui_pxf(8);
    const QRectF track((width() - track_w) / 2.0, (height() - track_h) / 2.0, track_w, track_h);
    const double cy = track.center().y();
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(on_);
        painter.drawRoundedRect(track, r, r);
        const double knob = ui_pxf(10);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(track.right() - r, cy), knob / 2.0, knob / 2.0);
    } else {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(off_, 1, Qt::SolidLine));
        painter.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), r - 0.5, r - 0.5);
        const double knob = ui_pxf(8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(off_);
        painter.drawEllipse(QPointF(track.left() + r, cy), knob / 2.0, knob / 2.0);
    }
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(on_, 1, Qt::DotLine));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    }
}

PanelActionButton::PanelActionButton(const QString& text, bool chevron, QWidget* parent)
    : QAbstractButton(parent), chevron_(chevron)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PanelActionButton::set_icon_provider(IconProvider provider)
{
    icon_provider_ = std::move(provider);
    update();
}

void PanelActionButton::set_colors(const QColor& text, const QColor& icon, const QColor& hover, const QColor& chevron)
{
    text_ = text;
    icon_ = icon;
    hover_ = hover;
    chevron_color_ = chevron;
    update();
}

QSize PanelActionButton::sizeHint() const
{
    int w = ui_px(16) + fontMetrics().horizontalAdvance(text()) + ui_px(8) + ui_px(8) + ui_px(10);
    if (chevron_)
        w += ui_px(10) + ui_px(12);
    return {w, ui_px(32)};
}

void PanelActionButton::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PanelActionButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PanelActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hovered_ || hasFocus() || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover_);
        const double radius = ui_pxf(4);
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    const int icon_size = ui_px(16);
    const int pad = ui_px(8);
    if (icon_provider_) {
        const QRect square(pad, (height() - icon_size) / 2, icon_size, icon_size);
        icon_provider_(icon_).paint(&painter, square, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
    }
    int right = width() - pad;
    if (chevron_)
        right -= ui_px(10) + ui_px(12);
    const int left = pad + icon_size + ui_px(10);
    painter.setPen(text_);
    painter.drawText(QRect(left, 0, std::max(0, right - left), height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (chevron_) {
        QPen pen(chevron_color_, ui_pxf(1.4));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const double s = ui_pxf(3.5);
        const double x = width() - ui_pxf(8) - ui_pxf(12) / 2.0 + s / 2.0;
        const double y = height() / 2.0;
        const QPointF points[] = {{x - s, y - s}, {x, y}, {x - s, y + s}};
        painter.drawPolyline(points, 3);
    }
}

} // namespace velqa::clipboard
