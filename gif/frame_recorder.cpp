/*
 * Runs a recording session that writes frames into a store, while a timer samples pointer and
 * wheel beside it. start() builds the store, takes the session made by prepare() and starts both;
 * pause() and resume() keep session, store, timer and state in step. stop_async() ends the session
 * on a worker thread, after which collect_frames() pairs the stored timestamps with the samples.
 * Engine frames and timer ticks are counted independently, so tick_for_frames() maps one onto the
 * other.
 */
#include "gif/frame_recorder.h"

#include "capture/capture_service.h"
#include "core/logger.h"
#include "input/hub/input_hub.h"
#include "platform/composed_grab.h"
#include "platform/integration.h"
#include "platform/pointer_state.h"

#include <QThread>

namespace velqa {

namespace {

const QString kTag = QStringLiteral("GIF");
const QString kWheelWatcher = QStringLiteral("gif");
constexpr int kQuality = 90;

QString what(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

void log_backend(const gifrecorder::RecordSession& session)
{
    const QString backend = session.backend();
    log_info(LogMessage("录制截取路径: {backend}", {{"backend", backend.isEmpty() ? QStringLiteral("None") : backend}}),
             kTag);
}

} // namespace

// A null pointer source falls back to the platform's own.
FrameRecorder::FrameRecorder(QObject* parent, std::shared_ptr<platform::PointerStateSource> pointer)
    : QObject(parent), pointer_(pointer ? std::move(pointer) : platform::integration().pointer_state())
{
    connect(&timer_, &QTimer::timeout, this, &FrameRecorder::on_tick);
}

FrameRecorder::~FrameRecorder()
{
    stop_wheel_watch();
}

QString FrameRecorder::state_name(int state)
{
    switch (state) {
    case IDLE:
        return QStringLiteral("IDLE");
    case RECORDING:
        return QStringLiteral("RECORDING");
    case PAUSED:
        return QStringLiteral("PAUSED");
    case STOPPED:
        return QStringLiteral("STOPPED");
    default:
        return {};
    }
}

// During a recording just the sampling timer changes here; the running session and its store keep
// the rate they were started with.
void FrameRecorder::set_fps(int fps)
{
    fps_ = fps;
    if (state_ == RECORDING)
        timer_.setInterval(interval());
}

// Makes the session ahead of start(), and does nothing if one is already waiting. A creation error
// is not thrown here but kept in the future, and comes out at get() in start() or release().
void FrameRecorder::prepare()
{
    if (pending_session_)
        return;
    // The engine's capture thread opens the capture engine's session itself, so the session is
    // made here at once whichever engine is chosen.
    const bool use_hdr = CaptureService::should_use_hdr(QString());
    std::promise<std::shared_ptr<gifrecorder::RecordSession>> promise;
    try {
        promise.set_value(gifrecorder::RecordSession::create(use_hdr));
    } catch (...) {
        promise.set_exception(std::current_exception());
    }
    pending_session_ = promise.get_future().share();
}

// Must come before the session starts, as it chooses where the frames are read from. Without a
// composing grabber the session's grab source is left as it is.
void FrameRecorder::use_composed_grab(gifrecorder::RecordSession& session)
{
    const std::shared_ptr<platform::ComposedGrabber> grabber = platform::integration().composed_grabber();
    composing_ = grabber && grabber->composing();
    if (!composing_) {
        log_info(LogMessage("没有合成器: 录制工具栏须留在录制区域之外"), kTag);
        return;
    }
    session.set_grab_source(grabber->open(capture_rect_, platform::ScreenRead::shared_memory));
}

// Counts from start() and runs on through pauses, so users of it subtract the paused time; 0
// before the first start.
double FrameRecorder::clock_seconds() const
{
    return clock_.isValid() ? clock_.nsecsElapsed() / 1e9 : 0.0;
}

// Acts only when idle or stopped. state_ changes once everything has started, so a failure is
// logged, emits no signal and leaves the state as it was, though the earlier frames are already
// gone. A 100 × 80 region is captured as 98 × 78, and a tiny one as at least 2 × 2.
void FrameRecorder::start()
{
    if (state_ != IDLE && state_ != STOPPED)
        return;
    frames_.clear();
    store_.reset();
    session_.reset();
    // The one-pixel border of the region lies under the recorder's frame and is not recorded.
    capture_rect_ =
        QRect(region.left() + 1, region.top() + 1, std::max(region.width() - 2, 2), std::max(region.height() - 2, 2));
    ticks_.clear();
    try {
        store_ = std::make_shared<gifrecorder::FrameStore>(capture_rect_.width(), capture_rect_.height(), fps_,
                                                           kQuality, 0, 0);
        store_->set_state(RECORDING);
    } catch (const std::exception& e) {
        log_error(LogMessage("FrameStore 创建失败: {e}", {{"e", what(e)}}), kTag);
        store_.reset();
        return;
    }
    prepare();
    std::shared_ptr<gifrecorder::RecordSession> session;
    try {
        auto pending = std::move(*pending_session_);
        // Cleared before get(), which may rethrow the creation error; the next start() then
        // prepares a new session instead of meeting the same failure.
        pending_session_.reset();
        session = pending.get();
        use_composed_grab(*session);
        session->start(*store_, capture_rect_.x(), capture_rect_.y(), capture_rect_.width(), capture_rect_.height(),
                       fps_);
    } catch (const std::exception& e) {
        log_error(LogMessage("RecordSession 启动失败: {e}", {{"e", what(e)}}), kTag);
        // session is null if its creation failed. Otherwise it is stopped before the store is
        // released, because start() was given that store.
        if (session)
            session->stop();
        store_.reset();
        return;
    }
    session_ = std::move(session);
    clock_.restart();
    paused_total_ = paused_at_ = 0;
    state_ = RECORDING;
    timer_.start(interval());
    start_wheel_watch();
    emit state_changed(state_name(state_));
    log_info(LogMessage("录制开始: {w}x{h} @ {fps}fps",
                        {{"w", capture_rect_.width()}, {"h", capture_rect_.height()}, {"fps", fps_}}),
             kTag);
}

// Adds one cursor sample per timer tick. A pointer at (150, 120) over a capture rectangle at (101,
// 101) becomes (49, 19), and the left button wins when both are down. The emitted count is that of
// stored frames, not of ticks.
void FrameRecorder::on_tick()
{
    const int count = store_ ? int(store_->frame_count()) : int(frames_.size());
    CursorSample sample;
    if (const auto pointer = pointer_->current()) {
        sample.x = pointer->position.x() - capture_rect_.x();
        sample.y = pointer->position.y() - capture_rect_.y();
        sample.buttons = pointer->left ? 1 : (pointer->right ? 2 : 0);
    }
    sample.inside =
        sample.x >= 0 && sample.x < capture_rect_.width() && sample.y >= 0 && sample.y < capture_rect_.height();
    sample.wheel = pending_wheel_;
    // Consumed here so that one wheel turn shows up in a single sample.
    pending_wheel_ = 0;
    ticks_.push_back(sample);
    emit frame_captured(count);
    // Paused time does not count: 70 seconds on the clock with 10 paused are 60 recorded. A limit
    // of 0 or less means none. Sampling ends here, but ending the recording is left to whoever
    // receives limit_reached.
    if (max_seconds > 0 && clock_seconds() - paused_total_ >= max_seconds) {
        timer_.stop();
        emit limit_reached();
    }
}

void FrameRecorder::pause()
{
    if (state_ != RECORDING)
        return;
    // No samples are taken during a pause, which keeps the ticks in proportion to the stored
    // frames.
    timer_.stop();
    paused_at_ = clock_seconds();
    session_->pause();
    store_->set_state(PAUSED);
    state_ = PAUSED;
    emit state_changed(state_name(state_));
}

void FrameRecorder::resume()
{
    if (state_ != PAUSED)
        return;
    // Paused at 5.0 and resumed at 8.0 seconds adds 3.0 to the total that on_tick() subtracts.
    paused_total_ += clock_seconds() - paused_at_;
    paused_at_ = 0;
    session_->resume();
    store_->set_state(RECORDING);
    state_ = RECORDING;
    timer_.start(interval());
    emit state_changed(state_name(state_));
}

// Moves the session's stop to a worker thread so that the caller is not blocked. state_ keeps its
// old value until on_stop_finished() runs. With nothing to stop, stop_finished is emitted at once,
// before this call returns.
void FrameRecorder::stop_async()
{
    if (state_ != RECORDING && state_ != PAUSED) {
        emit stop_finished();
        return;
    }
    timer_.stop();
    auto session = std::move(session_);
    session_.reset();
    auto store = store_;
    // The worker holds its own references to session and store, while store_ stays set because
    // collect_frames() reads it afterwards.
    QThread* thread = QThread::create([session = std::move(session), store = std::move(store)]() mutable {
        try {
            if (session) {
                // Caught separately, so a failing stop still lets the backend be logged and the
                // store be marked as stopped.
                try {
                    session->stop();
                } catch (const std::exception& e) {
                    log_error(LogMessage("RecordSession.stop 异常: {e}", {{"e", what(e)}}), kTag);
                }
                log_backend(*session);
            }
            if (store)
                store->set_state(STOPPED);
        } catch (const std::exception& e) {
            log_error(LogMessage("StopWorker 异常: {e}", {{"e", what(e)}}), kTag);
        }
        session.reset();
    });
    // The signal comes from the worker thread, so this connection is queued and the slot runs in
    // the recorder's own thread.
    connect(thread, &QThread::finished, this, &FrameRecorder::on_stop_finished);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}

// Even if collecting fails, the state becomes STOPPED and both signals go out, so a waiting caller
// is not left hanging.
void FrameRecorder::on_stop_finished()
{
    try {
        collect_frames();
    } catch (const std::exception& e) {
        log_error(LogMessage("StopWorker 异常: {e}", {{"e", what(e)}}), kTag);
    }
    state_ = STOPPED;
    emit state_changed(state_name(state_));
    emit stop_finished();
}

// Picks a tick index for each frame, or -1 for all when there are no ticks. Six frames over three
// ticks give 0, 0, 1, 1, 2, 2; with at least as many ticks as frames, frame i takes tick i and
// later ticks go unused.
std::vector<int> FrameRecorder::tick_for_frames(std::size_t n_frames, std::size_t n_ticks)
{
    std::vector<int> chosen(n_frames, -1);
    if (n_ticks == 0)
        return chosen;
    for (std::size_t i = 0; i < n_frames; ++i)
        chosen[i] =
            n_frames > n_ticks ? int(double(i) * double(n_ticks) / double(n_frames)) : int(std::min(i, n_ticks - 1));
    return chosen;
}

// Builds records of timestamp, size and cursor; the pixels are not copied and stay in the store.
void FrameRecorder::collect_frames()
{
    if (!store_)
        return;
    frames_.clear();
    const auto stamps = store_->timestamps();
    const auto chosen = tick_for_frames(stamps.size(), ticks_.size());
    frames_.reserve(stamps.size());
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        FrameData frame{int(stamps[i]), capture_rect_.width(), capture_rect_.height(), {}, {}, chosen[i] >= 0};
        if (frame.has_cursor)
            frame.cursor = ticks_[std::size_t(chosen[i])];
        frames_.push_back(std::move(frame));
    }
}

// Stops both a prepared session that was never started and the current one, logging errors instead
// of throwing. The work is done before it returns, so the future is already ready. Store and
// frames are kept.
std::shared_future<void> FrameRecorder::release()
{
    timer_.stop();
    stop_wheel_watch();
    auto pending = std::move(pending_session_);
    pending_session_.reset();
    auto session = std::move(session_);
    session_.reset();
    auto stop = [](const std::shared_ptr<gifrecorder::RecordSession>& s) {
        try {
            if (s)
                s->stop();
        } catch (const std::exception& e) {
            log_exception(e, LogMessage("停止录制截取会话"), true);
        }
    };
    if (pending) {
        try {
            stop(pending->get());
        } catch (const std::exception& e) {
            log_exception(e, LogMessage("停止录制截取会话"), true);
        }
    }
    stop(session);
    std::promise<void> done;
    done.set_value();
    return done.get_future().share();
}

// Stops the session in the calling thread, unlike stop_async(). If that fails the error is logged
// and the session is dropped all the same.
void FrameRecorder::stop_session()
{
    stop_wheel_watch();
    if (!session_)
        return;
    try {
        session_->stop();
    } catch (const std::exception& e) {
        log_exception(e, LogMessage("停止录制截取会话"), true);
    }
    log_backend(*session_);
    session_.reset();
}

void FrameRecorder::reset()
{
    timer_.stop();
    discard();
    emit state_changed(state_name(state_));
}

// The session goes before the store is cleared, since it was started on that store. No signal is
// sent and the timer is left alone; reset() adds both.
void FrameRecorder::discard()
{
    stop_session();
    if (store_)
        store_->clear();
    store_.reset();
    frames_.clear();
    state_ = IDLE;
}

// The store's value takes precedence while it exists, then the last collected frame, else 0.
int FrameRecorder::last_timestamp() const
{
    if (store_)
        return store_->last_timestamp();
    return frames_.empty() ? 0 : frames_.back().timestamp;
}

// stop_async() leaves the watch in place, so a restart after it finds the hub set and does not
// connect twice.
void FrameRecorder::start_wheel_watch()
{
    if (input_hub_)
        return;
    try {
        InputHub* hub = InputHub::instance();
        // Queued, so on_wheel() runs in the recorder's thread and shares pending_wheel_ with
        // on_tick() without a lock.
        wheel_connection_ = connect(hub, &InputHub::wheel, this, &FrameRecorder::on_wheel, Qt::QueuedConnection);
        hub->watch_wheel(kWheelWatcher, std::nullopt);
        input_hub_ = hub;
    } catch (const std::exception& e) {
        log_error(LogMessage("滚轮监听启动失败: {e}", {{"e", what(e)}}), kTag);
    }
}

void FrameRecorder::stop_wheel_watch()
{
    QPointer<InputHub> hub = input_hub_;
    // Cleared first, so a repeated call skips the unwatching and merely resets the pending turn.
    input_hub_.clear();
    if (hub) {
        try {
            hub->unwatch_wheel(kWheelWatcher);
            disconnect(wheel_connection_);
        } catch (const std::exception& e) {
            log_exception(e, LogMessage("停止滚轮监听"), true);
        }
    }
    pending_wheel_ = 0;
}

void FrameRecorder::on_wheel(const QString& id, int, int, int delta, bool horizontal)
{
    if (id != kWheelWatcher || horizontal || delta == 0)
        return;
    // Keeps the direction alone: a delta of -120 gives -1 and 120 gives 1. A later turn before the
    // next tick replaces the earlier one.
    pending_wheel_ = delta < 1 ? -1 : 1;
}

} // namespace velqa
