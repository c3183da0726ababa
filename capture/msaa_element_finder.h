#pragma once
// The accessible elements (controls, list rows, page elements) under the pointer, for smart
// selection in element mode: for a top-level window and a screen point, the rectangles of the
// elements that contain the point, innermost first. The questions run on a process-wide pool of
// two worker threads; the GUI thread states where the pointer is, reads the last answer and is
// told by cache_updated when a newer one arrived. A quick answer (the element hit) comes first;
// a deep one (the element and everything enclosing it) follows once the pointer rests for 40 ms.

#include "platform/accessibility.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace velqa {

using ElementRect = platform::ScreenRect;
using WindowHandle = platform::WindowId;

struct MSAASession;

struct ElementRequest {
    WindowHandle window = 0;
    int x = 0;
    int y = 0;
    std::shared_ptr<MSAASession> session;
    std::int64_t sequence = 0;
    bool deep = false;
};

// An answer: the request it answers and the rects found.
struct ElementResult : ElementRequest {
    std::vector<ElementRect> rects; // innermost first
};

// Shared by a finder and its requests in flight; all but the atomics are guarded by mutex.
struct MSAASession {
    explicit MSAASession(std::shared_ptr<platform::Accessibility> system) : accessibility(std::move(system)) {}
    std::mutex mutex;
    std::deque<ElementResult> results;
    std::set<WindowHandle> probed_windows;
    std::set<WindowHandle> slow_windows;
    std::function<void()> notify;
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> latest_sequence{0};
    const std::shared_ptr<platform::Accessibility> accessibility;
};

// Resolves one request into rects on the calling (worker) thread.
std::vector<ElementRect> resolve_elements(const ElementRequest& request);

// Two detached worker threads shared by every finder; created on first use, never destroyed.
class MSAAWorkerPool {
  public:
    static MSAAWorkerPool& instance();
    // The end of the application: the workers drop what is queued and end; true when both have
    // ended within limit and are joined (a worker still asking a hung window is left to the end
    // of the process, holding its request). Nothing is enqueued afterwards; no pool, nothing to do.
    static bool stop_workers(std::chrono::milliseconds limit);
    void enqueue(ElementRequest request);

  private:
    MSAAWorkerPool();
    void run();
    bool stop(std::chrono::milliseconds limit);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable ended_;
    std::deque<ElementRequest> queue_;
    std::vector<std::thread> workers_;
    int running_ = 0;
    bool stopping_ = false;
};

// Thread ownership: the GUI thread (every operation, both timers, the signal).
class MSAAElementFinder : public QObject {
    Q_OBJECT
  public:
    // system: the accessibility service to ask (null: the system's).
    explicit MSAAElementFinder(QObject* parent = nullptr, std::shared_ptr<platform::Accessibility> system = {});
    ~MSAAElementFinder() override;

    void track_point(WindowHandle window, int x, int y);
    // The innermost rect when a deep answer for this point is cached; else null (and a deep question goes out).
    const ElementRect* request_deep(WindowHandle window, int x, int y);
    bool is_waiting_at(WindowHandle window, int x, int y) const;
    bool refresh_now(WindowHandle window, int x, int y);
    bool cached_deep_hit(WindowHandle window, int x, int y, ElementRect* innermost = nullptr) const;
    std::vector<ElementRect> child_rects_at(WindowHandle window, int x, int y, int min_width, int min_height);
    void shutdown();

  signals:
    void cache_updated(quintptr window);

  private slots:
    void drain_results();

  private:
    void send_request(bool deep);
    bool cache_contains(WindowHandle window, int x, int y) const;
    bool is_current(WindowHandle window, int x, int y) const;
    void on_settle_timeout();
    void on_wait_timeout();

    std::shared_ptr<MSAASession> session_;
    WindowHandle request_window_ = 0;
    int request_x_ = 0;
    int request_y_ = 0;
    bool active_ = false;
    WindowHandle result_window_ = 0;
    int result_x_ = 0;
    int result_y_ = 0;
    bool has_result_ = false;
    std::vector<ElementRect> cached_rects_;
    bool cached_is_deep_ = false;
    std::int64_t sequence_ = 0;
    bool shut_down_ = false;
    bool in_flight_ = false;
    bool deep_pending_ = false;
    QTimer settle_timer_;
    QTimer wait_timer_;
};

} // namespace velqa
