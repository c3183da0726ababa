#pragma once
// The frame drawn around a pin while it is locked or while its border is on: orange when locked,
// the accent colour while the pin or its toolbar is the active window, grey otherwise. A child
// of the pin window that lets every mouse event through; found among the window's children by its
// class. GUI thread.

#include <QColor>
#include <QWidget>

namespace velqa {

// The frame's colour for a pin's state; accent is the program's theme colour.
QColor pin_border_color(bool locked, bool active, const QColor& accent);

class PinBorderOverlay : public QWidget {
    Q_OBJECT

  public:
    PinBorderOverlay(QWidget* window, const QColor& color);

    QColor color() const { return color_; }
    // Repaints only the frame's band when the colour changes.
    void set_color(const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor color_;
};

} // namespace velqa
