#pragma once
// What a window blocked by a long task's progress window shows while it waits: a dim layer over
// all of it and, along its top, a line that says when it can be used again. The progress window
// stands in the middle of the window it blocks; without this the window under it takes no click
// and says nothing of why. Lives as long as the task's wait. GUI thread.

#include <QWidget>

class QLabel;

namespace velqa::clipboard {

class BusyVeil : public QWidget {
  public:
    // Shown at once over the whole of window, raised above its children.
    BusyVeil(QWidget* window, const QString& text);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void cover();
    void restyle();

    QLabel* label_ = nullptr;
};

} // namespace velqa::clipboard
