/*
 * Declares a panel that holds the current text style in plain fields and announces changes through
 * signals, leaving the text on the canvas to whoever listens. State enters by the two load methods
 * and the set_*_state methods, and leaves by the signals or the getters. Each signal has a static
 * save with the same parameters in the same order, so its arguments can be handed on as they are.
 * The free functions and the slider class serve the effect buttons and their popups.
 */
#pragma once
// The text tool's panel: font family and size, bold, italic and underline, the three effects
// (background box, outline, shadow) each with a hover popup of its colour and strength, and the
// text colour. Unlike the other panels it loads the text tool's settings itself and offers the
// static saves the toolbar calls. GUI thread only.

#include <QColor>
#include <QFont>
#include <QMap>
#include <QSlider>
#include <QVariant>
#include <QWidget>

#include <optional>
#include <utility>

class QBoxLayout;
class QFrame;
class QGraphicsItem;
class QLabel;
class QPushButton;

namespace velqa {

class ColorPickerButton;
class ColorRow;
class HoverPopup;
class PillComboBox;
class StepperWidget;

// The outline steps of the outline popup: width fractions and their interface texts.
const QList<std::pair<double, const char*>>& outline_width_steps();
// side is a length already scaled with ui_px. An empty outline_width stands for an icon without
// outline, as apply_scale asks for with the shadow button.
QPixmap text_effect_icon(int side, double dpr, std::optional<double> outline_width, bool shadow);
QString effect_popup_style_sheet();
void opacity_percent_text(QLabel* label, int opacity);

// The outline width slider: four steps, reported on release, with dots on the free steps.
class FourStepSlider : public QSlider {
    Q_OBJECT

