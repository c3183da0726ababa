#pragma once
// Where a text pin's window stands over its page: a thin bar along the window's right edge with
// a thumb as long as the shown share of the page. Dragging the thumb moves the page with it; a
// press beside the thumb brings it there. A child of the pin window, over its view. GUI thread.

#include <QWidget>

#include <functional>
#include <optional>

namespace velqa {

class TextPinScrollBar : public QWidget {
  public:
    // moved: the page's share above the window the user asked for (0 .. 1 - share).
    TextPinScrollBar(QWidget* window, std::function<void(double start)> moved);

    // start and share: the shown rows' first row and count as fractions of the page's.
    void show_position(double start, double share);
    // The thumb in the bar's coordinates.
    QRectF thumb() const;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // The start that puts the thumb's top at y.
    double start_at(double thumb_top) const;

    std::function<void(double)> moved_;
    double start_ = 0;
    double share_ = 1;
    // Where in the thumb the press took it; none while not dragged.
    std::optional<double> grip_;
};

} // namespace velqa
