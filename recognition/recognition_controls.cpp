/*
 * Paints a flat command button and a small status sign by hand, in the theme's colours and at the
 * current scale. The button leaves background, border and hover states to its style sheet but
 * draws icon, text and chevron itself, so sizeHint(), apply_style() and paintEvent() share the
 * same spacing numbers and have to change together. The sign is driven by a timer that advances an
 * angle and asks for a repaint; set_state() stops that timer, and the next paint picks shape and
 * colour from the state.
 */
#include "recognition/recognition_controls.h"

#include "ui/color_text.h"
#include "ui/kit/kit_style.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>

#include <algorithm>

namespace velqa {

namespace {

constexpr int kSpinIntervalMs = 80;
constexpr int kSpinStepDegrees = 30;
constexpr double kCanvas = 14.0; // the status sign is drawn on a 14 x 14 canvas

} // namespace

RecognitionCommandButton::RecognitionCommandButton(const QString& text, IconArg icon, bool has_menu_arrow,
                                                   QWidget* parent)
    : TransparentPushButton(text, parent, std::move(icon)), has_menu_arrow_(has_menu_arrow)
{
    setIconSize(14);
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    // The sheet depends on has_menu_arrow_ and on this class's apply_style(), neither of which is
    // in place while the base constructor runs.
    _apply_theme();
}

RecognitionCommandButton::~RecognitionCommandButton() = default;

QSize RecognitionCommandButton::sizeHint() const
{
    // 20 is the icon's 14 plus a gap of 6; 31 is 8 on the left plus 23 for the chevron side, 16 is
    // 8 on both sides; the last 2 are the unscaled borders. At scale 1 a 50 px text with icon and
    // chevron needs 50 + 20 + 31 + 2 = 103.
    const int width = fontMetrics().horizontalAdvance(text()) + (has_icon() ? widget_px(this, 20) : 0) +
                      widget_px(this, has_menu_arrow_ ? 31 : 16) + 2;
    return QSize(width, widget_px(this, 28));
}

QString RecognitionCommandButton::apply_style() const
{
    const UIThemeTokens& t = theme_tokens();
    const auto px = [this](double n) { return QString::number(widget_px(this, n)); };
    // The first arg() call fills %1 to %9 in one pass; the second then takes the lowest markers
    // left, %10 to %12.
    return QStringLiteral("QPushButton { min-height: %1px; padding: %2px %3px %2px %4px; color: %5; background: "
                          "transparent; border: 1px solid transparent; border-radius: %6px; font: %7px %8; outline: "
                          "none; }QPushButton:hover { background: %9; } QPushButton:pressed { background: %10; "
                          "}QPushButton:focus { border-color: %11; } QPushButton:disabled { color: %12; }")
        .arg(px(20), px(3), px(has_menu_arrow_ ? 23 : 8), px(8), t.text_primary, px(4), px(12), ui_font_family_css,
             t.subtle_fill_hover)
        .arg(t.divider, t.accent, t.text_disabled);
}

void RecognitionCommandButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // With text and icon emptied the style draws only background and border; otherwise both would
    // show twice.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);

    const UIThemeTokens& t = theme_tokens();
    const bool enabled = isEnabled();
    int x = widget_px(this, 8);
    if (has_icon()) {
        const int d = widget_px(this, 14);
        // The + 1 steps over the border, which stays 1 px at every scale.
        const QRect square(x + 1, (height() - d) / 2, d, d);
        icon().paint(&painter, square, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled, QIcon::Off);
        x += d + widget_px(this, 6);
    }
    painter.setFont(font());
    painter.setPen(parse_color(enabled ? t.text_primary : t.text_disabled));
    const QRect text_rect(QPoint(x + 1, 0),
                          QPoint(width() - 1 - widget_px(this, has_menu_arrow_ ? 23 : 8), height() - 1));
    painter.drawText(text_rect, Qt::AlignLeft | Qt::AlignVCenter, text());

    if (!has_menu_arrow_)
        return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(parse_color(enabled ? t.text_secondary : t.text_disabled), std::max(1.0, widget_px(this, 1) * 1.1),
             Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    const double w = widget_px(this, 3);
    const double cx = width() - widget_px(this, 11);
    const double cy = height() * 0.5;
    const QPointF chevron[] = {{cx - w, cy - w / 2}, {cx, cy + w / 2}, {cx + w, cy - w / 2}};
    painter.drawPolyline(chevron, 3);
}

RecognitionStatusIcon::RecognitionStatusIcon(QWidget* parent) : QWidget(parent)
{
    setFixedSize(dialog_px(14), dialog_px(14));
    spin_timer_ = new QTimer(this);
    connect(spin_timer_, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees make a turn, so one takes about 960 ms; the modulo keeps the
        // angle between 0 and 330.
        angle_ = (angle_ + kSpinStepDegrees) % 360;
        update();
    });
    spin_timer_->start(kSpinIntervalMs);
}

void RecognitionStatusIcon::set_state(int state)
{
    state_ = state;
    spin_timer_->stop();
    update();
}

bool RecognitionStatusIcon::spinning() const
{
    return spin_timer_->isActive();
}

void RecognitionStatusIcon::paintEvent(QPaintEvent*)
{
    const UIThemeTokens& t = theme_tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // From here on coordinates and pen widths are in canvas units, so the sign keeps its
    // proportions at any widget size.
    painter.scale(width() / kCanvas, height() / kCanvas);
    const QString& colour = state_ == Done ? t.success : state_ == Failed ? t.danger : t.accent;
    painter.setPen(QPen(parse_color(colour), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    switch (state_) {
    case Running:
        // drawArc() counts counter-clockwise in sixteenths of a degree: 4160 is an arc of 260
        // degrees, and the negative start makes it turn clockwise.
        painter.drawArc(QRectF(2, 2, 10, 10), -16 * angle_, 4160);
        break;
    case Done: {
        const QPointF check[] = {{2.5, 7}, {5.5, 10}, {11.5, 3.5}};
        painter.drawPolyline(check, 3);
        break;
    }
    default:
        painter.drawEllipse(QRectF(1.5, 1.5, 11, 11));
        painter.drawLine(QPointF(7, 4), QPointF(7, 7.5));
        painter.drawPoint(QPointF(7, 10));
        break;
    }
}

} // namespace velqa
