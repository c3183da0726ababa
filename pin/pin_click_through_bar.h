#pragma once
// The small bar above a click-through pin: the pin takes no pointer input at all, so the bar
// keeps it movable, sets its opacity and leaves click-through, over the pin's context. GUI thread.

#include <QLabel>
#include <QWidget>

class QPushButton;
class QSlider;

namespace velqa {

class PinContext;

class PinClickThroughMoveHandle : public QLabel {
  public:
    explicit PinClickThroughMoveHandle(const PinContext& context);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    const PinContext& context_;
};

class PinClickThroughBar : public QWidget {
  public:
    explicit PinClickThroughBar(const PinContext& context);

    void set_opacity(double value);
    void reposition();
    void apply_scale();
    void setVisible(bool visible) override;
    int slider_value() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const PinContext& context_;
    PinClickThroughMoveHandle* move_handle_ = nullptr;
    QLabel* opacity_label_ = nullptr;
    QSlider* opacity_slider_ = nullptr;
    QLabel* value_label_ = nullptr;
    QPushButton* close_button_ = nullptr;
};

} // namespace velqa
