#pragma once
// What a canvas view asks of the window that hosts it. The capture editor and the screen
// annotation view implement it; a view finds its host by casting its top-level window.

#include <QPointF>

#include <optional>

class QMouseEvent;
class QWidget;

namespace velqa {

// The host's magnifier next to the pointer.
class MagnifierOverlay {
  public:
    virtual ~MagnifierOverlay() = default;
    virtual void follow(QPointF point) = 0;
    virtual void deactivate() = 0;
    virtual bool should_show() const = 0;
    virtual void zoom_step(int direction) = 0;
};

class CanvasHost {
  public:
    virtual ~CanvasHost() = default;
    virtual MagnifierOverlay* magnifier() = 0;
    virtual bool handles_right_click() const = 0;
    virtual void handle_right_click(QMouseEvent* event) = 0;
    virtual std::optional<bool> has_double_click_action(QMouseEvent* event) = 0;
    virtual bool handles_double_click() const = 0;
    virtual bool handle_double_click(QMouseEvent* event) = 0;
    virtual bool has_default_finish() const = 0;
    virtual void finish_default(QMouseEvent* event) = 0;
    virtual QWidget* host_widget() = 0;
    virtual void update_toolbar_position() = 0;
};

} // namespace velqa
