/*
 * Drives the HDR engine through jobs on one executor, so that opening, grabbing and closing never
 * overlap. Blocking calls go through run_blocking and get the job's result or exception; the
 * others queue a job and return. Three atomics hold the state: the session pointer, a failed flag
 * that stops further attempts to open, and a lent flag that keeps the session closed while others
 * use the displays. A grab needs a session that acquire, warm_up, refresh or give_back has opened,
 * and throws without one.
 */
#include "capture/hdr_session.h"

#include "capture/capture_service.h"
#include "capture/engine_screen_source.h"

#include "core/logger.h"

#include <array>
#include <cstring>
#include <stdexcept>

namespace velqa {
namespace {

constexpr std::size_t kErrorBufferSize = 512;
constexpr std::int64_t kPrefetchTimeoutMs = 250;
const char* const kHdrSessionTag = "CaptureService";
const char* const kUnavailable = "HDR capture session unavailable";

using ErrorBuffer = std::array<char, kErrorBufferSize>;

QString engine_message(const ErrorBuffer& err)
{
    // strnlen stops at the end of the buffer, so a message that fills it without a terminator is
    // still read within bounds.
    return QString::fromUtf8(err.data(), static_cast<qsizetype>(strnlen(err.data(), err.size())));
}

[[noreturn]] void throw_engine(const ErrorBuffer& err)
{
    throw std::runtime_error(engine_message(err).toStdString());
}

} // namespace

HdrFrame HdrFrame::from_engine_frame(VqHdrFrame& frame)
{
    HdrFrame out;
    // A Format_RGB32 row takes width * 4 bytes with no padding, so the pixels can be copied as one
    // block: 1920 x 1080 needs 8,294,400 bytes.
    out.image = QImage(static_cast<int>(frame.width), static_cast<int>(frame.height), QImage::Format_RGB32);
    if (!out.image.isNull() && frame.pixels && frame.pixels_len) {
        // The smaller of the two sizes bounds the copy, so neither the engine's buffer nor the
        // image is overrun when they disagree.
        const auto bytes =
            std::min<std::uint64_t>(static_cast<std::uint64_t>(out.image.sizeInBytes()), frame.pixels_len);
        std::memcpy(out.image.bits(), frame.pixels, bytes);
    }
    if (frame.monitors && frame.monitor_count) {
        out.tone_maps.assign(frame.monitors, frame.monitors + frame.monitor_count);
    }
    // Comes last because the pixels and monitor entries copied above belong to the record. It also
    // runs when the image could not be allocated; the caller then gets a null image.
    hdrcapture_frame_free(&frame);
    return out;
}

void HdrFrame::log_tone_mapping() const
{
    for (const VqHdrFrameMonitor& entry : tone_maps) {
        if (entry.adaptive_active) {
            log_debug({"HDR 自适应色调映射: 显示器 {index} 峰值 {peak} 倍 SDR 白",
                       {{"index", QVariant::fromValue<qulonglong>(entry.index)},
                        {"peak", QString::number(static_cast<double>(entry.percentile_peak), 'f', 2)}}},
                      kHdrSessionTag);
        }
    }
}

bool any_display_hdr_on()
{
    // Sixteen entries are a first guess. If the engine reports 20, the list grows to 20 and the
    // query is repeated.
    std::vector<VqHdrMonitor> list(16);
    std::size_t count = 0;
    ErrorBuffer err{};
    install_engine_screen_source();
    if (!hdrcapture_list_monitors(list.data(), list.size(), &count, err.data(), err.size())) {
        log_warning({"查询显示器 HDR 状态失败，按未开启处理: {error}", {{"error", engine_message(err)}}},
                    kHdrSessionTag);
        return false;
    }
    if (count > list.size()) {
        list.resize(count);
        err.fill(0);
        hdrcapture_list_monitors(list.data(), list.size(), &count, err.data(), err.size());
    }
    // Cuts off unfilled entries, and also covers a count that grew again between the two queries.
    list.resize(std::min(list.size(), count));
    return std::any_of(list.begin(), list.end(), [](const VqHdrMonitor& m) { return m.hdr_enabled != 0; });
}

HdrSession& HdrSession::instance()
{
    static HdrSession session;
    return session;
}

template <class F> auto HdrSession::run_blocking(F&& body) -> decltype(body())
{
    // Already on the worker, the body has to run in place: waiting there for a queued job would
    // block the one thread that could run it.
    if (executor_.on_worker_thread()) {
        return body();
    }
    auto future = executor_.submit(std::forward<F>(body));
    // An invalid future means the executor did not take the job, so there is no result to wait
    // for.
    if (!future.valid()) {
        throw std::runtime_error(kUnavailable);
    }
    // get() also rethrows what the body threw, so engine errors reach the calling thread.
    return future.get();
}

template <class F> void HdrSession::queue(F&& body)
{
    executor_.submit(std::forward<F>(body)); // the result is not wanted
}

std::shared_future<void> HdrSession::queue_shared(std::function<void()> body)
{
    auto future = executor_.submit(std::move(body));
    // A job that was not taken yields an empty shared_future; callers must check valid() before
    // waiting on it.
    return future.valid() ? future.share() : std::shared_future<void>();
}

// Runs on the executor only. With remember_failure a failed attempt sets failed_, and later calls
// return false without trying the engine until refresh or clear_failed resets it. Background
// opening passes false, so its failure does not keep a later capture from trying.
bool HdrSession::ensure_open(bool remember_failure)
{
    if (failed_.load() || lent_.load()) {
        return false;
    }
    if (session_.load()) {
        return true;
    }
    ErrorBuffer err{};
    std::int32_t code = 0;
    // The source has to be in place before the session is made, because the engine reads the
    // screen through it.
    install_engine_screen_source();
    HdrCaptureSession* session = hdrcapture_session_new(0, err.data(), err.size(), &code);
    session_.store(session);
    if (!session) {
        if (remember_failure) {
            failed_.store(true);
        }
        log_exception_text(engine_message(err), "建立 HDR 捕获会话失败", true);
        return false;
    }
    log_debug("HDR 捕获会话已建立", kHdrSessionTag);
    return true;
}

void HdrSession::open_and_prefetch()
{
    // Remembered before ensure_open, which returns true for an old session as well; only a newly
    // opened one needs its first frames fetched.
    const bool was_open = session_.load() != nullptr;
    if (!ensure_open(false) || was_open) {
        return;
    }
    HdrCaptureSession* session = session_.load();
    std::vector<VqHdrMonitor> list(hdrcapture_session_monitors(session, nullptr, 0));
    hdrcapture_session_monitors(session, list.data(), list.size());
    // Starts at 1 because entry 0 is the whole desktop. With two displays the list has three
    // entries, and entries 1 and 2 are grabbed.
    for (std::size_t i = 1; i < list.size(); ++i) {
        VqHdrFrame frame{};
        ErrorBuffer err{};
        const std::int32_t status =
            hdrcapture_session_grab(session, list[i].index, kPrefetchTimeoutMs, 0, &frame, err.data(), err.size());
        if (status == HDRCAPTURE_OK) {
            // The frame is thrown away; the grab is made only to get each display's first frame
            // over with. A failure is logged and the next display still gets its turn.
            hdrcapture_frame_free(&frame);
        } else {
            log_debug({"HDR 会话预取首帧未完成: {error}", {{"error", engine_message(err)}}}, kHdrSessionTag);
        }
    }
}

void HdrSession::close()
{
    // The exchange empties the pointer before the session is freed, so is_open never reports a
    // session being freed, and a second close finds nothing to do.
    if (HdrCaptureSession* session = session_.exchange(nullptr)) {
        hdrcapture_session_free(session);
    }
}

bool HdrSession::acquire()
{
    // Lent is decided on the caller's thread (the lender sets it before queueing); failed is
    // looked at on the executor, so that a capture queued behind a refresh that clears it finds
    // the session that refresh opened.
    if (lent_.load()) {
        return false;
    }
    return run_blocking([this] { return ensure_open(true); });
}

void HdrSession::release()
{
    // Queued even when the pointer reads null right now: a capture queued behind a pending
    // warm-up would otherwise leave the session that warm-up opens. The job looks on the executor.
    queue([this] { close(); });
}

void HdrSession::reset()
{
    queue([this] { close(); });
}

void HdrSession::shutdown()
{
    auto future = executor_.submit([this] { close(); });
    // Without a valid future the close was not taken, and there is nothing to wait for.
    if (future.valid()) {
        future.wait();
    }
    executor_.stop();
}

void HdrSession::warm_up(Predicate predicate)
{
    // The predicate runs on the executor, not on the caller's thread. An empty one counts as yes;
    // a false answer closes a session that may be open.
    queue([this, predicate = std::move(predicate)] {
        if (predicate && !predicate()) {
            close();
            return;
        }
        open_and_prefetch();
    });
}

void HdrSession::refresh(Predicate predicate)
{
    queue([this, predicate = std::move(predicate)] {
        // While lent, nothing is touched, not even the failed flag; give_back opens the session
        // again later.
        if (lent_.load()) {
            return;
        }
        close();
        failed_.store(false);
        if (!predicate || predicate()) {
            open_and_prefetch();
        }
    });
}

std::shared_future<void> HdrSession::lend(Callback callback)
{
    // The callback runs after the close, so the borrower starts with the engine session gone. The
    // caller has to call set_lent before this, or a job queued in between could open the session
    // again.
    return queue_shared([this, callback = std::move(callback)] {
        close();
        if (callback) {
            callback();
        }
    });
}

std::shared_future<void> HdrSession::give_back(Callback callback)
{
    return queue_shared([this, callback = std::move(callback)] {
        try {
            if (callback) {
                callback();
            }
        } catch (...) {
            // Cleared on failure too, otherwise one throwing callback would keep the session
            // closed for good. The exception then travels on through the returned future.
            lent_.store(false);
            throw;
        }
        // Must come before opening, since ensure_open refuses while the flag is set.
        lent_.store(false);
        open_and_prefetch();
    });
}

void HdrSession::wait_for_queued_jobs()
{
    // Jobs run in order on one thread, so an empty job finishes only after those queued ahead of
    // it. Called on the worker itself, it returns at once.
    run_blocking([] {});
}

std::vector<VqHdrMonitor> HdrSession::monitors()
{
    return run_blocking([this] {
        HdrCaptureSession* session = session_.load();
        if (!session) {
            throw std::runtime_error(kUnavailable);
        }
        std::vector<VqHdrMonitor> list(hdrcapture_session_monitors(session, nullptr, 0));
        // The call fills the list and returns the current number. If displays changed since the
        // first call, the smaller number counts: 3 then 2 keeps two entries, 3 then 4 keeps three.
        list.resize(std::min(list.size(), hdrcapture_session_monitors(session, list.data(), list.size())));
        return list;
    });
}

template <class EngineGrab> HdrFrame HdrSession::run_grab(EngineGrab&& engine_grab)
{
    // The grab is captured by reference, which holds only because run_blocking does not return
    // before the job has ended.
    return run_blocking([this, &engine_grab] {
        HdrCaptureSession* session = session_.load();
        if (!session) {
            throw std::runtime_error(kUnavailable);
        }
        VqHdrFrame frame{};
        ErrorBuffer err{};
        if (engine_grab(session, &frame, err.data(), err.size()) != HDRCAPTURE_OK) {
            throw_engine(err);
        }
        return HdrFrame::from_engine_frame(frame);
    });
}

HdrFrame HdrSession::grab(std::uint64_t monitor_index, bool adaptive)
{
    return run_grab([&](HdrCaptureSession* session, VqHdrFrame* frame, char* err, std::size_t len) {
        return hdrcapture_session_grab(session, monitor_index, 0, adaptive ? 1 : 0, frame, err, len);
    });
}

HdrFrame HdrSession::grab_region(const QRect& rect, bool adaptive)
{
    // QRect::right() is left + width - 1, hence the added 1: a rect at x 10 with width 100 has
    // right 109, and 109 - 10 + 1 gives 100.
    const auto width = static_cast<std::uint32_t>(rect.right() - rect.left() + 1);
    const auto height = static_cast<std::uint32_t>(rect.bottom() - rect.top() + 1);
    return run_grab([&](HdrCaptureSession* session, VqHdrFrame* frame, char* err, std::size_t len) {
        return hdrcapture_session_grab_region(session, rect.left(), rect.top(), width, height, 0, adaptive ? 1 : 0,
                                              frame, err, len);
    });
}

HdrFrame hdr_grab(std::uint64_t monitor_index, bool adaptive)
{
    // Has to precede the grab so that the frame shows the flushed screen. The caller must have
    // acquired the session; this function does not open one.
    CaptureService::flush_screen();
    HdrFrame frame = HdrSession::instance().grab(monitor_index, adaptive);
    frame.log_tone_mapping();
    return frame;
}

QImage hdr_grab_region(const QRect& rect, bool adaptive)
{
    CaptureService::flush_screen();
    HdrFrame frame = HdrSession::instance().grab_region(rect, adaptive);
    frame.log_tone_mapping();
    return frame.image;
}

} // namespace velqa
