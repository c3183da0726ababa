#pragma once
// What the system frame would give the frameless clipboard window: dragging it by the areas the
// window allows and resizing it from any edge or corner within a margin, with the matching
// cursor. Works on the plain mouse events the window's event filter passes in. GUI thread.

#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QEvent;
class QObject;
class QWidget;

namespace velqa::clipboard {

class FramelessMixin {
  public:
    // Asked on a left press outside the margin: the object pressed and the point in window
    // coordinates. The default allows no dragging.
    std::function<bool(QObject* watched, QPoint window_pos)> can_drag = [](QObject*, QPoint) { return false; };

    // The window installs itself as event filter on itself and passes the events on.
    void setup_frameless(QWidget* window, int margin);
    // Tracks the mouse over the widget and all its descendants, through the window's filter.
    void track_mouse_of(QWidget* widget);
    // True when the event was consumed.
    bool handle_frameless_event(QObject* watched, QEvent* event);
    // "topleft", "topright", "bottomleft", "bottomright", "left", "right", "top", "bottom" or empty.
    QString edge_at(QPoint window_pos) const;
    // Ends any drag or resize and restores the default cursor; also on hide and show.
    void reset_drag_state();

    bool is_dragging() const { return dragging_; }
    const QString& resize_edge() const { return resize_edge_; }

  protected:
    ~FramelessMixin() = default;

  private:
    void resize_from_edge(QPoint global);
    void update_edge_cursor(const QString& edge);

    QWidget* window_ = nullptr;
    int margin_ = 8;
    bool dragging_ = false;
    std::optional<QPoint> drag_offset_;
    QString resize_edge_;
    std::optional<QPoint> press_pos_;
    std::optional<QRect> start_geometry_;
};

} // namespace velqa::clipboard
