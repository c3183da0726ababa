#pragma once
// One GIF recording for the recorder window: the engine's frame store and session over a screen
// rectangle (its one-pixel border left out), a tick timer that samples the pointer, the duration
// limit of recorded time, pause and resume, the stop off the GUI thread, and the frame records
// built from the store's timestamps and the samples when it stops.

#include "gif/frame_data.h"
#include "gif/gif_engine.h"
#include "platform/pointer_state.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace velqa {

class InputHub;

class FrameRecorder : public QObject {
    Q_OBJECT

  public:
    enum State { IDLE = 0, RECORDING = 1, PAUSED = 2, STOPPED = 3 };

    // pointer: where the ticks read the pointer (the integration's when null).
    explicit FrameRecorder(QObject* parent = nullptr, std::shared_ptr<platform::PointerStateSource> pointer = {});
    ~FrameRecorder() override;

    void set_fps(int fps);
    int fps() const { return fps_; }
    QRect region;
    int max_seconds = 60;

    void prepare();
    void start();
    void pause();
    void resume();
    void stop_async();
    std::shared_future<void> release();
    void reset();
    void discard();
    int last_timestamp() const;

    int state() const { return state_; }
    const std::shared_ptr<gifrecorder::FrameStore>& store() const { return store_; }
    const std::vector<FrameData>& frames() const { return frames_; }
    QRect capture_rect() const { return capture_rect_; }
    // Whether the running recording's grabs leave the capture-exclusion set out (a compositor
    // runs); without it the recorder's own windows must stay outside the region.
    bool composing() const { return composing_; }

    // Which tick each of n_frames frames takes when n_ticks ticks were recorded (-1: none).
    static std::vector<int> tick_for_frames(std::size_t n_frames, std::size_t n_ticks);
    static QString state_name(int state);

  signals:
    void frame_captured(int count);
    void state_changed(const QString& state);
    void limit_reached();
    void stop_finished();

  private:
    void on_tick();
    void on_stop_finished();
    void on_wheel(const QString& id, int x, int y, int delta, bool horizontal);
    void collect_frames();
    void use_composed_grab(gifrecorder::RecordSession& session);
    void stop_session();
    void start_wheel_watch();
    void stop_wheel_watch();
    double clock_seconds() const;
    int interval() const { return 1000 / std::max(fps_, 1); }

    int fps_ = 16;
    std::vector<FrameData> frames_;
    int state_ = IDLE;
    QTimer timer_;
    QElapsedTimer clock_;
    double paused_total_ = 0;
    double paused_at_ = 0;
    std::shared_ptr<gifrecorder::FrameStore> store_;
    std::shared_ptr<gifrecorder::RecordSession> session_;
    std::optional<std::shared_future<std::shared_ptr<gifrecorder::RecordSession>>> pending_session_;
    QRect capture_rect_;
    bool composing_ = false;
    std::vector<CursorSample> ticks_;
    int pending_wheel_ = 0;
    QPointer<InputHub> input_hub_;
    QMetaObject::Connection wheel_connection_;
    std::shared_ptr<platform::PointerStateSource> pointer_;
};

} // namespace velqa
