// The text panel's effect popups (background, outline, shadow), their state loaders and the
// four-step outline slider.
#include "canvas/items/text_item.h"
#include "canvas/widgets/color_picker_button.h"
#include "toolbar/color_chooser.h"
#include "toolbar/color_row.h"
#include "toolbar/hover_popup.h"
#include "toolbar/panel_helpers.h"
#include "toolbar/text_settings_panel.h"
#include "ui/i18n.h"
#include "ui/kit/fluent_icon.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyleOptionGraphicsItem>
#include <QStyleOptionSlider>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

const char* const kTextEffectContext = "TextSettingsPanel";

// Each pair is a colour and the tooltip of its swatch. build_effect_popup() matches tooltips to
// swatches by index, so the order here is the order on screen.
const std::pair<const char*, const char*> kPopupPresets[] = {
    {"#FFFFFF", "White"}, {"#000000", "Black"}, {"#FFFF00", "Yellow"}};

QStringList popup_preset_colors()
{
    QStringList colors;
    for (const auto& [color, name] : kPopupPresets)
        colors << QString::fromLatin1(color);
    return colors;
}

} // namespace

// The index of a step is its position on the outline slider, whose range 0..3 must match the
// number of entries. Widths are compared with ==, so these exact values are what an outline has to
// carry to be recognised. The thinnest and thickest are repeated in build_outline_width_row() and
// scale_effect_popups(); change them together.
const QList<std::pair<double, const char*>>& outline_width_steps()
{
    static const QList<std::pair<double, const char*>> steps = {
        {0.04, "Outline: Thin"}, {0.07, "Outline: Medium"}, {0.12, "Outline: Thick"}, {0.2, "Outline: Extra Thick"}};
    return steps;
}

