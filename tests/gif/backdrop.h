#pragma once
// A flat blue window for the recorder tests to record, counting the presses that reach it.
#include <QColor>
#include <QPainter>
#include <QRect>
#include <QWidget>

namespace velqa::test {

class Backdrop : public QWidget {
  public:
    explicit Backdrop(const QRect& rect)
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setGeometry(rect);
    }
    int presses = 0;

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(40, 110, 200)); }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

} // namespace velqa::test
