#pragma once
// Records one fixed screen rectangle as a GIF or an MP4 video. A plain object without a window of
// its own: it builds and finally tears down the region frame, the recording toolbar and the
// transparent drawing layer over the region, runs the countdown, starts, pauses and stops the
// frame recorder and hands a finished GIF recording to playback; in MP4 mode it asks for the
// file, gives up the GIF capture session first and records through the video recorder.
// At most one exists per process.

#include "gif/frame_data.h"
#include "gif/recording_settings.h"

#include <QEventLoopLocker>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

class QFileDialog;

namespace velqa {

class CaptureOverlay;
class FrameRecorder;
class GifDrawingView;
class PlaybackController;
class RecordToolbar;
class VideoRecorder;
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
    VideoRecorder* video_recorder() const { return video_recorder_; }
    QFileDialog* video_dialog() const;
    bool video_start_pending() const { return pending_video_.has_value(); }
    const std::optional<QString>& last_video_path() const { return last_video_path_; }

    // Gives up the GIF capture session before a video records; the frame recorder's release
    // unless replaced (a test stands in a release that fails or never ends).
    std::function<std::shared_future<void>()> release_capture_session;

  signals:
    void closed();

  private:
    struct PendingVideoStart {
        QString path;
        VideoSettings video;
        std::chrono::steady_clock::time_point requested;
    };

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
    void connect_video_recorder();
    bool video_idle() const;
    void request_video_start();
    void on_video_dialog_accepted();
    void on_video_dialog_rejected();
    void start_pending_video();
    // Reads a finished release; false (reported) when it failed.
    bool take_release_result();
    void on_mode_changed(const QString& mode);
    // In MP4 mode with system audio the output is kept listened to until the window leaves that
    // mode or turns the sound off: the choice is stored, and the next window, and the next
    // start's warm-up, follow it.
    void refresh_audio_arm();
    void on_video_ready();
    void on_video_progress(double seconds);
    void on_video_paused_changed(bool paused);
    void on_video_completed(const QString& path);
    // note: what a failed run left (the recorder's kept_note), said below the failure.
    void on_video_failed(const QString& code, const QString& message, const QString& note = {});
    void on_video_finished();
    void open_video_result(const QString& action);
    void on_video_rerecord();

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
    VideoRecorder* video_recorder_ = nullptr;
    bool closing_ = false;
    QPointer<QFileDialog> video_dialog_;
    std::optional<std::shared_future<void>> release_future_;
    std::optional<PendingVideoStart> pending_video_;
    // When the file of the video now starting was chosen: the log says how long its start took.
    std::optional<std::chrono::steady_clock::time_point> video_chosen_at_;
    std::optional<QString> last_video_path_;
    QTimer release_poll_timer_;
};

// The one entry of GIF recording: opens a recorder on the rectangle (global coordinates). A busy
// recorder already open refuses (false); an idle one is closed first.
bool open_gif_recorder(const QRect& rect);

} // namespace velqa
