#pragma once
// Where a text pin's window stands over its page: a thin bar along the window's right edge with
// a thumb as long as the shown share of the page. It only shows; the wheel and the keys scroll.
// A child of the pin window, over its view. GUI thread.

#include <QWidget>

namespace velqa {

class TextPinScrollBar : public QWidget {
  public:
    explicit TextPinScrollBar(QWidget* window);

    // start and share: the shown rows' first row and count as fractions of the page's.
    void show_position(double start, double share);
    // The thumb in the window's coordinates.
    QRectF thumb() const;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    double start_ = 0;
    double share_ = 1;
};

} // namespace velqa
