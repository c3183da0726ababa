#pragma once
// The small bar above a click-through pin: the pin takes no pointer input at all, so the bar
// keeps it movable, sets its opacity and leaves click-through, asking the pin's frames. GUI thread.

#include <QLabel>
#include <QWidget>

class QPushButton;
class QSlider;

namespace velqa {

class PinClickThroughFrame;
class PinFrame;

class PinClickThroughMoveHandle : public QLabel {
  public:
    PinClickThroughMoveHandle(PinFrame& frame, PinClickThroughFrame& bar_frame);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    PinFrame& frame_;
    PinClickThroughFrame& bar_frame_;
};

class PinClickThroughBar : public QWidget {
  public:
    // Above the pin's window, which it follows.
    PinClickThroughBar(const QWidget& window, PinFrame& frame, PinClickThroughFrame& bar_frame);

    void set_opacity(double value);
    void reposition();
    void apply_scale();
    void setVisible(bool visible) override;
    int slider_value() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const QWidget& window_;
    PinFrame& frame_;
    PinClickThroughFrame& bar_frame_;
    PinClickThroughMoveHandle* move_handle_ = nullptr;
    QLabel* opacity_label_ = nullptr;
    QSlider* opacity_slider_ = nullptr;
    QLabel* value_label_ = nullptr;
    QPushButton* close_button_ = nullptr;
};

} // namespace velqa