// Draws a letter A with a real TextItem, so the icon shows the effect as the canvas would paint
// it. side is in logical pixels: 18 at a ratio of 1.5 gives a pixmap 27 pixels wide. With an
// outline the letter is white and its edge takes the glyph colour; without one the letter itself
// takes it.
QPixmap text_effect_icon(int side, double dpr, std::optional<double> outline_width, bool shadow)
{
    dpr = std::max(1.0, dpr);
    const int pixels = std::max(1, int(std::lround(side * dpr)));
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QFont font(QStringLiteral("Arial"), 48);
    font.setWeight(QFont::Bold);
    TextItem item(QStringLiteral("A"), QPointF(0, 0), font, outline_width ? QColor(Qt::white) : panel_glyph_color(),
                  false, false);
    item.setTextInteractionFlags(Qt::NoTextInteraction);
    item.document()->setDocumentMargin(0);
    item.set_outline(outline_width.has_value(), panel_glyph_color(),
                     outline_width ? std::optional<QVariant>(*outline_width) : std::nullopt);
    item.set_shadow(shadow, std::nullopt);
    // Read after the margin, outline and shadow are set, so that any room the item adds for them
    // counts in the fit.
    const QRectF box = item.boundingRect();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The smaller ratio keeps the whole box visible: a box of 54 by 72 on 27 pixels scales by
    // min(0.5, 0.375) = 0.375.
    const double scale = std::min(pixels / box.width(), pixels / box.height());
    // The transforms act on a point in reverse order: the box centre moves to the origin, is
    // scaled there, then lands in the middle of the pixmap.
    painter.translate(pixels / 2.0, pixels / 2.0);
    painter.scale(scale, scale);
    painter.translate(-box.center());
    const QStyleOptionGraphicsItem option;
    item.paint(&painter, &option, nullptr);
    painter.end();
    // Set after painting because the fit above is worked out in device pixels; set earlier, the
    // painter would scale everything by the ratio once more.
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

QString effect_popup_style_sheet()
{
    // The arguments fill the placeholders in ascending number, and %11 is read as eleven, not as
    // %1 and a 1, so a new value means renumbering those after it. At 100 % the handle is 12 px
    // plus two 1 px borders, 14 in all; the vertical margin of -5 on both sides centres it on the
    // 4 px groove. The horizontal -6 offsets the groove's own margin of 6, letting the handle
    // overhang the groove's ends.
    return QStringLiteral("\n        QSlider {\n            background-color: transparent;\n        }\n        "
                          "QSlider#outlineWidthSlider {\n            min-height: %1px;\n        }\n        "
                          "QSlider::groove:horizontal {\n            height: %2px;\n            margin: 0 %3px;\n   "
                          "         background: %4;\n            border-radius: %5px;\n        }\n        "
                          "QSlider::sub-page:horizontal {\n            margin: 0 %3px;\n            background: %6;\n "
                          "           border-radius: %5px;\n        }\n        QSlider::add-page:horizontal {\n     "
                          "       margin: 0 %3px;\n            background: %4;\n            border-radius: %5px;\n  "
                          "      }\n        QSlider::handle:horizontal {\n            width: %7px;\n            "
                          "height: %7px;\n            margin: %8px %9px;\n            background: white;\n          "
                          "  border: 1px solid rgba(0, 0, 0, 0.25);\n            border-radius: %10px;\n        }\n "
                          "       QSlider::handle:horizontal:hover {\n            border-color: %6;\n        }\n     "
                          "   QFrame#popupDivider {\n            background: rgba(%11, %12, %13, %14);\n            "
                          "border: none;\n            min-height: 1px;\n            max-height: 1px;\n        }\n    "
                          "    QLabel {\n            color: %15;\n            font-family: %16;\n            "
                          "font-size: %17px;\n        }\n    ")
        .arg(ui_px(24))
        .arg(ui_px(2 * 2))
        .arg(ui_px(6))
        .arg(QStringLiteral("rgba(15, 23, 42, 0.12)"))
        .arg(ui_px(2))
        .arg(theme_color().name())
        .arg(ui_px(12))
        .arg(-ui_px(5))
        .arg(-ui_px(6))
        // A radius above half the handle's side is ignored (a square handle at 150 %).
        .arg(std::min(ui_px(7), ui_px(12) / 2))
        .arg(15)
        .arg(23)
        .arg(42)
        .arg(30)
        .arg(panel_text_color())
        .arg(panel_font_family)
        .arg(ui_px(11));
}

void opacity_percent_text(QLabel* label, int opacity)
{
    // The second percent sign has no digit after it and stays as text: opacity 128 reads "50%".
    label->setText(QStringLiteral("%1%").arg(opacity_to_percent(opacity)));
}

FourStepSlider::FourStepSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    // effect_popup_style_sheet() sets the minimum height through this name.
    setObjectName(QStringLiteral("outlineWidthSlider"));
    setRange(0, 3);
    setSingleStep(1);
    setPageStep(1);
    setTickInterval(1);
    setTickPosition(QSlider::TicksBelow);
    // Without tracking, a drag reports its value on release, so the outline does not change at
    // each step passed on the way.
    setTracking(false);
    setFocusPolicy(Qt::NoFocus);
}

void FourStepSlider::paintEvent(QPaintEvent* event)
{
    // The base paints first; the step dots go on top of its groove.
    QSlider::paintEvent(event);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // With no travel left for the handle there is nowhere to space the dots.
    if (groove.width() <= handle.width())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor("#9da5ad"));
    const int span = groove.width() - handle.width();
    const int y = (groove.top() + groove.bottom()) / 2;
    for (int v = minimum(); v <= maximum(); ++v) {
        // The handle rests on the current step, so that dot is left out.
        if (v == value())
            continue;
        // The dots follow the handle's centre, not the groove's full width. With a groove of 108
        // from 0 and a handle of 12 the span is 96; step 1 lies at 32, its centre at 32 + 6 = 38,
        // and the 3.5 px dot starts 1.75 before that.
        const int position = QStyle::sliderPositionFromValue(minimum(), maximum(), v, span, option.upsideDown);
        const double x = position + groove.left() + handle.width() / 2.0 - 1.75;
        painter.drawEllipse(QRectF(x, y - 1.75, 3.5, 3.5));
    }
}

