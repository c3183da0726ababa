/*
 * Plays an animation from a short queue whose front is the frame on screen. A decoder thread fills
 * the queue through queued signals and blocks when its slots run out; taking frames off gives
 * slots back. A single-shot timer moves playback on, and the paused, waiting and seeking flags say
 * why it may be idle. Seeking replaces the decoder, and a generation number tells its signals from
 * those of the one before.
 */
#include "pin/content/pin_animation.h"

#include "pin/content/animation_decode_thread.h"

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

constexpr int DEFAULT_DELAY_MS = 100;
constexpr int SHORTEST_DECLARED_DELAY_MS = 10;
constexpr double LATE_RESTART_MS = -100;

} // namespace

int animation_frame_interval(int delay, int speed_index)
{
    // Delays of 10 ms or less, zero and negative included, count as 100. At a speed of 2 a delay
    // of 10 therefore gives 50 ms, while 11 gives 6.
    const int d = delay <= SHORTEST_DECLARED_DELAY_MS ? DEFAULT_DELAY_MS : delay;
    const size_t index = static_cast<size_t>(std::clamp(speed_index, 0, int(ANIMATION_SPEEDS.size()) - 1));
    return std::max(1, static_cast<int>(std::round(d / ANIMATION_SPEEDS[index])));
}

QString animation_speed_text(double speed)
{
    const double tenfold = speed * 10;
    // One decimal if it is exact, otherwise two: 1.5 gives "1.5x" and 0.25 gives "0.25x". The
    // tolerance absorbs the rounding error of the product.
    const int decimals = std::abs(tenfold - std::round(tenfold)) <= 1e-9 ? 1 : 2;
    return QString::number(speed, 'f', decimals) + QLatin1Char('x');
}

QString animation_frame_text(int frame_number, int frame_count)
{
    if (frame_count >= 1)
        return QStringLiteral("%1/%2").arg(frame_number).arg(frame_count);
    return QString::number(frame_number);
}

PinAnimation::PinAnimation(AnimationSource source, FrameCallback on_frame, QObject* parent)
    : QObject(parent), on_frame_(std::move(on_frame)), source_(std::move(source))
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &PinAnimation::advance_frame);
    // The first frame comes ready with the source, so the decoder starts at the second.
    frames_.push_back({0, source_.first_frame, source_.first_delay});
    known_frames_ = source_.frame_count;
    start_decoder(1);
    schedule_current_frame();
}

PinAnimation::~PinAnimation()
{
    stop_decoder();
}

const QImage& PinAnimation::current_frame() const
{
    static const QImage none;
    return frames_.empty() ? none : frames_.front().image;
}

void PinAnimation::start_decoder(int frame)
{
    stop_decoder();
    waiting_ = false;
    finished_ = false;
    // Signals already queued survive the disconnect in stop_decoder(); their older number makes
    // the slots drop them.
    ++generation_;
    // Past a known end it starts over: with 5 frames known, frame 5 becomes 0. An unknown count
    // leaves the number as it is.
    const int start = known_frames_ > 0 && frame >= known_frames_ ? 0 : frame;
    const QString path = source_.file ? source_.file->path() : source_.path;
    auto* decoder = new AnimationDecodeThread(path, source_.format, start, generation_, source_.loop_count, this);
    connect(decoder, &AnimationDecodeThread::frame_decoded, this, &PinAnimation::on_frame_decoded,
            Qt::QueuedConnection);
    connect(decoder, &AnimationDecodeThread::finished_playing, this, &PinAnimation::on_finished_playing,
            Qt::QueuedConnection);
    connect(decoder, &AnimationDecodeThread::seek_progress, this, &PinAnimation::on_decoder_seek_progress,
            Qt::QueuedConnection);
    decoder_ = decoder;
    decoder->start(QThread::LowPriority);
}

// Blocks until the thread has ended, as a running QThread must not be deleted. The timer stops
// too, so whoever starts a new decoder has to schedule again.
void PinAnimation::stop_decoder()
{
    timer_.stop();
    if (!decoder_)
        return;
    AnimationDecodeThread* decoder = decoder_.data();
    disconnect(decoder, nullptr, this, nullptr);
    decoder->requestInterruption();
    // More than a blocked decoder can be waiting for, so that it wakes and sees the request.
    decoder->release_slots(AnimationDecodeThread::SLOTS + 1);
    decoder->wait();
    delete decoder;
    decoder_ = nullptr;
}

int PinAnimation::interval_of(const Frame& frame) const
{
    return animation_frame_interval(frame.delay, speed_index_);
}

void PinAnimation::schedule_current_frame()
{
    clock_.restart();
    due_ = frames_.empty() ? DEFAULT_DELAY_MS : interval_of(frames_.front());
    timer_.start(static_cast<int>(due_));
}

