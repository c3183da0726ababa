/*
 * Shows a watermark style as sliders, grid-line buttons and a colour row, and turns each edit into
 * a changed signal with a key and a value. load_style fills the controls with the slider signals
 * blocked, while a user's move runs through on_slider_changed, which updates the number beside the
 * slider and emits. Of the style only the layout is remembered, in layout_, because the single
 * angle slider serves two style fields and the layout picks between them. apply_style rebuilds the
 * sheet and sizes and needs the finished child widgets.
 */
#include "toolbar/watermark_style_popup.h"

#include "canvas/items/watermark_style.h"
#include "canvas/widgets/color_picker_button.h"
#include "toolbar/color_chooser.h"
#include "toolbar/color_row.h"
#include "toolbar/panel_helpers.h"
#include "ui/i18n.h"
#include "ui/kit/fluent_icon.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace velqa {

namespace {

const char* const kWatermarkStyleContext = "WatermarkPanel";
// This tip and the next are shown only while the layout disables their controls, to explain why
// they do not react.
const char* const kAngleTip = "Angle applies to tiled and diamond watermarks";
const char* const kGridTip = "Grid lines apply to diamond watermarks";

QString watermark_style_translated(const char* source)
{
    return velqa::tr(source, kWatermarkStyleContext);
}

const std::pair<const char*, const char*> kLineStyleLabels[] = {
    {"none", "None"},
    {"solid", "Solid"},
    {"dash", "Dashed"},
};

const char* line_style_source(const QString& id)
{
    for (const auto& [key, label] : kLineStyleLabels) {
        if (id == QLatin1String(key))
            return label;
    }
    return nullptr;
}

bool is_diamond(const QString& layout)
{
    return layout == QLatin1String("diamond");
}

// The slider position a style shows for a key.
int shown_value(const QString& key, const WatermarkStyle& style)
{
    // Rounds instead of cutting off, because the product can fall just short of a whole number:
    // 0.29 * 100 is 28.999... in binary floating point and must show as 29.
    if (key == QLatin1String("opacity"))
        return int(round_half_even(style.opacity * 100));
    if (key == QLatin1String("font_size"))
        return style.font_size;
    if (key == QLatin1String("spacing"))
        return style.spacing;
    // Every key not handled above ends up here, so a new slider needs its own branch. For the
    // angle, a diamond layout shows diamond_angle and any other layout shows angle.
    return is_diamond(style.layout) ? style.diamond_angle : style.angle;
}

// The inverse of shown_value for opacity: slider position 45 is sent as 0.45. Other keys are sent
// as the plain integer.
QVariant sent_value(const QString& key, int value)
{
    if (key == QLatin1String("opacity"))
        return value / 100.0;
    return value;
}

QString suffix(const QString& key)
{
    if (key == QLatin1String("opacity"))
        return QStringLiteral("%");
    if (key == QLatin1String("angle"))
        return QStringLiteral("°");
    return {};
}

} // namespace

// One list drives the rows, their order, their ranges and the retranslation. Each key also indexes
// the slider and label maps and is the name reported in changed, apart from the diamond case of
// the angle. The static vector lives on, so the returned reference stays valid.
const std::vector<WatermarkSliderSpec>& watermark_slider_specs()
{
    static const std::vector<WatermarkSliderSpec> specs = {
        {"opacity", "Opacity", 0, 100},
        {"font_size", "Size", 8, 96},
        {"spacing", "Spacing", 0, 100},
        {"angle", "Angle", -90, 90},
    };
    return specs;
}

QString watermark_line_style_label(const QString& id)
{
    const char* source = line_style_source(id);
    return source != nullptr ? watermark_style_translated(source) : QString();
}

