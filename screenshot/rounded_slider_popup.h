#pragma once
// The small dark card with the corner-radius slider (0 to 100) that shows above the rounded
// corners button, or below it near the window's top, and hides 200 ms after the pointer has
// left both. GUI thread.

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QSlider;
class QTimer;

namespace velqa {

class RoundedSliderPopup : public QWidget {
    Q_OBJECT

  public:
    explicit RoundedSliderPopup(QWidget* parent);

    void show_for(QWidget* anchor);
    QSlider* slider() const { return slider_; }
    QLabel* value_label() const { return label_; }
    QTimer* hide_timer() const { return hide_timer_; }

  signals:
    void radius_changed(int radius);

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void apply_scale();

    QHBoxLayout* layout_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* label_ = nullptr;
    QTimer* hide_timer_ = nullptr;
    QPointer<QWidget> anchor_;
};

} // namespace velqa
