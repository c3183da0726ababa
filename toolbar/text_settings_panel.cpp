/*
 * Builds the text tool's settings row and keeps three forms of the same state in step: the
 * controls, the panel's font and colour fields, and the tool's stored key-value entries. A user's
 * edit runs from a control's signal into rebuild_font or an effect handler, which updates the
 * field and then emits the panel's own signal. Loading runs the other way: load_settings and
 * load_from_item write fields and controls, the first with signals live, the second with them
 * blocked. The static saves touch no panel, they just turn signal arguments into entries. The
 * controls must exist before connect_controls, apply_scale or retranslate runs.
 */
#include "toolbar/text_settings_panel.h"

#include "canvas/items/text_item.h"
#include "canvas/widgets/color_picker_button.h"
#include "core/environment.h"
#include "platform/base/font_families.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/color_chooser.h"
#include "toolbar/color_row.h"
#include "toolbar/frosted_background.h"
#include "toolbar/hover_popup.h"
#include "toolbar/panel_controls.h"
#include "toolbar/panel_helpers.h"
#include "toolbar/panel_style.h"
#include "toolbar/toolbar_context.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace velqa {

namespace {

// Passed along with each tooltip text here, so a text repeated in init_ui and retranslate has to
// be spelled the same in both to reach the same translation.
const char* const kTextSettingsContext = "TextSettingsPanel";

QString text_panel_text(const char* text)
{
    return velqa::tr(text, kTextSettingsContext);
}

// Takes the untranslated tooltip text. The button has no parent until the row layout takes it,
// which makes it a child of the panel. Without focus, a click leaves the keyboard with the widget
// that had it.
QPushButton* make_toggle(const QString& text, const char* tooltip)
{
    auto* button = new QPushButton(text);
    button->setCheckable(true);
    button->setToolTip(text_panel_text(tooltip));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The stepper value of a loaded font: its point size, else its fractional size, else 16.
int stepper_size_of(const QFont& font)
{
    // pointSize() is -1 for a font sized in pixels, and pointSizeF() is too, so such a font ends
    // at 16. A size of 0.4 points gives 0 here, rounds to 0 again below, and the final max lifts
    // it to 1.
    int size = font.pointSize();
    if (size < 1)
        size = font.pointSizeF() > 0 ? int(round_half_even(font.pointSizeF())) : 16;
    return std::max(1, size);
}

// Goes through the shared settings manager, which must be set by then. The result can be null,
// which load_settings checks for.
ToolSettings* text_settings()
{
    return toolbar_settings()->find_tool_settings(QStringLiteral("text"));
}

// The keys have to match those load_settings reads, such as "font_size"; a key spelled differently
// would be stored but not loaded again.
void save_text(const QVariantMap& values)
{
    toolbar_settings()->update_tool_settings(QStringLiteral("text"), values, true);
}

} // namespace

// The order matters. init_ui picks the combo's entry from family_, so that is set first.
// connect_controls comes last because filling the combo changes its current text: with the
// connection in place, rebuild_font would run while the stepper and the buttons are still null.
TextSettingsPanel::TextSettingsPanel(QWidget* parent) : QWidget(parent)
{
    family_ = default_font_family();
    font_ = tool_font(family_);
    font_.setPointSize(16);
    // With a translucent background Qt fills nothing behind the panel, so paintEvent has to draw
    // it.
    setAttribute(Qt::WA_TranslucentBackground);
    font_families_ = font_family_candidates();
    init_ui();
    connect_controls();
}

void TextSettingsPanel::init_ui()
{
    auto* row = new QHBoxLayout(this);
    font_combo_ = new PillComboBox;
    // The list names the families installed here, each once, with the first family of the
    // program's own names that maps onto it, which a choice stores.
    for (const QString& family : font_families_) {
        // The item's text is the installed name and its data the program's own name. If two
        // candidates both map onto "Noto Sans", the second finds the item present and is skipped,
        // so the data stays the first one's name.
        const QString installed = platform::installed_font_family(family);
        if (font_combo_->findText(installed, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            font_combo_->addItem(installed, family);
    }
    // findText gives -1 when no item shows the default family, and the first item is selected
    // instead. family_ then differs from the shown item until rebuild_font notices the mismatch
    // and takes the item's data.
    const int current =
        font_combo_->findText(platform::installed_font_family(family_), Qt::MatchExactly | Qt::MatchCaseSensitive);
    font_combo_->setCurrentIndex(current >= 0 ? current : 0);
    font_combo_->setToolTip(text_panel_text("Font"));
    font_combo_->setMaxVisibleItems(15);
    row->addWidget(font_combo_);

    font_size_stepper_ = new StepperWidget(16, 8, 144, QString());
    font_size_stepper_->set_tooltip(text_panel_text("Font Size"));
    row->addWidget(font_size_stepper_);

    bold_button_ = make_toggle(QStringLiteral("B"), "Bold");
    italic_button_ = make_toggle(QStringLiteral("I"), "Italic");
    underline_button_ = make_toggle(QStringLiteral("U"), "Underline");
    // Kept as pairs because apply_scale writes each button's whole style sheet anew and needs the
    // declaration every time.
    style_buttons_ = {{bold_button_, QStringLiteral("font-weight: bold;")},
                      {italic_button_, QStringLiteral("font-style: italic;")},
                      {underline_button_, QStringLiteral("text-decoration: underline;")}};
    background_button_ = make_toggle(QStringLiteral("BG"), "Text Background");
    // This button and the shadow button carry no text; apply_scale gives them their icons.
    outline_button_ = make_toggle(QString(), "Text Outline");
    shadow_button_ = make_toggle(QString(), "Text Shadow");
    for (QPushButton* button :
         {bold_button_, italic_button_, underline_button_, background_button_, outline_button_, shadow_button_})
        row->addWidget(button);
    row->addWidget(make_panel_separator());

    color_button_ = make_color_button(text_color_, true, 28);
    color_button_->setToolTip(text_panel_text("Custom Color"));
    // The field is set before the signal goes out, so a slot that asks text_color() already gets
    // the new colour.
    color_row_ = new ColorRow(color_button_, preset_colors(), [this](const QString& text) {
        text_color_ = QColor(text);
        color_button_->set_color(text_color_);
        emit color_changed(text_color_);
    });
    row->addWidget(color_row_);
    row->addStretch();
    // The popups belong to the effect buttons made above, and apply_scale scales them too, so this
    // call stands between the two.
    init_effect_popups();
    apply_scale();
}

// Meant to run once: a second run would double the connections, and each change would be announced
// twice. The five font controls share one slot that reads them all again, while each effect has a
// handler for its own field.
void TextSettingsPanel::connect_controls()
{
    connect(font_combo_, &QComboBox::currentTextChanged, this, &TextSettingsPanel::rebuild_font);
    connect(font_size_stepper_, &StepperWidget::valueChanged, this, &TextSettingsPanel::rebuild_font);
    for (QPushButton* button : {bold_button_, italic_button_, underline_button_})
        connect(button, &QPushButton::toggled, this, &TextSettingsPanel::rebuild_font);
    connect(color_button_, &ColorPickerButton::color_changed, this, [this](const QColor& c) {
        text_color_ = c;
        emit color_changed(c);
    });
    // toggled fires for a setChecked from code as well as for a click, as long as the state
    // changes and the button's signals are not blocked. The button is restyled here because its
    // fill shows the background colour while it is on.
    connect(background_button_, &QPushButton::toggled, this, [this](bool on) {
        background_enabled_ = on;
        restyle_background_button();
        emit_background();
    });
    connect(outline_button_, &QPushButton::toggled, this, [this](bool on) {
        outline_enabled_ = on;
        emit outline_changed(on, outline_color_, outline_width_);
    });
    connect(shadow_button_, &QPushButton::toggled, this, [this](bool on) {
        shadow_enabled_ = on;
        emit shadow_changed(on, shadow_color_);
    });
}

// Composes the font from scratch out of all five controls, whichever of them changed. Attributes
// the panel has no control for, such as the letter spacing of a loaded item's font, are therefore
// replaced by those of tool_font on the first edit.
void TextSettingsPanel::rebuild_font()
{
    // A family that maps onto the shown one stays as named ("Arial" where "Noto Sans" shows), so
    // that loading a stored family never rewrites it; another choice takes the item's family.
    if (platform::installed_font_family(family_) != font_combo_->currentText())
        family_ = font_combo_->currentData().toString();
    QFont font = tool_font(family_);
    // Qt refuses a point size of 0 or less and would keep the previous one.
    font.setPointSize(std::max(1, font_size_stepper_->value()));
    // Just two weights come out of here. A loaded font of weight 600 checks the bold button, and
    // the next rebuild turns it into 700.
    font.setWeight(bold_button_->isChecked() ? QFont::Bold : QFont::Normal);
    font.setItalic(italic_button_->isChecked());
    font.setUnderline(underline_button_->isChecked());
    font_ = font;
    emit font_changed(font_);
}

// Joins the two fields on a copy, leaving background_color_ as it is: white with opacity 128 is
// sent as (255, 255, 255, 128) together with 128. load_from_item does the reverse split.
void TextSettingsPanel::emit_background()
{
    QColor colour = background_color_;
    colour.setAlpha(background_opacity_);
    emit background_changed(background_enabled_, colour, background_opacity_);
}

// Puts a font into the controls. A family with no matching item leaves the combo and family_ as
// they were, while size and style still follow the font.
void TextSettingsPanel::show_font(const QFont& font)
{
    const int index = font_combo_->findText(platform::installed_font_family(font.family()),
                                            Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        // Must come before setCurrentIndex. With live signals that call runs rebuild_font, which
        // keeps family_ only if it maps onto the shown text; set afterwards, font_changed would go
        // out with the item's family instead of the loaded one.
        family_ = font.family();
        font_combo_->setCurrentIndex(index);
    }
    font_size_stepper_->set_value(stepper_size_of(font));
    // Medium (500) counts as not bold, DemiBold (600) as bold. save_font uses the same limit, so
    // button and stored flag agree.
    bold_button_->setChecked(font.weight() > 500);
    italic_button_->setChecked(font.italic());
    underline_button_->setChecked(font.underline());
}

void TextSettingsPanel::load_settings()
{
    ToolSettings* settings = text_settings();
    // Without settings for the tool the panel keeps the state it has.
    if (settings == nullptr)
        return;
    auto value = [settings](const char* key, const QVariant& fallback = {}) {
        return settings->value(QString::fromLatin1(key), fallback);
    };
    QFont font = tool_font(resolve_font_family(value("font_family", QString()).toString()));
    // A stored value that is no number becomes 0, which setPointSize refuses along with negative
    // sizes; the size tool_font gave then stays.
    font.setPointSize(value("font_size", 16).toInt());
    font.setWeight(value("font_bold", false).toBool() ? QFont::Bold : QFont::Normal);
    font.setItalic(value("font_italic", false).toBool());
    font.setUnderline(value("font_underline", false).toBool());
    // Signals are live here, so each control that changes runs rebuild_font and emits
    // font_changed. The earlier emissions mix new and old values; the last one carries the
    // complete font.
    show_font(font);
    text_color_ = QColor(value("color", QStringLiteral("#FF0000")).toString());
    color_button_->set_color(text_color_);
    set_background_state(value("background_enabled", false).toBool(),
                         QColor(value("background_color", QStringLiteral("#FFFFFF")).toString()),
                         value("background_opacity", 255).toInt());
    // Outline and shadow are read without fallbacks. Where value() hands back that empty fallback,
    // the setters receive false, an invalid colour and an empty QVariant, so a missing width can
    // be told from a width of 0.
    set_outline_state(value("outline_enabled").toBool(), QColor(value("outline_color").toString()),
                      value("outline_width"));
    set_shadow_state(value("shadow_enabled").toBool(), QColor(value("shadow_color").toString()));
}

// Accepts any QGraphicsTextItem for font and colour; the effects are read just from a TextItem. A
// null or other item leaves the panel unchanged.
void TextSettingsPanel::load_from_item(QGraphicsItem* item)
{
    auto* text = dynamic_cast<QGraphicsTextItem*>(item);
    if (text == nullptr)
        return;
    // Keeps the panel's own signals back, so showing an item is not announced as an edit. It does
    // not silence the child controls, which are objects of their own and need the blockers below.
    const QSignalBlocker blocker(this);
    {
        const QSignalBlocker b1(font_combo_);
        const QSignalBlocker b2(font_size_stepper_);
        const QSignalBlocker b3(bold_button_);
        const QSignalBlocker b4(italic_button_);
        const QSignalBlocker b5(underline_button_);
        show_font(text->font());
        // Taken over unchanged, so font() returns the item's exact font, including what the
        // controls can't show, until the next rebuild.
        font_ = text->font();
    }
    if (auto* marked = dynamic_cast<TextItem*>(item)) {
        // The item keeps opacity in the colour's alpha, the panel apart from it: (255, 255, 0,
        // 128) becomes opaque yellow and opacity 128.
        QColor opaque = marked->background_color;
        opaque.setAlpha(255);
        set_background_state(marked->background_enabled, opaque, marked->background_color.alpha());
        set_outline_state(marked->outline_enabled, marked->outline_color, marked->outline_ratio);
        set_shadow_state(marked->shadow_enabled, marked->shadow_color);
    }
    text_color_ = text->defaultTextColor();
    color_button_->set_color(text_color_);
}

// The weight is reduced to a flag, so 600 is stored as bold and loads as 700. Expects a font with
// a point size, as rebuild_font makes them; pointSize() of a pixel-sized font is -1.
void TextSettingsPanel::save_font(const QFont& font)
{
    save_text({{"font_family", font.family()},
               {"font_size", font.pointSize()},
               {"font_bold", font.weight() > 500},
               {"font_italic", font.italic()},
               {"font_underline", font.underline()}});
}

void TextSettingsPanel::save_background(bool enabled, const QColor& color, int opacity)
{
    // name() writes #RRGGBB and drops the alpha that background_changed put into the colour, which
    // is why opacity has its own entry.
    save_text({{"background_enabled", enabled}, {"background_color", color.name()}, {"background_opacity", opacity}});
}

void TextSettingsPanel::save_outline(bool enabled, const QColor& color, double width)
{
    save_text({{"outline_enabled", enabled}, {"outline_color", color.name()}, {"outline_width", width}});
}

void TextSettingsPanel::save_shadow(bool enabled, const QColor& color)
{
    // The shadow has no opacity entry, so its alpha goes into the name: black with alpha 0x66 is
    // stored as "#66000000", a form QColor reads back.
    save_text({{"shadow_enabled", enabled}, {"shadow_color", color.name(QColor::HexArgb)}});
}

// Radius and font size are written into the sheet as plain pixels, so this has to run again after
// a scale change as well as after a toggle or a new colour.
void TextSettingsPanel::restyle_background_button()
{
    if (!background_button_->isChecked()) {
        background_button_->setStyleSheet(
            themed_panel_sheet(QStringLiteral("\n                QPushButton {\n                    "
                                              "background-color: transparent;\n                    border: "
                                              "none;\n                    border-radius: %1px;\n          "
                                              "          font-size: %2px;\n                }\n             "
                                              "   QPushButton:hover {\n                    "
                                              "background-color: rgba(15, 23, 42, 0.06);\n                "
                                              "}\n            ")
                                   .arg(ui_px(8))
                                   .arg(ui_px(12))));
        return;
    }
    const QColor c = background_color_;
    // A weighted brightness: the weights add up to 10, so 1280 stands for a mean of 128. Pure red
    // gives 765 and gets white text, pure green 1530 and white 2550 get black. Opacity plays no
    // part.
    const bool dark = 3 * c.red() + 6 * c.green() + c.blue() < 1280;
    // This sheet does not pass through themed_panel_sheet, unlike the one above, so the fill is
    // the chosen colour itself. The arg calls fill the markers in ascending order and must keep
    // their sequence.
    background_button_->setStyleSheet(QStringLiteral("\n                QPushButton {\n                    "
                                                     "background-color: rgba(%1, %2, %3, %4);\n                    "
                                                     "color: %5;\n                    border: 1px solid rgba(15, 23, "
                                                     "42, 0.2);\n                    border-radius: %6px;\n           "
                                                     "         font-size: %7px;\n                }\n            ")
                                          .arg(c.red())
                                          .arg(c.green())
                                          .arg(c.blue())
                                          .arg(std::clamp(background_opacity_, 0, 255))
                                          .arg(dark ? QStringLiteral("#ffffff") : QStringLiteral("#000000"))
                                          .arg(ui_px(8))
                                          .arg(ui_px(12)));
}

// Recomputes the sizes that were fixed in pixels, so it has to run after each scale change. It can
// be repeated freely, since it starts from unscaled constants and replaces each style sheet whole.
void TextSettingsPanel::apply_scale()
{
    setStyleSheet(
        build_panel_style_sheet(true, 112, 140) +
        themed_panel_sheet(
            QStringLiteral("\n            QCheckBox {\n                spacing: %1px;\n                "
                           "background-color: transparent;\n                border: none;\n                "
                           "font-family: %2;\n                font-size: %3px;\n                color: #333;\n "
                           "           }\n        ")
                .arg(ui_px(5))
                .arg(panel_font_family)
                .arg(ui_px(12))));
    layout()->setContentsMargins(ui_px(12), ui_px(6), ui_px(12), ui_px(6));
    layout()->setSpacing(ui_px(10));
    font_combo_->view()->setMinimumWidth(ui_px(200));
    font_size_stepper_->set_stepper_width(ui_px(54));
    for (const auto& [button, declaration] : style_buttons_) {
        button->setFixedSize(ui_px(28), ui_px(28));
        button->setStyleSheet(QStringLiteral("\n                QPushButton {\n                    %1\n              "
                                             "      font-size: %2px;\n                    font-family: Arial, "
                                             "sans-serif;\n                }\n            ")
                                  .arg(declaration)
                                  .arg(ui_px(14)));
    }
    // The icons are drawn for the current pixel ratio. The outline icon gets a width and no
    // shadow, the shadow icon a shadow and no width.
    const double dpr = devicePixelRatioF();
    outline_button_->setIcon(QIcon(text_effect_icon(ui_px(18), dpr, 0.07, false)));
    shadow_button_->setIcon(QIcon(text_effect_icon(ui_px(18), dpr, std::nullopt, true)));
    for (QPushButton* button : {background_button_, outline_button_, shadow_button_}) {
        button->setFixedSize(ui_px(28), ui_px(28));
        button->setIconSize(QSize(ui_px(18), ui_px(18)));
    }
    restyle_background_button();
    color_row_->apply_scale();
    scale_effect_popups();
    // Comes after the row, the buttons and the colours have their new sizes, because it fits the
    // panel to them.
    adjustSize();
    update();
}

// Letters such as "B" and "BG" stay the same in each language; just the tooltips are looked up
// again. Each widget in the table is used without a null check, so init_ui must have made them
// all.
void TextSettingsPanel::retranslate()
{
    font_combo_->setToolTip(text_panel_text("Font"));
    font_size_stepper_->set_tooltip(text_panel_text("Font Size"));
    const std::pair<QWidget*, const char*> tooltips[] = {
        {bold_button_, "Bold"},
        {italic_button_, "Italic"},
        {underline_button_, "Underline"},
        {background_button_, "Text Background"},
        {outline_button_, "Text Outline"},
        {shadow_button_, "Text Shadow"},
        {color_button_, "Custom Color"},
        {background_color_button_, "Custom Background Color"},
        {background_opacity_slider_, "Background Opacity"},
        {outline_color_button_, "Custom Outline Color"},
        {shadow_color_button_, "Custom Shadow Color"},
        {shadow_opacity_slider_, "Shadow Opacity"},
    };
    for (const auto& [widget, text] : tooltips)
        widget->setToolTip(text_panel_text(text));
    // The labels are reached by position, the thin end first, so they are touched only when both
    // are there.
    if (outline_step_labels_.size() == 2) {
        outline_step_labels_[0]->setToolTip(text_panel_text("Outline: Thin"));
        outline_step_labels_[1]->setToolTip(text_panel_text("Outline: Extra Thick"));
    }
    // Kept out of the table because it has a method of its own, called here without a position.
    update_outline_tooltip();
}

void TextSettingsPanel::paintEvent(QPaintEvent*)
{
    paint_frosted_background(this);
}

} // namespace velqa