WatermarkStylePopup::WatermarkStylePopup(QWidget* panel) : HoverPopup(panel)
{
    // The rules must be in place before the children exist: children made under the base's
    // sheet keep it when the unpolished popup's sheet changes later.
    replace_extra_style(style_sheet());
    // Calls the base version by name: this class's override uses the layout, the grid label and
    // the colour row, none of which exist yet. It runs at the end of the constructor instead.
    HoverPopup::apply_style();
    auto* layout = new QVBoxLayout(this);
    for (const WatermarkSliderSpec& spec : watermark_slider_specs()) {
        const QString key = QString::fromLatin1(spec.key);
        auto* name = new PlainLabel(watermark_style_translated(spec.label), this);
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setRange(spec.minimum, spec.maximum);
        slider->setFocusPolicy(Qt::NoFocus);
        auto* value = new PlainLabel(this);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* row = new QHBoxLayout;
        row->addWidget(name);
        row->addWidget(slider, 1);
        row->addWidget(value);
        layout->addLayout(row);
        sliders_.insert(key, slider);
        value_labels_.insert(key, value);
        name_labels_.insert(key, name);
        // Connected after setRange, which can itself move the value: a minimum of 8 lifts the size
        // slider from 0 to 8, and that must not count as an edit.
        connect(slider, &QSlider::valueChanged, this, [this, key](int v) { on_slider_changed(key, v); });
    }

    auto* grid_row = new QHBoxLayout;
    grid_label_ = new PlainLabel(watermark_style_translated("Grid Lines"), this);
    grid_row->addWidget(grid_label_);
    grid_group_ = new QButtonGroup(this);
    grid_group_->setExclusive(true);
    for (const QString& id : watermark_line_styles()) {
        auto* button = new QPushButton(watermark_line_style_label(id), this);
        button->setCheckable(true);
        // The style sheet's #GridLineButton rules find the buttons by this name, so both must
        // change together.
        button->setObjectName(QStringLiteral("GridLineButton"));
        button->setFocusPolicy(Qt::NoFocus);
        grid_group_->addButton(button);
        grid_row->addWidget(button, 1);
        grid_buttons_.insert(id, button);
        // Uses clicked, which setChecked does not emit, so load_style can check a button without
        // reporting an edit. Clicking the button that is already checked reports its id again.
        connect(button, &QPushButton::clicked, this, [this, id] { emit changed(QStringLiteral("line_style"), id); });
    }
    layout->addLayout(grid_row);

    color_button_ = make_color_button(QColor(QStringLiteral("#808080")), false, 28, this);
    color_button_->setFlat(true);
    color_button_->setToolTip(watermark_style_translated("Custom Color"));
    connect(color_button_, &ColorPickerButton::color_changed, this,
            [this](const QColor& c) { emit changed(QStringLiteral("color"), c.name()); });
    // Runs with the text of a chosen colour. It is passed on through QColor::name(), so it is
    // reported in the #rrggbb form, as the picker button's colours are.
    color_row_ = new ColorRow(color_button_, preset_colors(), [this](const QString& text) {
        const QColor color(text);
        color_button_->set_color(color);
        emit changed(QStringLiteral("color"), color.name());
    });
    auto* colors = new QHBoxLayout;
    colors->addWidget(color_row_);
    colors->addStretch(0);
    layout->addLayout(colors);
    apply_style();
}

QString WatermarkStylePopup::style_sheet()
{
    const QString accent = theme_color().name();
    const QString soft = panel_ink(15).name(QColor::HexArgb);
    const QString hover = panel_ink(26).name(QColor::HexArgb);
    // Each single arg call fills the lowest-numbered marker left, at every place it occurs, so the
    // calls must stay in marker order. The handle's negative margin lets it stand out over the
    // groove: at a scale of 1, a groove of 4 plus 4 above and below makes the handle's height of
    // 12.
    const QString sliders =
        QStringLiteral("\n        QLabel { color: %1; background: transparent; font-size: %2px; }\n"
                       "        QSlider { background: transparent; min-height: %3px; }\n"
                       "        QSlider::groove:horizontal { height: %4px; background: %5; border-radius: %6px; }\n"
                       "        QSlider::sub-page:horizontal { background: %7; border-radius: %6px; }\n"
                       "        QSlider::add-page:horizontal { background: %5; border-radius: %6px; }\n"
                       "        QSlider::handle:horizontal {\n"
                       "            width: %8px; height: %8px; margin: %9px 0;\n"
                       "            background: white; border: 1px solid rgba(0, 0, 0, 0.25); border-radius: %10px;\n"
                       "        }\n"
                       "        QSlider::handle:horizontal:hover { border-color: %7; }\n"
                       "        QSlider::groove:horizontal:disabled, QSlider::sub-page:horizontal:disabled { "
                       "background: %5; }\n"
                       "        QLabel:disabled { color: rgba(42, 50, 67, 0.4); }\n        ")
            .arg(panel_text_color())
            .arg(ui_px(12))
            .arg(ui_px(20))
            .arg(ui_px(4))
            .arg(QStringLiteral("rgba(15, 23, 42, 0.12)"))
            .arg(ui_px(2))
            .arg(accent)
            .arg(ui_px(12))
            .arg(-ui_px(4))
            .arg(ui_px(6));
    // The first arg call fills %1 and %2 together and the last one %7 to %9, so the strings must
    // keep their order inside these calls too.
    const QString grid =
        QStringLiteral("\n        QPushButton#GridLineButton { background: %1; color: %2; border: none; "
                       "border-radius: %3px; padding: %4px %5px; font-size: %6px; }\n"
                       "        QPushButton#GridLineButton:hover { background: %7; }\n"
                       "        QPushButton#GridLineButton:checked { background: %8; color: white; }\n"
                       "        QPushButton#GridLineButton:disabled { color: rgba(42, 50, 67, 0.4); }\n"
                       "        QPushButton#GridLineButton:checked:disabled { background: %9; color: rgba(42, 50, "
                       "67, 0.4); }\n        ")
            .arg(soft, panel_text_color())
            .arg(ui_px(6))
            .arg(ui_px(3))
            .arg(ui_px(6))
            .arg(ui_px(12))
            .arg(hover, accent, QStringLiteral("rgba(15, 23, 42, 0.12)"));
    return themed_panel_sheet(sliders + grid);
}

