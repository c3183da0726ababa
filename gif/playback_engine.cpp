/*
 * Turns a stored recording into timed signals: load() sets the frames and the store, play() starts
 * a decoder at current_ and the timer, and tick() polls for a frame, emits it and moves on until
 * trim_end_. The decoder is taken to deliver frames in order from its start index, so a jump
 * replaces it while playing and otherwise drops it for the next play() to create. The frame list
 * is borrowed and must stay alive until the next load() or shutdown().
 */
#include "gif/playback_engine.h"

#include "core/logger.h"

namespace velqa {

namespace {

const QString kPlaybackEngineTag = QStringLiteral("PlaybackEngine");
constexpr int kQueueCapacity = 6;
constexpr int kLeastInterval = 10;

// A deep copy of packed RGB rows as an image.
QImage rgb_image(const QByteArray& pixels, int width, int height)
{
    // The row stride is given because QImage otherwise expects rows aligned to 4 bytes: a width of
    // 5 has 15 bytes here, not 16. The copy is needed because the QImage does not own the pixels,
    // which go away with the caller's temporary array.
    return QImage(reinterpret_cast<const uchar*>(pixels.constData()), width, height, width * 3, QImage::Format_RGB888)
        .copy();
}

} // namespace

PlaybackEngine::PlaybackEngine()
{
    connect(&timer_, &QTimer::timeout, this, &PlaybackEngine::tick);
}

PlaybackEngine::~PlaybackEngine()
{
    drop_decoder();
}

int PlaybackEngine::interval() const
{
    // 16 fps at 1.0x gives 62 ms and at 2.0x 31 ms; 60 fps at 2.0x would give 8 ms and is held at
    // 10.
    return std::max(int(1000.0 / fps_ / speed_), kLeastInterval);
}

void PlaybackEngine::drop_decoder()
{
    if (!decoder_)
        return;
    decoder_->stop();
    decoder_.reset();
}

void PlaybackEngine::load(const std::vector<FrameData>* frames, int fps, std::shared_ptr<gifrecorder::FrameStore> store)
{
    drop_decoder();
    timer_.stop();
    frames_ = frames;
    fps_ = fps;
    store_ = std::move(store);
    current_ = trim_start_ = 0;
    trim_end_ = std::max(frame_count() - 1, 0);
    state_ = stopped;
}

void PlaybackEngine::play()
{
    if (frame_count() == 0 || !store_ || state_ == playing)
        return;
    state_ = playing;
    // pause() keeps the decoder, so resuming goes on with the frames it has already queued.
    if (!decoder_)
        start_decoder(current_);
    timer_.start(interval());
}

void PlaybackEngine::pause()
{
    timer_.stop();
    state_ = paused;
}

void PlaybackEngine::seek(int index)
{
    current_ = std::max(trim_start_, std::min(trim_end_, index));
    if (state_ == playing)
        start_decoder(current_);
    else
        drop_decoder();
    emit frame_changed(current_);
}

void PlaybackEngine::set_target_size(int width, int height)
{
    if (width == target_width_ && height == target_height_)
        return;
    target_width_ = width;
    target_height_ = height;
    if (state_ == playing)
        start_decoder(current_);
}

void PlaybackEngine::set_speed(double speed)
{
    speed = std::max(speed, 0.1);
    if (speed == speed_)
        return;
    speed_ = speed;
    // A running timer takes the new interval at once. The decoder stays, since speed changes just
    // the pace of polling.
    timer_.setInterval(interval());
}

void PlaybackEngine::set_trim(int start, int end)
{
    trim_start_ = std::max(start, 0);
    trim_end_ = std::min(end, std::max(frame_count() - 1, 0));
    // A playhead still inside the new range returns early, with no restart and no signal. With a
    // trim of 10 to 50, a playhead at 5 moves to 10 and one at 60 to 50.
    if (current_ < trim_start_)
        current_ = trim_start_;
    else if (current_ > trim_end_)
        current_ = std::max(trim_start_, trim_end_);
    else
        return;
    if (state_ == playing)
        start_decoder(current_);
    else
        drop_decoder();
    emit frame_changed(current_);
}

void PlaybackEngine::start_decoder(int index)
{
    drop_decoder();
    if (!store_ || frame_count() == 0)
        return;
    // A target size of 0 means the size of the first recorded frame.
    const int width = target_width_ != 0 ? target_width_ : frames_->front().width;
    const int height = target_height_ != 0 ? target_height_ : frames_->front().height;
    if (width <= 0 || height <= 0)
        return;
    decoder_ = store_->start_decoder(width, height, kQueueCapacity, index);
    // Kept apart from the target size, which can change during a pause without a restart: tick()
    // must read queued frames at the size they were decoded for.
    decode_width_ = width;
    decode_height_ = height;
    current_ = index;
}

void PlaybackEngine::tick()
{
    if (!decoder_)
        return;
    const auto frame = decoder_->poll();
    if (!frame) {
        // An empty poll just means decoding is behind, so current_ waits. If the decoder has also
        // finished, playback ends here, even before trim_end_.
        if (decoder_->finished())
            finish();
        return;
    }
    // The decoder has done the work: the tick only wraps its buffer and hands it on.
    if (const QImage image = frame->image(decode_width_, decode_height_); !image.isNull())
        emit frame_ready(image, current_);
    else
        log_warning(LogMessage("播放帧大小不符 {w}x{h}: {len} 字节",
                               {{"w", decode_width_}, {"h", decode_height_}, {"len", qint64(frame->length)}}),
                    kPlaybackEngineTag);
    emit frame_changed(current_);
    if (current_ + 1 > trim_end_)
        finish();
    else
        ++current_;
}

void PlaybackEngine::finish()
{
    drop_decoder();
    timer_.stop();
    // Set before the signal, so that a slot calling play() gets past its check for a running
    // playback.
    state_ = stopped;
    emit playback_finished();
}

QImage PlaybackEngine::frame_image(int index, int width, int height) const
{
    if (frame_count() == 0 || index >= frame_count() || !store_)
        return {};
    try {
        return rgb_image(store_->read_frame(index, width, height), width, height);
    } catch (const std::exception& e) {
        log_error(
            LogMessage("get_frame_image 失败 idx={index}: {e}", {{"index", index}, {"e", QString::fromUtf8(e.what())}}),
            kPlaybackEngineTag);
        return {};
    }
}

void PlaybackEngine::shutdown()
{
    drop_decoder();
    frames_ = nullptr;
    store_.reset();
    state_ = stopped;
    log_debug(LogMessage("PlaybackEngine cleanup 完成"), kPlaybackEngineTag);
}

} // namespace velqa
