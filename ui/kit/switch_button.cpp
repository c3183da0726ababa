/*
 * Paints three animated on/off controls: a sliding switch, a text row containing such a switch,
 * and a check box. In the switch and the check box, a toggle starts an animation that moves
 * progress_ between 0 and 1, and painting derives positions or opacity from that number. Hidden
 * controls, or a zero effective duration, jump straight to the end value. The text row owns the
 * checked state and passes it one way to its inner switch, which receives neither mouse nor focus.
 */
#include "ui/kit/switch_button.h"

#include "ui/color_text.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/motion.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QSignalBlocker>
#include <QStyleOptionButton>

#include <algorithm>

namespace velqa {

// Blends each channel, alpha included, in a straight line: t = 0 gives from, t = 1 gives to, and a
// red of 0.2 going to 0.6 stands at 0.3 when t is 0.25.
QColor mix_colors(const QColor& from, const QColor& to, double t)
{
    const auto lerp = [t](float a, float b) { return a + (b - a) * t; };
    QColor out;
    out.setRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()), lerp(from.blueF(), to.blueF()),
                lerp(from.alphaF(), to.alphaF()));
    return out;
}

SwitchButton::SwitchButton(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // The property is addressed by a string, so the compiler will not notice if its name changes.
    knob_animation_ = new QPropertyAnimation(this, "progress", this);
    knob_animation_->setEasingCurve(motion::fluent_easing());
    // The animation is started before checkedChanged goes out, so listeners run when the move is
    // already under way.
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        animate_to(checked);
        emit checkedChanged(checked);
    });
    _apply_theme();
    // A repaint is enough for a new theme, since colours are looked up in paintEvent and the size
    // does not depend on them.
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, qOverload<>(&QWidget::update));
}

void SwitchButton::set_compact(bool compact)
{
    compact_ = compact;
    _apply_theme();
}

void SwitchButton::set_progress(double progress)
{
    progress_ = progress;
    update();
}

void SwitchButton::_apply_theme()
{
    if (compact_)
        setFixedSize(widget_px(this, 32), widget_px(this, 16));
    else
        setFixedSize(widget_px(this, 40), widget_px(this, 20));
    update();
}

// Starts from the current progress_ and not from 0 or 1, so a switch toggled back halfway through
// returns from where the knob is without a jump.
void SwitchButton::animate_to(bool checked)
{
    knob_animation_->stop();
    const int duration = motion::effective_duration(motion::kMediumDuration);
    if (isVisible() && duration > 0) {
        knob_animation_->setDuration(duration);
        knob_animation_->setStartValue(progress_);
        knob_animation_->setEndValue(checked ? 1.0 : 0.0);
        knob_animation_->start();
    } else {
        set_progress(checked ? 1 : 0);
    }
}

void SwitchButton::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Adds Return and Enter to the keys the base class handles. Auto-repeat is left out, or a held
    // key would flip the switch again and again, and accepting the event keeps it from travelling
    // on to a surrounding dialog.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SwitchButton::enterEvent(QEnterEvent*)
{
    // The knob's size depends on underMouse(), so entering and leaving both need a repaint.
    update();
}

void SwitchButton::leaveEvent(QEvent*)
{
    update();
}

void SwitchButton::paintEvent(QPaintEvent*)
{
    const UIThemeTokens& t = theme_tokens();
    const double w = width();
    const double h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    const QColor accent = parse_color(t.accent);
    painter.setPen(QPen(mix_color(parse_color(t.text_secondary), accent), 1));
    painter.setBrush(mix_color(parse_color(t.subtle_fill_pressed), accent));
    // Half the inset height gives fully round ends. The half-pixel inset keeps the 1 px outline
    // inside the widget.
    const double radius = (h - 1) * 0.5;
    painter.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), radius, radius);

    const bool hover = isEnabled() && underMouse();
    const double d = hover ? h * 0.7 : h * 0.6;
    const double p = h * 0.2;
    // Hovering enlarges the knob around the same centre. At 40 by 20 the resting knob is 12 wide
    // and x runs from 4 to 24; hovered it is 14 wide and x runs from 3 to 23. The centre goes from
    // 10 to 30 in both cases, so the knob does not shift when the pointer arrives.
    const double x = (w - 2 * p - d + (hover ? h * 0.1 : 0)) * progress_ + (p - (hover ? h * 0.05 : 0));
    const double y = (h - d) * 0.5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(mix_color(parse_color(t.text_secondary), QColor(QStringLiteral("#FFFFFF"))));
    painter.drawEllipse(QRectF(x, y, d, d));
}

