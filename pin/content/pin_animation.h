#pragma once
// The playback of an animated pin: the frame on screen and up to three decoded ahead, a running
// clock that the frame delays add up on (short timer delays never accumulate; a lag of more than
// 100 ms restarts the schedule instead of racing), nine speeds, pause, stepping both ways and
// restarting after the end. Seeking starts a new decoder at the chosen frame; results of an
// older decoder are dropped by generation. GUI thread; the decoder only reads and emits.

#include "pin/content/animation_source.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>
#include <deque>
#include <functional>

namespace velqa {

class AnimationDecodeThread;

inline constexpr std::array<double, 9> ANIMATION_SPEEDS{0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
inline constexpr int NORMAL_SPEED_INDEX = 3;

// How long a frame stays: delays of 10 ms or less count as 100 ms, divided by the speed, at
// least 1 ms.
int animation_frame_interval(int delay, int speed_index);
// "1.0x", "0.25x": one decimal when that is exact, else two.
QString animation_speed_text(double speed);
// "3/12", or the frame number alone while the count is unknown.
QString animation_frame_text(int frame_number, int frame_count);

class PinAnimation : public QObject {
    Q_OBJECT

  public:
    using FrameCallback = std::function<void(const QImage&)>;
    struct Frame {
        int index = 0;
        QImage image;
        int delay = 0;
    };

    PinAnimation(AnimationSource source, FrameCallback on_frame, QObject* parent);
    ~PinAnimation() override;

    void set_paused(bool paused);
    void step_frames(int count);
    void change_speed(int step);
    void stop_decoder();

    bool paused() const { return paused_; }
    bool finished() const { return finished_; }
    bool seeking() const { return seeking_; }
    int speed_index() const { return speed_index_; }
    double speed() const { return ANIMATION_SPEEDS[static_cast<size_t>(speed_index_)]; }
    int current_index() const { return frames_.empty() ? 0 : frames_.front().index; }
    int known_frames() const { return known_frames_; }
    const QImage& current_frame() const;
    const AnimationSource& source() const { return source_; }
    // How long the frame on screen stays at the current speed.
    int current_interval() const { return frames_.empty() ? 0 : interval_of(frames_.front()); }

  signals:
    void seek_progress(int done, int target);
    // A new frame went on screen.
    void frame_shown(int index);

  private:
    void start_decoder(int frame);
    void advance_frame();
    void schedule_current_frame();
    int interval_of(const Frame& frame) const;
    void pop_frames(int count);
    void on_frame_decoded(int generation, int index, const QImage& image, int delay);
    void on_finished_playing(int generation);
    void on_decoder_seek_progress(int generation, int done, int target);
    void seek_to(int target);
    int wrap_frame_index(int index) const;

    FrameCallback on_frame_;
    AnimationSource source_;
    QPointer<AnimationDecodeThread> decoder_;
    int generation_ = 0;
    std::deque<Frame> frames_;
    QTimer timer_;
    QElapsedTimer clock_;
    double due_ = 0;
    int known_frames_ = 0;
    int speed_index_ = NORMAL_SPEED_INDEX;
    bool paused_ = false;
    bool waiting_ = false;
    bool finished_ = false;
    bool seeking_ = false;
    int seek_target_ = 0;
    int pending_skip_ = 0;
};

} // namespace velqa