void PinAnimation::advance_frame()
{
    if (paused_ || seeking_)
        return;
    // The front is already on screen, so moving on takes a second frame. Without one, waiting_
    // lets on_frame_decoded() resume as soon as it arrives.
    if (frames_.size() < 2) {
        if (finished_)
            paused_ = true; // playback stops on the last frame
        else
            waiting_ = true;
        return;
    }
    pop_frames(1);
    // Due times add up from one clock start, so timer lateness does not accumulate: with 40 ms
    // frames, a timeout at 47 ms sets the next timer to 33.
    due_ += interval_of(frames_.front());
    const double remaining = due_ - static_cast<double>(clock_.elapsed());
    // More than 100 ms behind, the schedule starts anew from this frame instead of rushing through
    // the following ones.
    if (remaining < LATE_RESTART_MS) {
        schedule_current_frame();
        return;
    }
    timer_.start(std::max(1, static_cast<int>(std::ceil(remaining))));
}

void PinAnimation::pop_frames(int count)
{
    for (int i = 0; i < count && !frames_.empty(); ++i)
        frames_.pop_front();
    // The old front held no slot; each frame that moves up to the front gives its own back.
    // Callers keep at least one frame beyond count.
    if (decoder_)
        decoder_->release_slots(count);
    if (frames_.empty())
        return;
    if (on_frame_)
        on_frame_(frames_.front().image);
    emit frame_shown(frames_.front().index);
}

void PinAnimation::on_frame_decoded(int generation, int index, const QImage& image, int delay)
{
    if (generation != generation_)
        return;
    known_frames_ = std::max(known_frames_, index + 1);
    // The first frame after a seek replaces the old queue, which was kept until now so that a
    // picture stayed current. A paused pin shows it and stays paused.
    if (seeking_) {
        seeking_ = false;
        frames_.clear();
        frames_.push_back({index, image, delay});
        // The frame on screen holds no permit.
        if (decoder_)
            decoder_->release_slots(1);
        if (on_frame_)
            on_frame_(image);
        emit frame_shown(index);
        if (!paused_)
            schedule_current_frame();
        return;
    }
    frames_.push_back({index, image, delay});
    // A step ran past the queue earlier: frames still owed are shown the moment they arrive,
    // without the timer.
    if (pending_skip_ > 0) {
        --pending_skip_;
        pop_frames(1);
        return;
    }
    if (waiting_ && !paused_) {
        waiting_ = false;
        // With the clock at zero and nothing due, advance_frame() shows the new frame now and
        // counts its delay from here.
        clock_.restart();
        due_ = 0;
        advance_frame();
    }
}

void PinAnimation::on_finished_playing(int generation)
{
    if (generation != generation_)
        return;
    finished_ = true;
    // Playback had already run dry on the last frame. Otherwise advance_frame() stops when it gets
    // there.
    if (waiting_ && frames_.size() == 1) {
        paused_ = true;
        waiting_ = false;
    }
}

void PinAnimation::on_decoder_seek_progress(int generation, int done, int target)
{
    if (generation == generation_)
        emit seek_progress(done, target);
}

void PinAnimation::set_paused(bool paused)
{
    if (paused_ == paused)
        return;
    paused_ = paused;
    if (paused) {
        timer_.stop();
        waiting_ = false;
        return;
    }
    if (seeking_)
        return;
    if (finished_ && frames_.size() == 1) {
        seek_to(0); // the end was reached: play again from the start
        return;
    }
    schedule_current_frame();
}

void PinAnimation::seek_to(int target)
{
    seeking_ = true;
    // Kept so that steps made during the seek count from its target, not from the frame still
    // shown.
    seek_target_ = target;
    pending_skip_ = 0;
    start_decoder(target);
    emit seek_progress(0, target);
}

int PinAnimation::wrap_frame_index(int index) const
{
    int k = known_frames_;
    for (const Frame& frame : frames_)
        k = std::max(k, frame.index + 1);
    if (k <= 0)
        return 0;
    // The second remainder is for negative indices: with 10 frames, -1 gives 9 and 12 gives 2.
    return ((index % k) + k) % k;
}

void PinAnimation::step_frames(int count)
{
    if (!paused_) {
        paused_ = true;
        timer_.stop();
        waiting_ = false;
    }
    int base = current_index();
    if (seeking_) {
        base = seek_target_;
    } else if (count > 0) {
        const int ahead = static_cast<int>(frames_.size()) - 1;
        if (count <= ahead) {
            pop_frames(count);
            return;
        }
        if (!finished_) {
            // With 2 frames queued behind the front, a step of 5 shows the second of them now and
            // owes 3 to the decoder.
            pending_skip_ += count - ahead;
            if (ahead > 0)
                pop_frames(ahead);
            return;
        }
    }
    // Steps back, steps during a seek and steps past the finished end need a new decoder.
    seek_to(wrap_frame_index(base + count));
}

void PinAnimation::change_speed(int step)
{
    if (step == 0)
        speed_index_ = NORMAL_SPEED_INDEX;
    else
        speed_index_ = std::clamp(speed_index_ + step, 0, int(ANIMATION_SPEEDS.size()) - 1);
    // The frame on screen gets its entire interval again at the new speed. In the other states no
    // timer should run.
    if (!paused_ && !waiting_ && !seeking_)
        schedule_current_frame();
}

} // namespace velqa
