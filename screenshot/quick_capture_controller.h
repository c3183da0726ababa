#pragma once
// Screenshots of a rectangle without the editor: the user holds one or two modifiers and drags
// anywhere on the live desktop; an overlay shows the rectangle; on release it is grabbed on a
// worker thread and the action bound to the gesture runs: copy, pin, copy and pin, quick save,
// text recognition, the code scan (read on the worker too), the scrolling screenshot, or the
// editor with the rectangle selected. The application owns one controller, feeds it the
// bindings and suspends it while another capture runs. GUI thread, except the worker's grab
// and code reading.

#include "platform/screen_grabber.h"
#include "platform/window_system.h"
#include "screenshot/capture_hand_over.h"
#include "screenshot/quick_capture_overlay.h"
#include "settings/tool_settings_manager.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

namespace velqa {

class JobHold;
class QuickCaptureHost;
class QuickCaptureInput;
class InputHub;
class SystemCursor;

// The actions a gesture can be bound to here.
const QStringList& quick_capture_actions();

class QuickCaptureWorker : public QThread {
    Q_OBJECT

  public:
    QuickCaptureWorker(QObject* parent, QRect region, QString action, bool include_cursor);
    ~QuickCaptureWorker() override;

    const QRect region;
    const QString action;
    const bool include_cursor;
    std::shared_ptr<SystemCursor> cursor() const { return cursor_; }
    // For "scan_code": set before start; run() reads the codes and leaves their presenter.
    CodeReader code_reader;
    bool copy_single = false;
    // The overlay's window when it stayed shown, drawn clear over what is grabbed, rather than
    // hiding: the grab waits until the screen shows that drawing there.
    platform::NativeWindow cleared_overlay = 0;
    QRect cleared_area;
    // Without it, the wait before the grab: a hidden overlay must be gone from the screen; an
    // area asked for without a drag only needs the desktop's drawing on the screen. Set before start.
    platform::ScreenGrabber::Wait flush_wait = platform::ScreenGrabber::Wait::window_hidden;
    // Set by run() before captured; GUI thread after it.
    const std::function<void()>& presenter() const { return presenter_; }

  signals:
    void captured(const QImage& image, const QRectF& rect);
    void failed(const QString& message);

  protected:
    void run() override;

  private:
    std::shared_ptr<SystemCursor> cursor_;
    std::function<void()> presenter_;
    std::unique_ptr<JobHold> lock_;
};

class QuickCaptureController : public QObject {
    Q_OBJECT

  public:
    // hub null: the process-wide one.
    QuickCaptureController(QObject* parent, QuickCaptureHost* host, InputHub* hub = nullptr);
    ~QuickCaptureController() override;

    void apply_bindings();
    void disable();
    void set_suspended(bool suspended);
    // False when the capture did not start (busy, or nothing here finishes the action).
    bool capture_area(const QRect& region, const QString& action);
    void shutdown();

    bool is_busy() const;
    bool is_enabled() const { return enabled_; }
    bool is_dragging() const { return dragging_; }
    // A capture's worker still runs: a further capture_area is ignored until it ended.
    bool is_capturing() const { return !worker_.isNull(); }
    QuickCaptureOverlay* overlay() const { return overlay_; }
    const std::vector<QuickCaptureBinding>& bindings() const { return bindings_; }

  private:
    void on_gesture(const QString& phase, int gesture_id, int x, int y);
    void on_moved(int gesture_id);
    void on_failure(const QString& message);
    void on_captured(const QImage& image, const QRectF& rect);
    void on_worker_finished();
    void update_blocking();
    void end_drag();
    // cleared_overlay: the overlay's window when it stays shown, drawn clear over cleared_area.
    // False when nothing started.
    bool start_capture(const QRect& region, platform::NativeWindow cleared_overlay = 0,
                       const QRect& cleared_area = QRect(),
                       platform::ScreenGrabber::Wait flush_wait = platform::ScreenGrabber::Wait::window_hidden);
    void schedule_trim_when_idle();
    void open_editor(QuickCaptureWorker* worker, const QImage& image, const QRectF& rect);
    void deliver(QuickCaptureWorker* worker, const QImage& image);
    void translate(const QImage& image);
    void quick_save(const QImage& image);
    void recognize(QuickCaptureWorker* worker, const QImage& image);

    QuickCaptureHost* host_;
    QuickCaptureInput* input_;
    QPointer<QuickCaptureOverlay> overlay_;
    int gesture_id_ = 0;
    bool dragging_ = false;
    QPointer<QuickCaptureWorker> worker_;
    bool capture_wanted_ = false;
    bool stopped_ = false;
    bool enabled_ = false;
    std::vector<QuickCaptureBinding> bindings_;
    QString action_;
    QPoint drag_start_;
    QRect desktop_;
    bool suspended_ = false;
};

} // namespace velqa
