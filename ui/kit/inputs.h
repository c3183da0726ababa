#pragma once
// The kit's single-line inputs and pickers. LineEdit and ComboBox take the native look while no
// style sheet can reach them and fall back to the shared input sheet for good otherwise (a
// combo box also at its first popup); the spin boxes always use the sheet. All follow the
// theme. GUI thread only.

#include "ui/kit/native_look.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

class QLabel;
class QSlider;
class QStyleOptionComboBox;

namespace velqa {

QString input_style_sheet(const QWidget* widget);

class LineEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit LineEdit(QWidget* parent = nullptr, bool themed = true);

    bool native_look() const { return native_look_; }
    bool style_sheet_latched() const { return style_sheet_latched_; }
    ControlFrameColors frame_colors(int state) const;

  protected slots:
    void _apply_theme();

  protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    bool eligible() const;
    void fall_back();

    bool themed_ = true;
    bool native_look_ = false;
    bool style_sheet_latched_ = false;
};

class ComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit ComboBox(QWidget* parent = nullptr);

    bool native_look() const { return native_look_; }
    bool style_sheet_latched() const { return style_sheet_latched_; }
    ControlFrameColors frame_colors(int state) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void showPopup() override;
    // Without the arrow the current text is centred over the whole width: a narrow box then
    // holds a few more characters.
    void setArrowVisible(bool visible);
    bool arrowVisible() const { return arrow_visible_; }
    // Where the current text is painted (elided to fit).
    QRect text_rect() const;

  protected slots:
    void _apply_theme();

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    bool eligible() const;
    void fall_back();
    QRect text_field(const QStyleOptionComboBox& option) const;

    bool native_look_ = false;
    bool style_sheet_latched_ = false;
    bool arrow_visible_ = true;
};

class SpinBox : public QSpinBox {
    Q_OBJECT
  public:
    explicit SpinBox(QWidget* parent = nullptr);
  protected slots:
    void _apply_theme();
};

class DoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT
  public:
    explicit DoubleSpinBox(QWidget* parent = nullptr);
  protected slots:
    void _apply_theme();
};

class ValueSlider : public QWidget {
    Q_OBJECT
  public:
    explicit ValueSlider(QWidget* parent = nullptr);
    void setRange(int minimum, int maximum);
    QSlider* slider() const { return slider_; }
    QLabel* value_label() const { return value_label_; }

  signals:
    void valueChanged(int value);

  protected slots:
    void _apply_theme();

  private:
    QSlider* slider_ = nullptr;
    QLabel* value_label_ = nullptr;
};

} // namespace velqa
