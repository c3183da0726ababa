#pragma once
// The selection rectangle of a capture: drawn by the user, then confirmed once; every change is
// announced. Scene coordinates.

#include <QObject>
#include <QRectF>

namespace velqa {

// The part of a selection under the pointer: corners and edge midpoints row by row from the
// top-left, then the inside.
namespace SelectionHandle {
enum : int { None = 0, TopLeft, Top, TopRight, Left, Right, BottomLeft, Bottom, BottomRight, Move };
}

class SelectionModel : public QObject {
    Q_OBJECT

  public:
    explicit SelectionModel(QObject* parent = nullptr) : QObject(parent) {}

    QRectF rect() const { return rect_; }
    bool is_drawn() const { return drawn_; }
    bool is_confirmed() const { return confirmed_; }
    bool is_dragging() const { return dragging_; }

    void set_drawn(bool drawn) { drawn_ = drawn; }
    // Grows a smaller rectangle to the minimum size; an equal one changes nothing.
    void set_rect(const QRectF& rect);
    // Selects exactly rect at once, below the minimum too.
    void confirm(const QRectF& rect);
    // Confirms a drawn, non-empty rectangle.
    void confirm_current();
    void clear();
    void begin_drag();
    void end_drag();

    double minimum_width = 8.0;
    double minimum_height = 8.0;

  signals:
    void rectChanged(const QRectF& rect);
    void confirmed(const QRectF& rect);
    void draggingChanged(bool dragging);

  private:
    QRectF rect_{0, 0, 0, 0};
    bool drawn_ = false;
    bool confirmed_ = false;
    bool dragging_ = false;
};

} // namespace velqa
