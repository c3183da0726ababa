#pragma once
// The kit's on/off controls: the painted toggle switch with its sliding knob, the labelled
// switch button and the check box with an animated fill. Sizes follow the widget's own dialog
// scale factor. GUI thread only.

#include <QAbstractButton>
#include <QCheckBox>
#include <QVariantAnimation>

class QPropertyAnimation;

namespace velqa {

// from + (to - from) * t on each of red, green, blue and alpha.
QColor mix_colors(const QColor& from, const QColor& to, double t);

// A checkable button: clicks, Space, groups and the accessible checked state come from
// QAbstractButton; Return and Enter toggle it as well.
class SwitchButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(double progress READ progress WRITE set_progress)
  public:
    explicit SwitchButton(QWidget* parent = nullptr);

    void set_compact(bool compact);
    bool compact() const { return compact_; }
    double progress() const { return progress_; }
    void set_progress(double progress);
    QColor mix_color(const QColor& from, const QColor& to) const { return mix_colors(from, to, progress_); }
    QPropertyAnimation* knob_animation() const { return knob_animation_; }
    QSize sizeHint() const override { return size(); }

  signals:
    // toggled() under the kit's name: emitted whenever the state changes.
    void checkedChanged(bool checked);

  protected slots:
    void _apply_theme();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    friend class LabeledSwitch;
    void animate_to(bool checked);
    bool compact_ = false;
    double progress_ = 0;
    QPropertyAnimation* knob_animation_ = nullptr;
};

class LabeledSwitch : public QAbstractButton {
    Q_OBJECT
  public:
    explicit LabeledSwitch(const QString& text = {}, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    SwitchButton* switch_button = nullptr;

  protected slots:
    void _apply_theme();

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

class CheckBox : public QCheckBox {
    Q_OBJECT
  public:
    explicit CheckBox(const QString& text = {}, QWidget* parent = nullptr);
    double progress() const { return progress_; }
    QColor mix_color(const QColor& from, const QColor& to) const { return mix_colors(from, to, progress_); }
    // The check mark's pen width for an indicator box of this width.
    static double check_pen_width(double box_width);

  protected slots:
    void _apply_theme();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void animate_to(bool checked);
    double progress_ = 0;
    QVariantAnimation check_animation_;
};

} // namespace velqa