void WatermarkStylePopup::apply_style()
{
    // The base's set_extra_style would call this override again.
    replace_extra_style(style_sheet());
    HoverPopup::apply_style();
    layout()->setContentsMargins(ui_px(12), ui_px(10), ui_px(12), ui_px(10));
    layout()->setSpacing(ui_px(6));
    // Equal fixed widths line the rows up as columns and keep the sliders in place while the
    // numbers beside them gain or lose digits.
    for (QLabel* label : std::as_const(name_labels_))
        label->setFixedWidth(ui_px(64));
    for (QLabel* label : std::as_const(value_labels_))
        label->setFixedWidth(ui_px(36));
    for (QSlider* slider : std::as_const(sliders_))
        slider->setFixedWidth(ui_px(150));
    grid_label_->setFixedWidth(ui_px(64));
    color_row_->apply_scale();
    adjustSize();
}

void WatermarkStylePopup::load_style(const WatermarkStyle& style)
{
    layout_ = style.layout;
    for (auto it = sliders_.constBegin(); it != sliders_.constEnd(); ++it) {
        {
            // Unblocked, loading would emit changed for each slider that moves, and the panel
            // would take it for a user's edit.
            const QSignalBlocker blocker(it.value());
            it.value()->setValue(shown_value(it.key(), style));
        }
        // The blocked signal also skips on_slider_changed, so the number is set by hand. It is
        // read back from the slider, which limits it to its range: a font size of 120 shows as 96
        // in both places, while the style itself is untouched.
        update_value_label(it.key(), it.value()->value());
    }
    const bool angle_on = style.layout == QLatin1String("tile") || is_diamond(style.layout);
    const QString angle = QStringLiteral("angle");
    for (QWidget* widget :
         std::initializer_list<QWidget*>{sliders_.value(angle), value_labels_.value(angle), name_labels_.value(angle)})
        widget->setEnabled(angle_on);
    sliders_.value(angle)->setToolTip(angle_on ? QString() : watermark_style_translated(kAngleTip));

    const bool grid_on = is_diamond(style.layout);
    const QString grid_tip = grid_on ? QString() : watermark_style_translated(kGridTip);
    grid_label_->setEnabled(grid_on);
    grid_label_->setToolTip(grid_tip);
    // An exclusive group keeps one button checked; a style without a known line style shows none.
    grid_group_->setExclusive(false);
    for (auto it = grid_buttons_.constBegin(); it != grid_buttons_.constEnd(); ++it) {
        it.value()->setEnabled(grid_on);
        it.value()->setToolTip(grid_tip);
        it.value()->setChecked(it.key() == style.line_style);
    }
    // Exclusive again once the checks are set, so that the user's next click unchecks the previous
    // button.
    grid_group_->setExclusive(true);
    color_button_->set_color(QColor(style.color));
}

void WatermarkStylePopup::update_value_label(const QString& key, int value)
{
    value_labels_.value(key)->setText(QString::number(value) + suffix(key));
}

void WatermarkStylePopup::on_slider_changed(const QString& key, int value)
{
    update_value_label(key, value);
    // With the slider moved to 30, a diamond layout emits diamond_angle with 30 and a tiled one
    // emits angle with 30. This depends on layout_ being current, so load_style must run after
    // each layout change.
    const QString sent_key =
        key == QLatin1String("angle") && is_diamond(layout_) ? QStringLiteral("diamond_angle") : key;
    emit changed(sent_key, sent_value(key, value));
}

// Looks widgets up by key or id, never by their text, so the texts can change freely. The tips on
// disabled controls are not set here but in load_style, which the panel calls each time the
// pointer enters its style button.
void WatermarkStylePopup::retranslate()
{
    for (const WatermarkSliderSpec& spec : watermark_slider_specs())
        name_labels_.value(QString::fromLatin1(spec.key))->setText(watermark_style_translated(spec.label));
    grid_label_->setText(watermark_style_translated("Grid Lines"));
    for (auto it = grid_buttons_.constBegin(); it != grid_buttons_.constEnd(); ++it)
        it.value()->setText(watermark_line_style_label(it.key()));
    color_button_->setToolTip(watermark_style_translated("Custom Color"));
}

} // namespace velqa
