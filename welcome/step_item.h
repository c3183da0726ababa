#pragma once
// One bar of the wizard's five-step indicator: current, done or ahead, reachable by click and
// by keyboard. GUI thread only.

#include <QWidget>

namespace velqa {

class StepItem : public QWidget {
    Q_OBJECT
  public:
    StepItem(int index, QWidget* parent = nullptr);
    // The fill the bar paints now, as a colour text of the wizard theme.
    QString fill_color() const;

    int index = 0;
    bool hovered = false;
    bool current = false;
    bool done = false;

  signals:
    void clicked(int index);

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velqa