LabeledSwitch::LabeledSwitch(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    switch_button = new SwitchButton(this);
    setText(text);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    switch_button->set_compact(true);
    switch_button->setFocusPolicy(Qt::NoFocus);
    // Clicks fall through to the row, so a press on the switch and one on the text toggle the same
    // state exactly once.
    switch_button->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The link goes one way only: code has to set the row's state, because checking the inner
    // switch directly would leave the row unchanged.
    connect(this, &QAbstractButton::toggled, switch_button, &SwitchButton::setChecked);
    follow_theme(this, [this] { _apply_theme(); });
    _apply_theme();
}

void LabeledSwitch::_apply_theme()
{
    QFont f = font();
    f.setFamilies(installed_ui_font_families());
    f.setPixelSize(widget_px(this, 12));
    setFont(f);
    // Copied before the inner _apply_theme(), so the switch already carries the row's factor when
    // it works out its fixed size. The changed size then feeds sizeHint(), hence updateGeometry()
    // afterwards.
    switch_button->setProperty("dialog_scale_factor", property("dialog_scale_factor"));
    switch_button->_apply_theme();
    updateGeometry();
    update();
}

// The 16 is made up of a margin of 4 at each end and a gap of 8 between text and switch, the same
// distances that resizeEvent and paintEvent use. Unscaled, a text of 50 and a switch of 32 give a
// width of 98.
QSize LabeledSwitch::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {switch_button->width() + metrics.horizontalAdvance(text()) + widget_px(this, 16),
            widget_px(this, 8) + std::max(metrics.height(), switch_button->height())};
}

// No layout manages the inner switch, so it is placed by hand at the trailing edge. In a row 98
// wide and 24 high, a 32 by 16 switch lands at x = 62, y = 4, or at x = 4 when the layout runs
// right to left.
void LabeledSwitch::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    const int y = (height() - switch_button->height()) / 2;
    const int x = layoutDirection() == Qt::RightToLeft ? widget_px(this, 4)
                                                       : width() - switch_button->width() - widget_px(this, 4);
    switch_button->move(x, y);
}

void LabeledSwitch::enterEvent(QEnterEvent*)
{
    update();
}

void LabeledSwitch::leaveEvent(QEvent*)
{
    update();
}

void LabeledSwitch::paintEvent(QPaintEvent*)
{
    const UIThemeTokens& t = theme_tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int b = widget_px(this, 1);
    const QRectF background(b, b, width() - 2 * b, height() - 2 * b);
    const bool hover = isEnabled() && underMouse();
    // Focus draws both fill and outline, hovering the fill alone, so keyboard focus stays
    // recognisable under the pointer.
    if (hasFocus() || hover) {
        if (hasFocus())
            painter.setPen(QPen(parse_color(t.accent), 1));
        else
            painter.setPen(Qt::NoPen);
        painter.setBrush(parse_color(t.subtle_fill_hover));
        painter.drawRoundedRect(background, widget_px(this, 4), widget_px(this, 4));
    }
    QRect text_rect(QPoint(widget_px(this, 4), 0), QPoint(width() - 1 - widget_px(this, 4), height() - 1));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The text ends 8 px short of wherever resizeEvent put the switch, so the two cannot overlap.
    if (rtl)
        text_rect.setLeft(switch_button->geometry().right() + widget_px(this, 8));
    else
        text_rect.setRight(switch_button->geometry().left() - widget_px(this, 8));
    const QString& color = !isEnabled() ? t.text_disabled : hover ? t.text_primary : t.text_secondary;
    painter.setPen(parse_color(color));
    painter.drawText(text_rect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
}

CheckBox::CheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    connect(&check_animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toDouble();
        update();
    });
    connect(this, &QCheckBox::toggled, this, &CheckBox::animate_to);
    _apply_theme();
    follow_theme(this, [this] { _apply_theme(); });
}

