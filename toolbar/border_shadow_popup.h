#pragma once
// The small dark popup that adjusts the capture's border-and-shadow effect: the mode with one
// colour per mode, the size (1 to 50) and whether the effect stays on for every capture. It
// holds copies of the values and reports each change by a signal. GUI thread only.

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QSlider;

namespace velqa {

class ColorPickerButton;

// One mode's row: a press anywhere on it selects the mode.
class BorderShadowGroup : public QWidget {
    Q_OBJECT

  public:
    explicit BorderShadowGroup(QWidget* parent = nullptr);
    std::function<void(QMouseEvent*)> on_press;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class BorderShadowPopup : public QWidget {
    Q_OBJECT

  public:
    explicit BorderShadowPopup(QWidget* parent);

    void apply_style();
    void update_mode_groups();
    void show_at(QWidget* anchor);

    QString mode = QStringLiteral("shadow");
    QString shadow_color = QStringLiteral("#0078FF");
    QString border_color = QStringLiteral("#FF0000");
    QTimer hide_timer;

    BorderShadowGroup* shadow_group() const { return shadow_group_; }
    BorderShadowGroup* border_group() const { return border_group_; }
    ColorPickerButton* shadow_button() const { return shadow_button_; }
    ColorPickerButton* border_button() const { return border_button_; }
    QSlider* size_slider() const { return slider_; }
    QLabel* size_value() const { return value_label_; }
    QCheckBox* persist_box() const { return persist_; }

  signals:
    void mode_changed(const QString& mode);
    void size_changed(int size);
    void shadow_color_changed(const QString& color);
    void border_color_changed(const QString& color);
    void persist_changed(bool persist);
    void visibility_changed(bool visible);

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void init_ui();
    BorderShadowGroup* make_group(const QString& group_mode, ColorPickerButton*& button, QLabel*& label);

    BorderShadowGroup* shadow_group_ = nullptr;
    BorderShadowGroup* border_group_ = nullptr;
    ColorPickerButton* shadow_button_ = nullptr;
    ColorPickerButton* border_button_ = nullptr;
    QLabel* shadow_label_ = nullptr;
    QLabel* border_label_ = nullptr;
    QLabel* size_label_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* value_label_ = nullptr;
    QCheckBox* persist_ = nullptr;
    QPointer<QWidget> anchor_;
};

} // namespace velqa
