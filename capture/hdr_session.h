#pragma once
// Keeps one HDR engine session open in the background so that a capture finds it ready: opened at
// start-up, rebuilt after a display change, closed while captures use the standard engine, lent
// to other users of the displays and closed for good at exit.
// Thread ownership: every call that uses the engine session runs on the executor's one thread;
// callers of the blocking operations wait for their job.

#include "capture/serial_executor.h"

#include "hdrcapture.h"

#include <QImage>
#include <QRect>

#include <atomic>
#include <functional>
#include <future>
#include <vector>

namespace velqa {

struct HdrFrame {
    QImage image;
    std::vector<VqHdrFrameMonitor> tone_maps;

    // Takes the pixels and entries out of an engine record and frees it.
    static HdrFrame from_engine_frame(VqHdrFrame& frame);
    void log_tone_mapping() const;
};

// True when at least one display reports HDR on; a failed query counts as none. Any thread.
bool any_display_hdr_on();

class HdrSession {
  public:
    using Predicate = std::function<bool()>;
    using Callback = std::function<void()>;

    static HdrSession& instance();

    // Opens the session when none is open; whether one is open. Blocks.
    bool acquire();
    // Queues the close when a session is open; does not wait.
    void release();
    void reset();
    // Queues the close, waits for it, then stops the executor.
    void shutdown();
    void warm_up(Predicate predicate);
    void refresh(Predicate predicate);
    std::shared_future<void> lend(Callback callback);
    std::shared_future<void> give_back(Callback callback);
    // The open session's list, entry 0 being the whole desktop. Blocks; throws without a session.
    std::vector<VqHdrMonitor> monitors();
    HdrFrame grab(std::uint64_t monitor_index, bool adaptive);
    HdrFrame grab_region(const QRect& rect, bool adaptive);

    // Blocks until every job queued before this call has run.
    void wait_for_queued_jobs();

    void clear_failed() { failed_.store(false); }
    void set_lent() { lent_.store(true); }
    bool is_open() const { return session_.load() != nullptr; }
    bool has_failed() const { return failed_.load(); }
    bool is_lent() const { return lent_.load(); }

  private:
    HdrSession() = default;

    // Runs body on the executor (directly when already there) and waits for its result.
    template <class F> auto run_blocking(F&& body) -> decltype(body());
    template <class F> void queue(F&& body);
    std::shared_future<void> queue_shared(std::function<void()> body);
    // One engine grab on the open session, its record turned into a frame.
    template <class EngineGrab> HdrFrame run_grab(EngineGrab&& engine_grab);

    bool ensure_open(bool remember_failure);
    void open_and_prefetch();
    void close();

    SerialExecutor executor_;
    std::atomic<HdrCaptureSession*> session_{nullptr};
    std::atomic<bool> failed_{false};
    std::atomic<bool> lent_{false};
};

// The grabs for callers: flush the screen, grab on the executor, log the tone mapping.
HdrFrame hdr_grab(std::uint64_t monitor_index, bool adaptive);
QImage hdr_grab_region(const QRect& rect, bool adaptive);

} // namespace velqa
