#pragma once
// The capture triggers: every capture, whoever asks for it (a hotkey, the tray, a request),
// enters through start_capture, which decides whether it may start now, grabs the desktop on a
// later turn of the event loop and opens the capture editor on the image. Fixed areas skip the
// editor; the long screenshot and the recording of a given region open at once. Owns the capture
// waiting for its grab (and the countdown of a delayed one), the editor of the session and the
// window every editor lies in. It calls no other wiring: the ones made after it follow its
// signals (quick capture, screen annotation, the tray). GUI thread.

#include "app/instance_request.h"
#include "core/job_holds.h"

#include <QEventLoopLocker>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace velqa {

class AppCaptureHandOffs;
class AppContext;
class EditorSurface;
class EditorWarmUp;
class ScreenshotCountdown;
class ScreenshotWindow;
class SystemCursor;

// An accepted capture until its grab; the lock keeps a one-shot start alive meanwhile.
struct PendingCapture {
    CaptureRequest request;
    std::shared_ptr<JobHold> keep_alive;
};

class CaptureTriggers : public QObject {
    Q_OBJECT

  public:
    explicit CaptureTriggers(AppContext& app);
    ~CaptureTriggers() override;

    void start_capture(const CaptureRequest& request);
    // The hotkey's, the tray's and the tray icon's click.
    void take_screenshot();
    void take_delayed_screenshot();
    // The editor opens as for a screenshot; its "record" action hands the selection on.
    void start_screen_recording();
    void start_long_screenshot(const CaptureRequest& capture);
    void start_region_recording(const CaptureRequest& capture);
    bool is_capturing() const;
    ScreenshotWindow* screenshot_window() const;
    void show_screenshot_window(const QImage& image, const QRectF& geometry,
                                const std::shared_ptr<SystemCursor>& cursor, const QString& action = {});
    // A quick capture that failed: the tray's warning, or the one-shot's reason and exit code.
    void report_quick_capture_failure(const QString& title, const QString& text);
    // A copy's or pin's save in the background wrote nothing (path empty: no name could be had).
    void report_failed_save(const QString& path, const QString& why = {});

    // The receivers of what the editor hands on, installed for the process from here on.
    void install_hand_offs();
    void remove_hand_offs();
    // The warm-ups: the editor's window built hidden, its one-time work, a toolbar thrown away.
    void prepare_editor_window();
    // After the monitors changed: a window built already is made ready at the desktop's new size.
    void prepare_editor_window_again();
    bool warm_up_editor();
    void build_throwaway_toolbar();
    void add_warm_ups();

    // The end: the countdown and the capture waiting for its grab dropped, the open session
    // closed and let go.
    void cancel_countdown();
    void drop_pending_capture();
    void close_session();
    void forget_session();
    // The process end: the editor's window and its warm-up go.
    void release_editor();

  signals:
    // True once a capture is accepted, false when it is over or never opened its editor; no
    // gesture starts a capture in between.
    void capturing_changed(bool capturing);
    // Just before the grab reads the screen: the drawings on it are put away.
    void about_to_grab();
    // A fixed area captured without the editor: quick capture grabs it and runs action.
    void area_requested(const QRect& rect, const QString& action);
    // A capture of the resident failed: the tray's warning.
    void warning(const QString& title, const QString& text);

  private:
    // The badge under the pointer counts down; then the pending capture is grabbed.
    void start_countdown(int seconds);
    // An application-modal window (other than excluded's own) is brought to the front: true.
    bool defer_to_modal_window(QWidget* excluded);
    void grab_pending_capture();
    void capture_without_editor(const CaptureRequest& request);
    void on_session_ended();
    void quick_save_area_once(const QRect& rect);
    void tell_one_shot_saved(const QString& path);

    AppContext& app_;
    std::optional<PendingCapture> pending_capture_;
    QPointer<ScreenshotCountdown> countdown_;
    QPointer<ScreenshotWindow> screenshot_window_;
    // The window every capture editor lies in, built once by the warm-ups; null before that.
    std::unique_ptr<EditorSurface> editor_surface_;
    // The throwaway session the warm-ups run in parts; null between them.
    std::unique_ptr<EditorWarmUp> editor_warm_up_;
    std::unique_ptr<AppCaptureHandOffs> hand_offs_;
    // The one "Save Failed" box of the resident, brought forward with the latest failure.
    QPointer<QWidget> save_failed_box_;
};

} // namespace velqa
