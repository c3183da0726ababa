/*
 * Gives every key its own checkable button and paints the indicator itself, underneath buttons
 * whose background is transparent. setCurrentItem notes where the indicator is now, switches
 * current_key and starts slide_animation; each tick stores progress and repaints, and
 * indicator_rect blends from_rect into the current button's geometry. The sizes from metrics feed
 * both the style sheet and the minimum widths, so a setter that changes them has to refresh both.
 */
#include "ui/kit/segmented_widget.h"

#include "ui/color_text.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/motion.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

namespace velqa {

SegmentedWidget::SegmentedWidget(QWidget* parent) : QWidget(parent)
{
    button_group_ = new QButtonGroup(this);
    button_group_->setExclusive(true);
    row_layout_ = new QHBoxLayout(this);
    slide_animation.setEasingCurve(motion::fluent_easing());
    connect(&slide_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress = value.toDouble();
        update();
    });
    // row_layout_ must exist by now, because _apply_theme sets its margins and spacing.
    _apply_theme();
    follow_theme(this, [this] { _apply_theme(); });
}

// Values are vertical padding, horizontal padding, font size and margins, all before dialog_px.
// The large look is tested first, so a custom padding has no effect until large is turned off
// again.
SegmentedWidget::Metrics SegmentedWidget::metrics() const
{
    if (large)
        return {7, 20, 14, 3};
    if (custom_item_padding)
        return {2, item_padding, 12, 2};
    return {4, 14, 12, 3};
}

// The frame radius is the margin plus the segments' own radius of 4, so the two curves run
// parallel: with the default margin of 3 it is 7 before scaling. It restyles existing buttons but
// leaves their minimum widths alone; update_item_widths does that.
void SegmentedWidget::_apply_theme()
{
    const UIThemeTokens& t = theme_tokens();
    const int m = metrics().margins;
    row_layout_->setContentsMargins(dialog_px(m), dialog_px(m), dialog_px(m), dialog_px(m));
    row_layout_->setSpacing(dialog_px(m));
    set_class_style_sheet(this, QStringLiteral("background: %1; border: 1px solid %2; border-radius: %3px;")
                                    .arg(background_visible ? t.flyout_fill : t.control_fill, t.control_stroke,
                                         QString::number(dialog_px(m + 4))));
    const QString style = segment_style();
    for (QPushButton* button : std::as_const(items))
        set_style_sheet_if_changed(button, style);
}

// The checked rule stands after the hover rule with equal weight, so a hovered current segment
// stays transparent and the painted indicator shows through it.
QString SegmentedWidget::segment_style() const
{
    const UIThemeTokens& t = theme_tokens();
    const Metrics m = metrics();
    return QStringLiteral("\n"
                          "            QPushButton {\n"
                          "                padding: %1px %2px; color: %3; background: transparent;\n"
                          "                border: none; border-radius: %4px; font: %5px %6;\n"
                          "            }\n"
                          "            QPushButton:hover { color: %7; background: %8; }\n"
                          "            QPushButton:checked { color: %9; background: transparent; font-weight: 600; }\n"
                          "        ")
        .arg(QString::number(dialog_px(m.vertical_padding)), QString::number(dialog_px(m.horizontal_padding)),
             t.text_secondary, QString::number(dialog_px(4)), QString::number(dialog_px(m.font_px)), ui_font_family_css,
             t.text_primary, t.subtle_fill_hover, t.text_primary);
}

// Measures in DemiBold, the weight a checked segment gets, so that a label still fits once it
// becomes current. font_px is the unscaled size.
int SegmentedWidget::text_width(const QString& text, int font_px)
{
    QFont font;
    font.setFamilies(installed_ui_font_families());
    font.setPixelSize(dialog_px(font_px));
    font.setWeight(QFont::DemiBold);
    return QFontMetrics(font).horizontalAdvance(text);
}

int SegmentedWidget::segment_min_width(const QString& text) const
{
    const Metrics m = metrics();
    // A label 40 px wide with the default padding of 14 gives 40 + 28 + 2 = 70 when the scale is
    // 1; the last 2 px are not scaled.
    return text_width(text, m.font_px) + 2 * dialog_px(m.horizontal_padding) + 2;
}

void SegmentedWidget::update_item_widths()
{
    for (QPushButton* button : std::as_const(items))
        button->setMinimumWidth(segment_min_width(button->text()));
}

