/*
 * Lays out one row of a width stepper, an opacity stepper and a colour row, and keeps the size,
 * colour and opacity members in step with them. init_ui picks the starting size, builds the
 * controls and only then connects them. A user change runs from a control into a member and out as
 * a signal, while a setter writes the member and blocks the stepper's signals as it updates the
 * display. Ranges, labels and extra controls come from virtual methods, so init_ui has to run once
 * the derived object exists.
 */
#include "toolbar/base_settings_panel.h"

#include "canvas/widgets/color_picker_button.h"
#include "toolbar/color_chooser.h"
#include "toolbar/color_row.h"
#include "toolbar/frosted_background.h"
#include "toolbar/panel_controls.h"
#include "toolbar/panel_helpers.h"
#include "toolbar/panel_style.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

#include <algorithm>

namespace velqa {

BaseSettingsPanel::BaseSettingsPanel(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

// The panel name serves as the translation context, so a derived panel that overrides panel_name
// looks its texts up under its own name.
QString BaseSettingsPanel::translated(const char* source) const
{
    return velqa::tr(source, panel_name().toUtf8().constData());
}

QHBoxLayout* BaseSettingsPanel::row_layout() const
{
    return qobject_cast<QHBoxLayout*>(layout());
}

void BaseSettingsPanel::init_ui()
{
    // Must precede build_width_row, which passes size_ to the new stepper as its starting value.
    size_ = default_width();
    auto* row = new QHBoxLayout(this);
    build_width_row(row);
    row->addWidget(make_panel_separator());
    row->addWidget(build_color_row());
    row->addStretch(0);
    // Needs both steppers and the colour button to exist, so it follows the two build calls.
    connect_base_controls();
    // Extra controls are appended behind the stretch, so spare width opens up before them.
    build_extra_rows(row);
    setStyleSheet(panel_style_sheet());
    apply_scale();
    adjustSize();
    update();
}

void BaseSettingsPanel::connect_base_controls()
{
    connect(width_stepper_, &StepperWidget::valueChanged, this, [this](int v) {
        size_ = v;
        emit size_changed(v);
    });
    connect(opacity_stepper_, &StepperWidget::valueChanged, this, [this](int percent) {
        opacity_ = percent_to_opacity(percent);
        // The button shows colour and alpha together, so the new alpha goes into color_ before the
        // button gets it.
        color_.setAlpha(opacity_);
        color_button_->set_color(color_);
        emit opacity_changed(opacity_);
    });
    connect(color_button_, &ColorPickerButton::color_changed, this, [this](const QColor& c) {
        color_ = c;
        if (opacity_stepper_ != nullptr) {
            opacity_ = c.alpha();
            // A valueChanged from set_value would run the opacity handler above and turn the
            // percent back into an alpha. 101 whole percents cannot hold 256 alphas, so the picked
            // alpha could come back altered.
            const QSignalBlocker blocker(opacity_stepper_);
            opacity_stepper_->set_value(opacity_to_percent(opacity_));
            emit opacity_changed(opacity_);
        }
        emit color_changed(c);
    });
}

void BaseSettingsPanel::build_width_row(QBoxLayout* layout)
{
    const auto [minimum, maximum] = width_range();
    width_stepper_ = new StepperWidget(size_, minimum, maximum, QString(), nullptr, width_key());
    width_stepper_->set_tooltip(translated(width_label()));
    layout->addWidget(width_stepper_);
    opacity_stepper_ = new StepperWidget(opacity_to_percent(opacity_), 0, 100, QStringLiteral("%"), nullptr,
                                         QStringLiteral("opacity"));
    opacity_stepper_->set_tooltip(translated(opacity_label()));
    layout->addWidget(opacity_stepper_);
}

void BaseSettingsPanel::build_extra_rows(QBoxLayout*) {}

QWidget* BaseSettingsPanel::build_color_row()
{
    color_button_ = make_color_button(color_, true, 28);
    color_button_->setToolTip(translated("Custom Color"));
    color_row_ = new ColorRow(color_button_, preset_colors(), [this](const QString& text) {
        color_ = QColor(text);
        emit color_changed(color_);
        color_button_->set_color(color_);
    });
    return color_row_;
}

QString BaseSettingsPanel::panel_style_sheet() const
{
    return build_panel_style_sheet(false, 32, 90);
}

// The null checks let this run before init_ui has built the controls.
void BaseSettingsPanel::apply_scale()
{
    if (auto* row = layout()) {
        row->setContentsMargins(ui_px(12), ui_px(6), ui_px(12), ui_px(6));
        row->setSpacing(ui_px(10));
    }
    if (width_stepper_ != nullptr)
        width_stepper_->set_stepper_width(width_key().isEmpty() ? ui_px(50) : ui_px(68));
    if (opacity_stepper_ != nullptr)
        opacity_stepper_->set_stepper_width(ui_px(80));
    if (color_row_ != nullptr)
        color_row_->apply_scale();
}

void BaseSettingsPanel::set_color(const QColor& color)
{
    color_ = color;
    if (color_button_ != nullptr)
        color_button_->set_color(color);
}

void BaseSettingsPanel::set_opacity(int opacity)
{
    opacity_ = opacity;
    if (opacity_stepper_ == nullptr)
        return;
    const QSignalBlocker blocker(opacity_stepper_);
    opacity_stepper_->set_value(opacity_to_percent(opacity));
}

void BaseSettingsPanel::set_size(int size)
{
    const auto [minimum, maximum] = width_range();
    // With the default range of 1 to 99, a size of 120 is kept as 99 and 0 as 1. The clamped value
    // is stored even while there is no stepper yet.
    size_ = std::clamp(size, minimum, maximum);
    if (width_stepper_ == nullptr)
        return;
    const QSignalBlocker blocker(width_stepper_);
    width_stepper_->set_value(size_);
}

void BaseSettingsPanel::refresh_style()
{
    setStyleSheet(panel_style_sheet());
    apply_scale();
    adjustSize();
    update();
}

void BaseSettingsPanel::paintEvent(QPaintEvent*)
{
    paint_frosted_background(this);
}

} // namespace velqa
