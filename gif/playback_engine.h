#pragma once
// Plays a finished recording on the GUI thread: the engine's decoder works ahead into its queue,
// each timer tick takes at most one decoded frame, so slow decoding slows playback instead of
// skipping frames. Also reads single still frames, and keeps the trim range playback stays in.

#include "gif/frame_data.h"
#include "gif/gif_engine.h"

#include <QImage>
#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

namespace velqa {

class PlaybackEngine : public QObject {
    Q_OBJECT

  public:
    enum State { stopped = 0, playing = 1, paused = 2 };

    PlaybackEngine();
    ~PlaybackEngine() override;

    void load(const std::vector<FrameData>* frames, int fps, std::shared_ptr<gifrecorder::FrameStore> store);
    void play();
    void pause();
    void seek(int index);
    void set_target_size(int width, int height);
    void set_speed(double speed);
    void set_trim(int start, int end);
    QImage frame_image(int index, int width, int height) const;
    void shutdown();

    int state() const { return state_; }
    int current() const { return current_; }
    int trim_start() const { return trim_start_; }
    int trim_end() const { return trim_end_; }
    double speed() const { return speed_; }
    bool has_decoder() const { return decoder_ != nullptr; }
    QTimer& timer() { return timer_; }

  signals:
    void frame_ready(const QImage& image, int index);
    void frame_changed(int index);
    void playback_finished();

  private:
    void tick();
    void start_decoder(int index);
    void drop_decoder();
    void finish();
    int frame_count() const { return frames_ ? int(frames_->size()) : 0; }
    int interval() const;

    const std::vector<FrameData>* frames_ = nullptr;
    std::shared_ptr<gifrecorder::FrameStore> store_;
    int fps_ = 16;
    double speed_ = 1.0;
    int current_ = 0;
    int trim_start_ = 0;
    int trim_end_ = 0;
    int target_width_ = 0;
    int target_height_ = 0;
    int decode_width_ = 0;
    int decode_height_ = 0;
    int state_ = stopped;
    std::unique_ptr<gifrecorder::Decoder> decoder_;
    QTimer timer_;
};

} // namespace velqa
