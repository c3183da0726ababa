#include "ui/kit/fluent_title_bar.h"

#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/plain_label.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace velqa {

FluentCaptionButton::FluentCaptionButton(int glyph, QWidget* parent) : TitleBarButton(parent), glyph(glyph) {}

void FluentCaptionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto [foreground, background] = state_colors();
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRect(0, 0, width(), height());

    const double s = width() / 46.0;
    const double size = 10 * s;
    const double half = size * 0.5;
    const double x0 = width() * 0.5 - half;
    const double cy = height() * 0.5;
    painter.setPen(QPen(foreground, std::max(s, 1.0), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    const double top = cy - half;
    switch (glyph) {
    case Minimize:
        painter.drawLine(QPointF(x0, cy + 2 * s), QPointF(x0 + size, cy + 2 * s));
        break;
    case Close:
        painter.drawLine(QPointF(x0, top), QPointF(x0 + size, top + size));
        painter.drawLine(QPointF(x0 + size, top), QPointF(x0, top + size));
        break;
    default:
        if (!window_maximized) {
            painter.drawRect(QRectF(x0, top, size, size));
        } else {
            painter.drawRect(QRectF(x0, top + 2 * s, size - 2 * s, size - 2 * s));
            painter.drawRect(QRectF(x0 + 2 * s, top, size - 2 * s, size - 2 * s));
        }
    }
}

FluentTitleBar::FluentTitleBar(QWidget* window) : TitleBar(window)
{
    setObjectName(QStringLiteral("fluentTitleBar"));
    for (TitleBarButton* old : {minimize_button, maximize_button, close_button}) {
        layout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    minimize_button = new FluentCaptionButton(FluentCaptionButton::Minimize, this);
    maximize_button = new FluentCaptionButton(FluentCaptionButton::Maximize, this);
    close_button = new FluentCaptionButton(FluentCaptionButton::Close, this);
    connect_caption_buttons();
    for (TitleBarButton* button : {minimize_button, maximize_button, close_button})
        layout->addWidget(button);
    setFixedHeight(32);
    icon_label = new PlainLabel(this);
    icon_label->setFixedSize(22, 22);
    icon_label->setAlignment(Qt::AlignCenter);
    QWidget* top = this->window();
    title_label = new PlainLabel(top ? top->windowTitle() : QString(), this);
    if (top)
        window_icon = top->windowIcon();
    _apply_theme();
    follow_theme(this, [this] { _apply_theme(); });
    layout->insertWidget(0, icon_label);
    layout->insertWidget(1, title_label);
    if (top) {
        connect(top, &QWidget::windowTitleChanged, title_label, &QLabel::setText);
        connect(top, &QWidget::windowIconChanged, this, &FluentTitleBar::setIcon);
    }
    set_style_sheet_if_changed(this, QStringLiteral("QWidget#fluentTitleBar { background: transparent; }"));
}

void FluentTitleBar::setIcon(const QIcon& icon)
{
    window_icon = icon;
    refresh_icon();
}

void FluentTitleBar::refresh_icon()
{
    if (window_icon.isNull())
        return;
    const int edge = widget_px(this, 16);
    icon_label->setPixmap(window_icon.pixmap(QSize(edge, edge), devicePixelRatioF(), QIcon::Normal, QIcon::Off));
}

void FluentTitleBar::update_maximize_button()
{
    auto* button = qobject_cast<FluentCaptionButton*>(maximize_button);
    if (!button)
        return;
    const bool maximized = window()->isMaximized();
    if (button->window_maximized == maximized)
        return;
    button->window_maximized = maximized;
    button->update();
}

void FluentTitleBar::_apply_theme()
{
    const auto px = [this](double n) { return widget_px(this, n); };
    setFixedHeight(px(32));
    icon_label->setFixedSize(px(22), px(22));
    for (TitleBarButton* button : {minimize_button, maximize_button, close_button})
        button->setFixedSize(px(46), px(32));
    set_class_style_sheet(title_label, QStringLiteral("color: %1; font: %2px %3; background: transparent;")
                                           .arg(theme_tokens().text_primary)
                                           .arg(px(12))
                                           .arg(ui_font_family_css));
    apply_theme();
    apply_scale();
    refresh_icon();
}

void FluentTitleBar::apply_theme()
{
    const UIThemeTokens& t = theme_tokens();
    for (TitleBarButton* button : {minimize_button, maximize_button, close_button}) {
        button->foreground_normal = parse_color(t.text_secondary);
        button->foreground_hover = parse_color(t.text_primary);
        button->foreground_pressed = parse_color(t.text_primary);
        button->background_normal = QColor(0, 0, 0, 0);
        button->background_hover = parse_color(t.subtle_fill_hover);
        button->background_pressed = parse_color(t.divider);
        button->update();
    }
    close_button->foreground_hover = QColor(QStringLiteral("#FFFFFF"));
    close_button->background_hover = QColor(QStringLiteral("#C42B1C"));
    close_button->update();
}

void FluentTitleBar::apply_scale()
{
    layout->setContentsMargins(widget_px(this, 8), 0, 0, 0);
    title_label->setIndent(widget_px(this, 5));
}

TitleBarPinButton::TitleBarPinButton(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(velqa::tr("Always on top", "TitleBar"));
    icon_path = svg_path(QStringLiteral("钉图.svg"));
    icon = load_svg_icon(icon_path);
    if (icon.isNull()) {
        // Installations without the pin artwork still show a pin: the built-in set has one.
        icon_path = fluent_icon_path(FluentIcon::Pin);
        icon = load_svg_icon(icon_path);
    }
    _apply_theme();
    follow_theme(this, [this] { _apply_theme(); });
}

void TitleBarPinButton::_apply_theme()
{
    setFixedSize(widget_px(this, 46), widget_px(this, 32));
    update();
}

std::pair<QColor, QColor> TitleBarPinButton::state_colors() const
{
    const UIThemeTokens& t = theme_tokens();
    const bool hover = testAttribute(Qt::WA_UnderMouse);
    if (isChecked()) {
        const QString& fill = isDown() ? t.accent_fill_pressed : hover ? t.accent_fill_hover : t.accent_fill;
        return {parse_color(t.text_on_accent), parse_color(fill)};
    }
    if (isDown())
        return {parse_color(t.text_primary), parse_color(t.divider)};
    if (hover)
        return {parse_color(t.text_primary), parse_color(t.subtle_fill_hover)};
    return {parse_color(t.text_secondary), QColor(0, 0, 0, 0)};
}

void TitleBarPinButton::enterEvent(QEnterEvent*)
{
    update();
}

void TitleBarPinButton::leaveEvent(QEvent*)
{
    update();
}

void TitleBarPinButton::paintEvent(QPaintEvent*)
{
    const auto px = [this](double n) { return widget_px(this, n); };
    const auto [foreground, background] = state_colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    const QRectF plate(px(7), px(4), width() - 2 * px(7), height() - 2 * px(4));
    const double r = px(4);
    painter.drawRoundedRect(plate, r, r);
    if (hasFocus()) {
        painter.setPen(QPen(parse_color(theme_tokens().accent), 1));
        painter.setBrush(Qt::NoBrush);
        const double g = px(2);
        painter.drawRoundedRect(plate.adjusted(-g, -g, g, g), r, r);
    }
    const int b = px(18);
    QPixmap pixmap = icon.pixmap(QSize(2 * b, 2 * b), 1.0, QIcon::Normal, QIcon::Off);
    if (pixmap.isNull())
        return;
    {
        QPainter tint(&pixmap);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), foreground);
    }
    pixmap.setDevicePixelRatio(2);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(width() * 0.5, height() * 0.5);
    if (!isChecked())
        painter.rotate(-45);
    painter.drawPixmap(QPointF(-b * 0.5, -b * 0.5), pixmap);
}

} // namespace velqa
