#pragma once
// Records one fixed screen rectangle as a GIF. A plain object without a window of its own: it
// builds and finally tears down the region frame, the recording toolbar and the transparent
// drawing layer over the region, runs the countdown, starts, pauses and stops the frame
// recorder, and hands a finished recording to playback. At most one exists per process.

#include "gif/frame_data.h"

#include <QEventLoopLocker>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace velqa {

class CaptureOverlay;
class FrameRecorder;
class GifDrawingView;
class PlaybackController;
class RecordToolbar;
class WaitBar;

QString rect_to_log_text(const QRect& rect);

class GifRecordWindow : public QObject {
    Q_OBJECT

  public:
    static constexpr int kRecordPhase = 0;
    static constexpr int kPlaybackPhase = 3;

    explicit GifRecordWindow(const QRect& capture_rect, QObject* parent = nullptr);
    ~GifRecordWindow() override;

    static QPointer<GifRecordWindow>& instance_slot();

    void close_window();
    bool is_busy() const;
    bool is_overlay_visible() const;
    void set_capture_rect(const QRect& rect, bool reposition);
    void position_toolbar(QWidget* toolbar);
    void on_record_start();
    void on_record_stop();
    void switch_to_playback(const std::vector<FrameData>& frames);

    // Where a toolbar of `size` goes beside `region` on a screen of full geometry `screen` and
    // available geometry `available`; below: whether its popups should open below it.
    struct Placement {
        QPoint position;
        bool below = false;
    };
    static Placement toolbar_placement(const QRect& region, QSize size, int extra, const QRect& screen,
                                       const QRect& available);

    QRect capture_rect() const { return capture_rect_; }
    int phase() const { return phase_; }
    bool countdown_pending() const { return static_cast<bool>(pending_action_); }
    bool stopping() const { return stopping_; }
    FrameRecorder* frame_recorder() const { return frame_recorder_; }
    CaptureOverlay* overlay() const { return overlay_; }
    GifDrawingView* drawing_view() const { return drawing_view_; }
    RecordToolbar* toolbar() const { return toolbar_; }
    PlaybackController* playback() const { return playback_; }

  signals:
    void closed();

  private:
    void set_phase(int phase);
    void return_to_record_mode();
    void run_after_countdown(std::function<void()> action);
    void on_countdown_tick();
    void start_gif_recording();
    void on_frame_captured(int count);
    void on_pause_toggled(bool paused);
    void on_fps_changed(int fps);
    void on_stop_finished();
    void show_idle_look();
    void dismiss_wait_bar();
    void on_playback_rerecord();
    void on_region_changed(const QRect& rect);
    void on_toolbar_moved(const QPoint& delta);
    void reposition_toolbar();
    bool region_editable() const;
    bool recorder_active() const;
    QWidget* visible_toolbar() const;
    void connect_drawing();

    QEventLoopLocker event_loop_lock_;
    QRect capture_rect_;
    int phase_ = kRecordPhase;
    FrameRecorder* frame_recorder_ = nullptr;
    std::function<void()> pending_action_;
    int countdown_ = 0;
    QTimer countdown_timer_;
    bool stopping_ = false;
    QPointer<WaitBar> wait_bar_;
    CaptureOverlay* overlay_ = nullptr;
    GifDrawingView* drawing_view_ = nullptr;
    RecordToolbar* toolbar_ = nullptr;
    PlaybackController* playback_ = nullptr;
};

// The one entry of GIF recording: opens a recorder on the rectangle (global coordinates). A busy
// recorder already open refuses (false); an idle one is closed first.
bool open_gif_recorder(const QRect& rect);

} // namespace velqa