// Builds the part the three effects share: a centred colour row above a divider, in a popup tied
// to its button. Preset swatches and the colour picker both end in on_color. The popup, its layout
// and the row are also recorded in the lists scale_effect_popups() walks, and callers add their
// own slider row below the divider.
std::pair<HoverPopup*, ColorPickerButton*>
TextSettingsPanel::build_effect_popup(QPushButton* button, const char* tooltip,
                                      std::function<void(const QColor&)> on_color)
{
    auto* popup = new HoverPopup(this);
    popup->set_extra_style(effect_popup_style_sheet());
    auto* column = new QVBoxLayout(popup);
    popup_layouts_.append(column);
    auto* colour_button = make_color_button(QColor(Qt::white), false, 28);
    colour_button->setToolTip(velqa::tr(tooltip, kTextEffectContext));
    auto* row =
        new ColorRow(colour_button, popup_preset_colors(), [on_color](const QString& text) { on_color(QColor(text)); });
    for (int i = 0; i < row->swatches().size(); ++i)
        row->swatches()[i]->setToolTip(velqa::tr(kPopupPresets[i].second, kTextEffectContext));
    connect(colour_button, &ColorPickerButton::color_changed, this, on_color);
    auto* colours = new QHBoxLayout;
    colours->addStretch();
    colours->addWidget(row);
    colours->addStretch();
    column->addLayout(colours);
    popup_color_rows_.append(row);
    auto* divider = new QFrame(popup);
    divider->setObjectName(QStringLiteral("popupDivider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    // This entry is what eventFilter() and on_effect_toggled() look up; a button without one gets
    // no popup behaviour.
    effect_popups_.insert(button, popup);
    button->installEventFilter(this);
    connect(button, &QPushButton::toggled, this, [this, button](bool on) { on_effect_toggled(button, on); });
    popup->hide();
    return {popup, colour_button};
}

std::pair<QSlider*, QLabel*> TextSettingsPanel::build_opacity_row(HoverPopup* popup, const char* tooltip,
                                                                  std::function<void(int)> on_value)
{
    auto* row = new QHBoxLayout;
    auto* slider = new QSlider(Qt::Horizontal, popup);
    slider->setRange(0, 255);
    slider->setToolTip(velqa::tr(tooltip, kTextEffectContext));
    slider->setFocusPolicy(Qt::NoFocus);
    auto* label = new PlainLabel(popup);
    row->addWidget(slider, 1);
    row->addWidget(label);
    // The cast relies on build_effect_popup() having given the popup a QVBoxLayout, so that has to
    // run first.
    static_cast<QBoxLayout*>(popup->layout())->addLayout(row);
    value_labels_.append(label);
    // The label stays empty here; the set_..._state() call that follows in init_effect_popups()
    // fills it.
    connect(slider, &QSlider::valueChanged, this, std::move(on_value));
    return {slider, label};
}

FourStepSlider* TextSettingsPanel::build_outline_width_row(HoverPopup* popup)
{
    auto* row = new QHBoxLayout;
    outline_row_layout_ = row;
    auto* slider = new FourStepSlider(popup);
    // Left and right end of the slider. scale_effect_popups() draws the labels' icons by this same
    // order.
    const std::pair<double, const char*> samples[] = {{0.04, "Outline: Thin"}, {0.2, "Outline: Extra Thick"}};
    QList<QLabel*> labels;
    for (const auto& [width, tooltip] : samples) {
        auto* label = new PlainLabel(popup);
        label->setAlignment(Qt::AlignCenter);
        label->setToolTip(velqa::tr(tooltip, kTextEffectContext));
        labels.append(label);
        outline_step_labels_.append(label);
    }
    row->addWidget(labels[0]);
    row->addWidget(slider);
    row->addWidget(labels[1]);
    static_cast<QBoxLayout*>(popup->layout())->addLayout(row);
    connect(slider, &QSlider::valueChanged, this, [this](int position) {
        const double width = outline_width_steps().value(position).first;
        // Updated before the early return, so the tooltip names the handle's step even when the
        // width is unchanged. Position 2, for instance, gives "Outline: Thick" and width 0.12.
        update_outline_tooltip(position);
        if (width == outline_width_)
            return;
        outline_width_ = width;
        emit outline_changed(outline_enabled_, outline_color_, outline_width_);
    });
    return slider;
}

// Needs the three effect buttons to exist already. For each effect the order is fixed: build the
// widgets, store them in the members, load the state, then measure. The callbacks and the
// set_..._state() methods use those members, so neither may run before they are assigned.
void TextSettingsPanel::init_effect_popups()
{
    auto [background, background_button] =
        build_effect_popup(background_button_, "Custom Background Color", [this](const QColor& c) {
            background_color_ = c;
            background_color_button_->set_color(c);
            restyle_background_button();
            emit_background();
        });
    background_color_button_ = background_button;
    std::tie(background_opacity_slider_, background_opacity_label_) =
        build_opacity_row(background, "Background Opacity", [this](int value) {
            background_opacity_ = value;
            opacity_percent_text(background_opacity_label_, value);
            restyle_background_button();
            emit_background();
        });
    set_background_state(background_enabled_, background_color_, background_opacity_);
    // Caps the popup at its content's width. The state is loaded first because the percentage text
    // counts in the size hint.
    background->setMaximumWidth(background->sizeHint().width());

    auto [outline, outline_button] =
        build_effect_popup(outline_button_, "Custom Outline Color", [this](const QColor& c) {
            outline_color_ = c;
            outline_color_button_->set_color(c);
            emit outline_changed(outline_enabled_, outline_color_, outline_width_);
        });
    outline_color_button_ = outline_button;
    outline_width_slider_ = build_outline_width_row(outline);
    set_outline_state(outline_enabled_, outline_color_, outline_width_);
    outline->setMaximumWidth(outline->sizeHint().width());

    auto [shadow, shadow_button] = build_effect_popup(shadow_button_, "Custom Shadow Color", [this](const QColor& c) {
        QColor colour = c;
        // The shadow's opacity lives in its colour's alpha and belongs to the slider, so a newly
        // picked colour takes over the old alpha: opaque black picked over a shadow at 128 becomes
        // black at 128.
        colour.setAlpha(shadow_color_.alpha());
        shadow_color_ = colour;
        shadow_color_button_->set_color(colour);
        emit shadow_changed(shadow_enabled_, shadow_color_);
    });
    shadow_color_button_ = shadow_button;
    std::tie(shadow_opacity_slider_, shadow_opacity_label_) =
        build_opacity_row(shadow, "Shadow Opacity", [this](int value) {
            shadow_color_.setAlpha(value);
            opacity_percent_text(shadow_opacity_label_, value);
            emit shadow_changed(shadow_enabled_, shadow_color_);
        });
    set_shadow_state(shadow_enabled_, shadow_color_);
    shadow->setMaximumWidth(shadow->sizeHint().width());
}

// Loads a state into the controls without announcing it as a user's edit, so
// background_changed-style echoes do not go back to whoever supplied it.
void TextSettingsPanel::set_background_state(bool enabled, const QColor& color, int opacity)
{
    background_enabled_ = enabled;
    background_color_ = color;
    background_opacity_ = opacity;
    {
        // Unblocked, setChecked() could open the popup through on_effect_toggled() and setValue()
        // would call emit_background().
        const QSignalBlocker b1(background_button_);
        const QSignalBlocker b2(background_opacity_slider_);
        background_button_->setChecked(enabled);
        background_opacity_slider_->setValue(opacity);
    }
    restyle_background_button();
    background_color_button_->set_color(color);
    // The slider's handler normally writes this text, but it was blocked above.
    opacity_percent_text(background_opacity_label_, opacity);
}

void TextSettingsPanel::set_outline_state(bool enabled, const QColor& color, const QVariant& width)
{
    outline_enabled_ = enabled;
    outline_color_ = color;
    outline_width_ = width.toDouble();
    // A width that equals no step shows as the thickest: 0.1 puts the slider at position 3, while
    // outline_width_ keeps 0.1.
    int position = int(outline_width_steps().size()) - 1;
    for (int i = 0; i < outline_width_steps().size(); ++i) {
        if (outline_width_steps()[i].first == outline_width_) {
            position = i;
            break;
        }
    }
    // Both blockers last to the end of the method, so neither the toggle nor the slider's
    // outline_changed handler runs; the tooltip is therefore refreshed by hand below.
    const QSignalBlocker b1(outline_button_);
    const QSignalBlocker b2(outline_width_slider_);
    outline_button_->setChecked(enabled);
    outline_color_button_->set_color(color);
    outline_width_slider_->setValue(position);
    update_outline_tooltip(position);
}

void TextSettingsPanel::set_shadow_state(bool enabled, const QColor& color)
{
    shadow_enabled_ = enabled;
    shadow_color_ = color;
    const QSignalBlocker b1(shadow_button_);
    const QSignalBlocker b2(shadow_opacity_slider_);
    shadow_button_->setChecked(enabled);
    shadow_color_button_->set_color(color);
    // The alpha is the slider's value as it stands, both running from 0 to 255.
    shadow_opacity_slider_->setValue(color.alpha());
    opacity_percent_text(shadow_opacity_label_, color.alpha());
}

void TextSettingsPanel::update_outline_tooltip(std::optional<int> position)
{
    // Without an argument the slider's current value decides.
    const int at = position.value_or(outline_width_slider_->value());
    outline_width_slider_->setToolTip(velqa::tr(outline_width_steps().value(at).second, kTextEffectContext));
}

// Reapplies every size that depends on the UI scale, and redraws the sample icons and style
// sheets, which also picks up the current theme colours. The popups are measured last, once their
// contents have their new sizes.
void TextSettingsPanel::scale_effect_popups()
{
    for (QBoxLayout* layout : popup_layouts_) {
        layout->setContentsMargins(ui_px(10), ui_px(8), ui_px(10), ui_px(8));
        layout->setSpacing(ui_px(6));
    }
    for (ColorRow* row : popup_color_rows_)
        row->apply_scale();
    // A fixed width keeps the slider from changing length as the text goes from "5%" to "100%".
    for (QLabel* label : value_labels_)
        label->setFixedWidth(ui_px(36));
    // In the order build_outline_width_row() appended the labels; a further label there needs a
    // further width here.
    const double widths[] = {0.04, 0.2};
    for (int i = 0; i < outline_step_labels_.size(); ++i) {
        outline_step_labels_[i]->setFixedSize(ui_px(18), ui_px(18));
        outline_step_labels_[i]->setPixmap(text_effect_icon(ui_px(18), devicePixelRatioF(), widths[i], false));
    }
    if (outline_row_layout_ != nullptr)
        outline_row_layout_->setSpacing(ui_px(5));
    if (outline_width_slider_ != nullptr)
        outline_width_slider_->setFixedWidth(ui_px(108));
    for (HoverPopup* popup : std::as_const(effect_popups_)) {
        popup->set_extra_style(effect_popup_style_sheet());
        // The cap from the previous scale has to go before measuring, or a popup could not grow
        // when the scale does. It is set again from the new size hint.
        popup->setMaximumWidth(QWIDGETSIZE_MAX);
        popup->adjustSize();
        popup->setMaximumWidth(popup->sizeHint().width());
    }
}

void TextSettingsPanel::on_effect_toggled(QPushButton* button, bool on)
{
    HoverPopup* popup = effect_popups_.value(button);
    if (popup == nullptr)
        return;
    // Switching the effect off closes its popup. Switching it on opens the popup only with the
    // mouse over the button, so a toggle made from elsewhere does not bring it up.
    if (!on)
        popup->hide();
    else if (button->underMouse())
        popup->show_for(this, button);
}

bool TextSettingsPanel::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QPushButton*>(watched);
    HoverPopup* popup = button != nullptr ? effect_popups_.value(button) : nullptr;
    if (popup == nullptr)
        return QWidget::eventFilter(watched, event);
    // Hovering opens the popup only while the effect is on.
    if (event->type() == QEvent::Enter && button->isChecked())
        popup->show_for(this, button);
    else if (event->type() == QEvent::Leave)
        popup->hide_timer.start();
    // The button still receives the event and can update its own hover look.
    return false;
}

} // namespace velqa
