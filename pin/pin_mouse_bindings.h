#pragma once
// The user's mouse bindings of a pin: which click, double click or drag of which button with
// which modifiers runs a pin action (close, reset size, thumbnail, copying the selected text, a
// thumbnail region, dragging the content out). A press that some binding may take is held until
// it is clear whether it is a click, a double click or a drag; a single click whose button also
// has a double-click action waits for the double-click interval. Owned by its pin window; a bound
// click runs its pin command over the window's parts. GUI thread.

#include <QPoint>
#include <QPointer>
#include <QString>

#include <optional>

class QMouseEvent;
class QRubberBand;
class QTimer;

namespace velqa {

struct PinParts;
struct MouseActionSpec;

// Whether a press, click or drag can run the action (the window's wheel takes the wheel actions).
// A drag action is a gesture of the bindings themselves; a click action runs its pin command.
bool pin_mouse_action_offered(const MouseActionSpec& row);

struct PinPendingPress {
    Qt::MouseButton button = Qt::NoButton;
    QPoint press_global;
    std::optional<QString> click_action;
    bool region = false;
    bool drag_out = false;
};

class PinMouseBindings {
  public:
    explicit PinMouseBindings(PinParts& parts);
    ~PinMouseBindings();

    // True when a binding took the event; the pin's own handling then does nothing with it.
    bool dispatch(QMouseEvent* event);
    // The first non-wheel action bound to token ("left", "doubleleft", "dragright") for the
    // event's exact modifiers.
    std::optional<QString> find_action(QMouseEvent* event, const QString& token) const;
    void run_action(const QString& action, std::optional<QPoint> global = {});

    bool has_pending_press() const { return pending_press_.has_value(); }
    bool click_waiting() const { return pending_click_; }
    QRubberBand* region_band() const;

  private:
    bool dispatch_double_click(QMouseEvent* event, const QString& name);
    bool dispatch_press(QMouseEvent* event, const QString& name);
    bool dispatch_move(QMouseEvent* event, bool short_distance);
    bool dispatch_release(QMouseEvent* event, const QString& name, bool short_distance);
    QRect band_rect(QPoint global) const;
    void on_click_timer();

    PinParts& parts_;
    std::optional<PinPendingPress> pending_press_;
    bool swallow_release_ = false;
    Qt::MouseButton swallow_button_ = Qt::NoButton;
    QPointer<QRubberBand> region_band_;
    QTimer* click_timer_ = nullptr;
    std::optional<QString> pending_click_action_;
    QPoint pending_click_pos_;
    bool pending_click_ = false;
};

} // namespace velqa
