#pragma once
// The program's own compact colour dialog: a saturation/value square, hue and opacity sliders,
// a screen eyedropper and text inputs in a chosen format. It keeps the HSV state apart from the
// colour so that the hue survives greys and black, and reports every change live.
// GUI thread only; one dialog per choose_color call.

#include "toolbar/color_text_format.h"
#include "ui/kit/frameless_window.h"

#include <QColor>
#include <QMetaObject>
#include <QPoint>
#include <QTimer>

#include <optional>

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velqa {

class ColorSlider;
class ColorSquare;

class ColorPickerDialog : public FrostedFramelessDialog {
    Q_OBJECT

  public:
    // Which inputs a change came from, so that those are not rewritten under the user.
    enum class ColorSource { Square = 0, HueSlider = 1, AlphaSlider = 2, Text = 3, AlphaText = 4, External = 5 };

    ColorPickerDialog(const QColor& initial, bool show_alpha, QWidget* parent = nullptr);
    ~ColorPickerDialog() override;

    QColor current_color() const { return current_; }
    QColor selected_color() const { return selected_; }
    ColorTextFormat format() const;
    std::optional<int> parse_alpha_text() const;

    // For tests and the gallery.
    QLineEdit* hex_input() const { return hex_input_; }
    QLineEdit* component_input(int i) const { return component_inputs_[i]; }
    QLineEdit* alpha_input() const { return alpha_input_; }
    QComboBox* format_combo() const { return format_combo_; }
    ColorSlider* hue_slider() const { return hue_slider_; }
    ColorSlider* alpha_slider() const { return alpha_slider_; }
    ColorSquare* square() const { return square_; }
    double hue() const { return hue_; }
    double saturation() const { return saturation_; }
    double hsv_value() const { return value_; }
    bool picking() const { return picking_; }

    void start_picking();
    void stop_picking();
    void pick_at(QPoint global);

  public slots:
    void done(int result) override;

  signals:
    void currentColorChanged(const QColor& color);
    void colorSelected(const QColor& color);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void build();
    void connect_parts();
    void set_from_color(const QColor& color, ColorSource source);
    void update_from_hsv(ColorSource source);
    void set_color(QColor color, ColorSource source);
    void sync_inputs(ColorSource source);
    QString input_text() const;
    void apply_text(bool live);
    void update_input_layout();
    void apply_theme();
    void track_cursor();
    bool filter_picking_event(QEvent* event);
    bool filter_input_event(QObject* watched, QEvent* event);
    bool input_text_valid(QObject* input) const;
    QList<QLineEdit*> all_inputs() const;

    const bool show_alpha_;
    double hue_ = 0;
    double saturation_ = 0;
    double value_ = 1;
    QColor current_;
    QColor selected_;

    bool picking_ = false;
    bool saved_mouse_tracking_ = false;
    QColor saved_color_;
    double saved_hue_ = 0;
    double saved_saturation_ = 0;
    double saved_value_ = 1;
    QPoint last_cursor_;
    QTimer tracking_timer_;
    QMetaObject::Connection state_connection_;

    ColorSquare* square_ = nullptr;
    ColorSlider* hue_slider_ = nullptr;
    ColorSlider* alpha_slider_ = nullptr;
    QComboBox* format_combo_ = nullptr;
    QFrame* value_group_ = nullptr;
    QLineEdit* hex_input_ = nullptr;
    QLineEdit* component_inputs_[3] = {};
    QFrame* component_separators_[2] = {};
    QFrame* alpha_separator_ = nullptr;
    QLineEdit* alpha_input_ = nullptr;
    QToolButton* eyedropper_ = nullptr;
    QFrame* line_ = nullptr;
    QPushButton* ok_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
};

// Places window below anchor (above when there is no room), inside the available area.
void position_near_anchor(QWidget* window, QWidget* anchor);

} // namespace velqa