  public:
    explicit FourStepSlider(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// Controls placed in the row layout become children of the panel and are deleted with it; the
// getters only lend them. Pointers fetched from here must not outlive the panel.
class TextSettingsPanel : public QWidget {
    Q_OBJECT

  public:
    explicit TextSettingsPanel(QWidget* parent = nullptr);

    // Emits font_changed when the loaded values change a font control, whereas load_from_item
    // blocks the panel's signals for its whole run.
    void load_settings();
    void load_from_item(QGraphicsItem* item);
    void apply_scale();
    void retranslate();

    // Usable without a panel. They write through the shared settings manager, which must be set
    // first.
    static void save_font(const QFont& font);
    static void save_background(bool enabled, const QColor& color, int opacity);
    static void save_outline(bool enabled, const QColor& color, double width);
    static void save_shadow(bool enabled, const QColor& color);

    // The opacity travels apart from the colour; load_from_item passes the colour with alpha 255
    // and the opacity from 0 to 255 beside it.
    void set_background_state(bool enabled, const QColor& color, int opacity);
    // width is a QVariant because it comes from two sources: a number from a text item, or a
    // stored entry that may be empty.
    void set_outline_state(bool enabled, const QColor& color, const QVariant& width);
    // There is no opacity parameter here: the colour's alpha is the shadow's strength.
    void set_shadow_state(bool enabled, const QColor& color);

    // A reference to the field, which changes with the next edit or load; copy it to keep a font.
    const QFont& font() const { return font_; }
    QColor text_color() const { return text_color_; }
    double outline_width() const { return outline_width_; }
    QColor shadow_color() const { return shadow_color_; }
    int background_opacity() const { return background_opacity_; }
    PillComboBox* font_combo() const { return font_combo_; }
    StepperWidget* font_size_stepper() const { return font_size_stepper_; }
    QPushButton* bold_button() const { return bold_button_; }
    QPushButton* italic_button() const { return italic_button_; }
    QPushButton* underline_button() const { return underline_button_; }
    QPushButton* background_button() const { return background_button_; }
    QPushButton* outline_button() const { return outline_button_; }
    QPushButton* shadow_button() const { return shadow_button_; }
    ColorPickerButton* color_button() const { return color_button_; }
    ColorRow* color_row() const { return color_row_; }
    QSlider* background_opacity_slider() const { return background_opacity_slider_; }
    QSlider* shadow_opacity_slider() const { return shadow_opacity_slider_; }
    QLabel* background_opacity_label() const { return background_opacity_label_; }
    QSlider* outline_width_slider() const { return outline_width_slider_; }
    ColorPickerButton* shadow_color_button() const { return shadow_color_button_; }
    // Gives null for a button that has no popup, such as the bold button.
    HoverPopup* effect_popup(QPushButton* button) const { return effect_popups_.value(button); }

  signals:
    void font_changed(const QFont& font);
    void color_changed(const QColor& color);
    // color already has opacity as its alpha, and opacity repeats it as a number, which
    // save_background needs because it stores the colour without alpha.
    void background_changed(bool enabled, const QColor& color, int opacity);
    void outline_changed(bool enabled, const QColor& color, double width);
    void shadow_changed(bool enabled, const QColor& color);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void init_ui();
    void connect_controls();
    void rebuild_font();
    void show_font(const QFont& font);
    void restyle_background_button();
    void emit_background();
    void init_effect_popups();
    std::pair<HoverPopup*, ColorPickerButton*> build_effect_popup(QPushButton* button, const char* tooltip,
                                                                  std::function<void(const QColor&)> on_color);
    std::pair<QSlider*, QLabel*> build_opacity_row(HoverPopup* popup, const char* tooltip,
                                                   std::function<void(int)> on_value);
    FourStepSlider* build_outline_width_row(HoverPopup* popup);
    void scale_effect_popups();
    void update_outline_tooltip(std::optional<int> position = std::nullopt);
    void on_effect_toggled(QPushButton* button, bool on);

    // Either the last font composed from the controls or, after load_from_item, the item's own
    // font unchanged.
    QFont font_;
    QColor text_color_ = Qt::red;
    bool background_enabled_ = false;
    // emit_background replaces this colour's alpha with background_opacity_, so the opacity field
    // is the one that counts.
    QColor background_color_ = QColor(255, 255, 255);
    int background_opacity_ = 255;
    bool outline_enabled_ = false;
    QColor outline_color_ = QColor("#FFFFFF");
    // A fraction, not a pixel count; load_from_item fills it from the item's outline_ratio.
    double outline_width_ = 0.07;
    bool shadow_enabled_ = false;
    // 0x66 is 102 of 255, so the shadow starts at 40% opacity.
    QColor shadow_color_ = QColor(0, 0, 0, 0x66);

    // The control pointers are null until init_ui has run, and the methods that use them mostly
    // don't check.
    PillComboBox* font_combo_ = nullptr;
    StepperWidget* font_size_stepper_ = nullptr;
    QPushButton* bold_button_ = nullptr;
    QPushButton* italic_button_ = nullptr;
    QPushButton* underline_button_ = nullptr;
    QPushButton* background_button_ = nullptr;
    QPushButton* outline_button_ = nullptr;
    QPushButton* shadow_button_ = nullptr;
    ColorPickerButton* color_button_ = nullptr;
    ColorPickerButton* background_color_button_ = nullptr;
    ColorPickerButton* outline_color_button_ = nullptr;
    ColorPickerButton* shadow_color_button_ = nullptr;
    QSlider* background_opacity_slider_ = nullptr;
    QSlider* shadow_opacity_slider_ = nullptr;
    QLabel* background_opacity_label_ = nullptr;
    QLabel* shadow_opacity_label_ = nullptr;
    FourStepSlider* outline_width_slider_ = nullptr;
    QStringList font_families_;
    // The family of the font in the program's names ("Segoe UI"), which the combo shows as its
    // installed counterpart and the settings store as it is.
    QString family_;
    QMap<QPushButton*, HoverPopup*> effect_popups_;
    // Each button with the style declaration that makes its letter look like its effect;
    // apply_scale builds the sheets from it.
    QList<std::pair<QPushButton*, QString>> style_buttons_;
    ColorRow* color_row_ = nullptr;
    QList<QBoxLayout*> popup_layouts_;
    QList<ColorRow*> popup_color_rows_;
    QList<QLabel*> value_labels_;
    // retranslate expects two entries, the thin end at 0 and the extra thick end at 1.
    QList<QLabel*> outline_step_labels_;
    QBoxLayout* outline_row_layout_ = nullptr;
};

} // namespace velqa