void CheckBox::animate_to(bool checked)
{
    check_animation_.stop();
    const int duration = motion::effective_duration(motion::kShortDuration);
    if (isVisible() && duration > 0) {
        {
            // Changing the values of a stopped animation makes it recompute its current value.
            // After a finished fade to 1 its clock still stands at the end, so setting a new end
            // of 0 would report 0 at once and wipe the mark before the fade began. The block ends
            // before start(), whose signals are needed.
            const QSignalBlocker blocker(&check_animation_);
            check_animation_.setDuration(duration);
            check_animation_.setStartValue(progress_);
            check_animation_.setEndValue(checked ? 1.0 : 0.0);
        }
        check_animation_.start();
        return;
    }
    progress_ = checked ? 1 : 0;
    update();
}

// The spacing of 7 is used again as the text gap in paintEvent, so the two must change together.
// The indicator size set here comes back there through the style's subElementRect().
void CheckBox::_apply_theme()
{
    const auto px = [this](double n) { return widget_px(this, n); };
    set_style_sheet_if_changed(
        this, QStringLiteral("QCheckBox { color: %1; background: transparent; spacing: %2px; font: %3px %4; }"
                             "QCheckBox::indicator { width: %5px; height: %5px; }")
                  .arg(theme_tokens().text_primary)
                  .arg(px(7))
                  .arg(px(13))
                  .arg(ui_font_family_css)
                  .arg(px(16)));
}

// Scales the stroke with the box but never below 1.5: a box 18 wide gives 2, while one of 12 would
// give 1.33 and is raised to 1.5.
double CheckBox::check_pen_width(double box_width)
{
    return std::max(box_width / 9.0, 1.5);
}

void CheckBox::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRect text_rect = rect();
    if (rtl)
        text_rect.setRight(indicator.left() - widget_px(this, 7) - 1);
    else
        text_rect.setLeft(indicator.right() + widget_px(this, 7) + 1);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(text_rect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextShowMnemonic,
                     option.text);

    const UIThemeTokens& t = theme_tokens();
    const QColor accent = parse_color(kit_accent);
    const QRectF box(indicator.x() + 0.5, indicator.y() + 0.5, indicator.width() - 1, indicator.height() - 1);
    const double r = widget_px(this, 4);
    painter.setPen(QPen(mix_color(underMouse() ? accent : parse_color(t.control_stroke_secondary), accent), 1));
    painter.setBrush(mix_color(parse_color(t.control_fill), accent));
    painter.drawRoundedRect(box, r, r);
    if (progress_ <= 0)
        return;
    QColor mark(Qt::white);
    // QColor accepts alpha from 0 to 1 only, so progress_ is clamped before it sets how strongly
    // the mark shows.
    mark.setAlphaF(static_cast<float>(std::clamp(progress_, 0.0, 1.0)));
    painter.setPen(QPen(mark, check_pen_width(box.width()), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // The mark is laid out in fractions of the box, so it scales along. It goes down from the left
    // to its lowest point at 0.43 by 0.69 and then up to the right.
    QPainterPath path(QPointF(box.x() + 0.26 * box.width(), box.y() + 0.52 * box.height()));
    path.lineTo(box.x() + 0.43 * box.width(), box.y() + 0.69 * box.height());
    path.lineTo(box.x() + 0.75 * box.width(), box.y() + 0.34 * box.height());
    painter.drawPath(path);
}

} // namespace velqa
