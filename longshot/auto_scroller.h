#pragma once
// Scrolls the content under the capture region by itself: one wheel step, a frame asked of the
// owner 80 ms later, the stitcher's answer awaited, the next step 240 ms after the last, until the
// content stops moving, a step fails, the user moves the mouse or stops it.

#include "longshot/stitch_frame.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QTimer>

#include <functional>
#include <optional>

namespace velqa {

struct CursorAccess {
    std::function<QPoint()> read;     // empty: QCursor::pos
    std::function<void(QPoint)> move; // empty: QCursor::setPos
};

class AutoScroller : public QObject {
    Q_OBJECT

  public:
    // capture: grabs and submits a frame, then calls back once with its id (none when the grab failed).
    using CaptureFunction = std::function<void(std::function<void(std::optional<int>)>)>;
    using WheelFunction = std::function<void(int delta, bool horizontal)>;

    static constexpr int kNotch = 120;
    static constexpr int kCaptureDelayMs = 80;
    static constexpr int kStepIntervalMs = 240;
    static constexpr int kMouseCheckMs = 30;
    static constexpr int kStillResults = 3;

    AutoScroller(CaptureFunction capture, WheelFunction wheel, CursorAccess cursor, QObject* parent = nullptr);

    // Ignored while running; forward unset continues the way the content last moved.
    void start(QPoint point, bool horizontal, std::optional<bool> forward = std::nullopt);
    void stop(const QString& reason);
    void stop_by_user();
    void capture_now();
    void on_frame_result(const FrameResult& result);
    void reset_direction();

    bool is_running() const { return running_; }

  signals:
    // "user", "mouse", "failed" or "end".
    void stopped(const QString& reason);

  private:
    void wheel_step();
    void capture_frame();
    void check_mouse();

    CaptureFunction capture_;
    WheelFunction wheel_;
    CursorAccess cursor_;
    bool running_ = false;
    bool horizontal_ = false;
    int sign_ = -1;
    int still_count_ = 0;
    QElapsedTimer clock_;
    std::optional<int> pending_;
    std::optional<int> last_position_;
    bool last_forward_ = true;
    QPoint anchor_;
    QTimer capture_timer_;
    QTimer step_timer_;
    QTimer mouse_timer_;
};

// One wheel turn injected at the pointer.
void send_wheel(int delta, bool horizontal);
// Brings the top-level window under the screen point to the foreground.
void focus_window_at(int x, int y);
// True when wheel input follows the focus rather than the window under the mouse.
bool wheel_needs_focus();

} // namespace velqa