void SegmentedWidget::addItem(const QString& key, const QString& text, std::function<void()> on_click)
{
    insertItem(static_cast<int>(items.size()), key, text, std::move(on_click));
}

// Keys need to be unique, since items holds one button per key and addItem takes the number of
// keys as the end position. Inserting selects nothing; a caller picks the first segment with
// setCurrentItem.
void SegmentedWidget::insertItem(int index, const QString& key, const QString& text, std::function<void()> on_click)
{
    auto* button = new QPushButton(text, this);
    button->setCheckable(true);
    set_style_sheet_if_changed(button, segment_style());
    button->setMinimumWidth(segment_min_width(text));
    // Connected before on_click, and Qt runs slots in connection order, so the callback already
    // sees the new current_key. A click on the current segment still runs the callback, though
    // currentItemChanged is not emitted.
    connect(button, &QPushButton::clicked, this, [this, key] { setCurrentItem(key); });
    if (on_click)
        connect(button, &QPushButton::clicked, this, [on_click] { on_click(); });
    button_group_->addButton(button);
    row_layout_->insertWidget(index, button);
    items.insert(key, button);
}

// Empty when no key is current. The target geometry is read on each call, so the indicator follows
// a new layout even in mid-slide. Going from x 10 to x 70 at progress 0.5 gives x 40.
QRectF SegmentedWidget::indicator_rect() const
{
    QPushButton* button = items.value(current_key);
    if (items.isEmpty() || !button)
        return {};
    const QRectF g = button->geometry();
    if (progress >= 1)
        return g;
    const auto lerp = [this](double from, double to) { return from + (to - from) * progress; };
    return {lerp(from_rect.x(), g.x()), lerp(from_rect.y(), g.y()), lerp(from_rect.width(), g.width()),
            lerp(from_rect.height(), g.height())};
}

// An unknown key changes nothing. Calling this from code checks the button without emitting
// clicked, so on_click does not run, but currentItemChanged is still emitted when the key differs.
void SegmentedWidget::setCurrentItem(const QString& key)
{
    QPushButton* button = items.value(key);
    if (!button)
        return;
    button->setChecked(true);
    if (key == current_key)
        return;
    // Has to be read before current_key and progress change, as both go into the result. In
    // mid-slide it yields the blended place, so the next slide starts where the indicator is seen.
    const QRectF start = indicator_rect();
    current_key = key;
    slide_animation.stop();
    // The resting state, kept when no slide runs: widget not visible, zero duration or no earlier
    // indicator to start from.
    progress = 1;
    const int duration = motion::effective_duration(motion::kMediumDuration);
    if (isVisible() && duration > 0 && start.width() > 0 && start.height() > 0) {
        from_rect = start;
        progress = 0;
        {
            // Changing the values or duration can make the animation recompute and emit
            // valueChanged, which would overwrite the progress just set to 0. The block ends
            // before start so that real ticks get through.
            const QSignalBlocker blocker(&slide_animation);
            slide_animation.setStartValue(0.0);
            slide_animation.setEndValue(1.0);
            slide_animation.setDuration(duration);
        }
        slide_animation.start();
    }
    update();
    emit currentItemChanged(key);
}

void SegmentedWidget::setLarge(bool value)
{
    if (value == large)
        return;
    large = value;
    _apply_theme();
    update_item_widths();
}

void SegmentedWidget::setItemPadding(bool on, int padding)
{
    if (on == custom_item_padding && padding == item_padding)
        return;
    custom_item_padding = on;
    item_padding = padding;
    _apply_theme();
    update_item_widths();
}

void SegmentedWidget::setBackgroundVisible(bool visible)
{
    if (visible == background_visible)
        return;
    background_visible = visible;
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground, visible);
    _apply_theme();
}

// A parent paints before its children, which is what puts the indicator behind the button texts.
void SegmentedWidget::paintEvent(QPaintEvent*)
{
    const QRectF r = indicator_rect();
    if (r.width() <= 0 || r.height() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(
        parse_color(theme_tokens().mode == 2 ? QStringLiteral("rgba(255, 255, 255, 0.1)") : QStringLiteral("#FFFFFF")));
    painter.drawRoundedRect(r, dialog_px(4), dialog_px(4));
}

} // namespace velqa
