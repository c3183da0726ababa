/*
 * Finds the rectangles of the interface elements under a point without making the caller wait for
 * the inspected window. MSAAElementFinder notes the newest point and sends one request at a time
 * to a pool of two worker threads, whose answers return through the shared MSAASession and a
 * queued call to drain_results. A quick request comes first; once the point has rested, a deep one
 * fetches the enclosing elements too. Sequence numbers weed out outdated answers. Windows that
 * hang or answer slowly are resolved from their child windows instead. Rect lists run from
 * innermost to outermost.
 */
#include "capture/msaa_element_finder.h"

#include "platform/integration.h"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

namespace velqa {
namespace {

using Clock = std::chrono::steady_clock;
using platform::AccessibleHit;
using platform::AccessibleNode;

// These limits bound the work spent on a window whose accessibility tree is slow, very deep or
// circular.
constexpr int kProbeTimeoutMs = 50;
constexpr auto kSlowAnswer = std::chrono::milliseconds(300);
constexpr auto kAncestorWalkBudget = std::chrono::milliseconds(40);
constexpr int kHitTestSteps = 31;
constexpr int kAncestorSteps = 31;
constexpr int kChildWindowSteps = 30;

struct Hit {
    std::shared_ptr<AccessibleNode> node;
    int child = 0; // 0: the node itself
};

// An empty or inverted rectangle, such as one with right equal to left, counts as no location.
std::optional<ElementRect> valid_location(const Hit& hit)
{
    std::optional<ElementRect> loc = hit.node->location(hit.child);
    if (loc && loc->right > loc->left && loc->bottom > loc->top) {
        return loc;
    }
    return std::nullopt;
}

// Goes down from the window's root, asking each node what lies at the point, until a node names
// itself or a simple child. A node seen before or the step limit ends the descent with the node
// reached so far.
Hit hit_test_descent(std::shared_ptr<AccessibleNode> node, int x, int y)
{
    std::set<const void*> visited;
    for (int steps = 0;;) {
        if (!visited.insert(node->identity()).second) {
            return {node, 0};
        }
        AccessibleHit hit = node->hit_test(x, y);
        switch (hit.kind) {
        case AccessibleHit::Kind::empty:
            return {node, 0};
        case AccessibleHit::Kind::child_id:
            return {node, hit.child};
        case AccessibleHit::Kind::node:
            break;
        }
        if (!hit.node) {
            // resolve_accessible catches this and falls back to child windows.
            throw std::runtime_error("accHitTest returned no accessible object");
        }
        node = std::move(hit.node);
        if (++steps >= kHitTestSteps) {
            return {node, 0};
        }
    }
}

// Climbs from the hit towards the root and collects the rectangles that contain the point. A hit
// on child 3 of a toolbar gives the child's rect, then the toolbar's, then those of the toolbar's
// parents. Repeated rects are left out, since nested nodes often share the same bounds.
std::vector<ElementRect> ancestor_chain(const std::shared_ptr<AccessibleNode>& root, Hit current, int x, int y,
                                        std::size_t limit)
{
    std::vector<ElementRect> rects;
    const std::optional<ElementRect> root_location = valid_location({root, 0});
    const auto start = Clock::now();
    // The child id is part of the key because a simple child and its node share one identity but
    // are separate steps of the climb.
    std::set<std::pair<const void*, int>> visited;
    for (int step = 0; step < kAncestorSteps; ++step) {
        // The time budget applies only once something has been found, so a slow tree still gets
        // the chance to yield its first rect.
        if (rects.size() >= limit || (!rects.empty() && Clock::now() - start > kAncestorWalkBudget)) {
            break;
        }
        if (!visited.insert({current.node->identity(), current.child}).second) {
            break;
        }
        const std::optional<ElementRect> loc = valid_location(current);
        if (loc && loc->contains(x, y) && std::find(rects.begin(), rects.end(), *loc) == rects.end()) {
            rects.push_back(*loc);
        }
        if (loc && root_location && *loc == *root_location) {
            break; // the window itself is reached
        }
        // A simple child has no node of its own, so the next step up is the node that holds it,
        // not that node's parent.
        if (current.child != 0) {
            current.child = 0;
            continue;
        }
        if (current.node->identity() == root->identity()) {
            break;
        }
        std::shared_ptr<AccessibleNode> parent = current.node->parent();
        if (!parent) {
            break;
        }
        current = {std::move(parent), 0};
    }
    return rects;
}

// Needs no accessible objects, only window handles. It goes down from the outer window and keeps
// what it has gathered if a window's rect cannot be read. The visited set ends the walk should a
// handle come round again.
std::vector<ElementRect> child_window_chain(platform::Accessibility& system, WindowHandle window, int x, int y)
{
    std::vector<ElementRect> rects;
    std::set<WindowHandle> visited;
    WindowHandle current = window;
    for (int steps = 0; current && visited.insert(current).second; ++steps) {
        const std::optional<ElementRect> rect = system.window_rect(current);
        if (!rect) {
            break;
        }
        if (rect->contains(x, y)) {
            rects.push_back(*rect);
        }
        const WindowHandle child = system.child_window_at(current, x, y);
        if (!child || child == current || steps >= kChildWindowSteps) {
            break;
        }
        current = child;
    }
    // Collected from the outside in, then turned round to match ancestor_chain, because callers
    // take front() as the innermost rect.
    std::reverse(rects.begin(), rects.end());
    return rects;
}

std::vector<ElementRect> resolve_accessible(platform::Accessibility& system, const ElementRequest& request)
{
    const std::shared_ptr<AccessibleNode> root = system.root_for_window(request.window);
    if (!root) {
        return child_window_chain(system, request.window, request.x, request.y);
    }
    try {
        const Hit hit = hit_test_descent(root, request.x, request.y);
        if (request.deep) {
            return ancestor_chain(root, hit, request.x, request.y, SIZE_MAX);
        }
        const std::optional<ElementRect> loc = valid_location(hit);
        // A quick request is content with the hit's own rect. If that is missing or does not
        // contain the point, the climb with limit 1 supplies the nearest enclosing one.
        if (loc && loc->contains(request.x, request.y)) {
            return {*loc};
        }
        return ancestor_chain(root, hit, request.x, request.y, 1);
    } catch (const std::exception&) {
        return child_window_chain(system, request.window, request.x, request.y);
    }
}

} // namespace

// Picks the way to resolve one request, on a worker thread. The session mutex is held only around
// the two window sets and not during calls into the system, so a slow window cannot block the
// finder's thread, which takes the same mutex.
std::vector<ElementRect> resolve_elements(const ElementRequest& request)
{
    MSAASession& session = *request.session;
    platform::Accessibility& system = *session.accessibility;
    const WindowHandle w = request.window;
    bool slow = false;
    bool first = false;
    {
        std::lock_guard lock(session.mutex);
        slow = session.slow_windows.count(w) != 0;
        // insert reports true only for the first request on this window, so the probe below is
        // made once per window and session.
        first = session.probed_windows.insert(w).second;
    }
    if (slow || system.is_hung(w)) {
        return child_window_chain(system, w, request.x, request.y);
    }
    if (first && !system.answers_within(w, kProbeTimeoutMs)) {
        std::lock_guard lock(session.mutex);
        session.slow_windows.insert(w);
        return child_window_chain(system, w, request.x, request.y);
    }
    const auto t0 = Clock::now();
    std::vector<ElementRect> rects = resolve_accessible(system, request);
    // A quick answer that took 350 ms is still returned, but later requests for this window use
    // child windows. Deep requests are not counted, so their longer climb cannot mark a window as
    // slow.
    if (!request.deep && Clock::now() - t0 > kSlowAnswer) {
        std::lock_guard lock(session.mutex);
        session.slow_windows.insert(w);
    }
    return rects;
}

// ---- the pool ----

namespace {

// Lets stop_workers see whether a pool exists without creating one, which calling instance() would
// do.
std::atomic<MSAAWorkerPool*>& made_pool()
{
    static std::atomic<MSAAWorkerPool*> pool{nullptr};
    return pool;
}

} // namespace

MSAAWorkerPool& MSAAWorkerPool::instance()
{
    // Lives until the process ends: a worker the end could not join still reads it.
    static MSAAWorkerPool* pool = [] {
        auto* made = new MSAAWorkerPool();
        made_pool().store(made);
        return made;
    }();
    return *pool;
}

bool MSAAWorkerPool::stop_workers(std::chrono::milliseconds limit)
{
    MSAAWorkerPool* pool = made_pool().load();
    // With no pool made there are no workers, which counts as stopped.
    return pool == nullptr || pool->stop(limit);
}

MSAAWorkerPool::MSAAWorkerPool()
{
    for (int i = 0; i < 2; ++i) {
        workers_.emplace_back([this] { run(); });
        // Counting after the thread has started is enough: a worker lowers running_ only when
        // stopping_ is set, and stop can reach the pool only after this constructor has finished.
        ++running_;
    }
}

// Drops the waiting requests and gives the workers up to limit to finish their current one. On
// false the threads stay unjoined and stopping_ stays set, so the pool takes no more work, and a
// later call can wait again.
bool MSAAWorkerPool::stop(std::chrono::milliseconds limit)
{
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        queue_.clear();
        wake_.notify_all();
        if (!ended_.wait_for(lock, limit, [this] { return running_ == 0; })) {
            return false;
        }
    }
    for (std::thread& worker : workers_) {
        if (worker.joinable()) {
            worker.join();
        }
    }
    return true;
}

void MSAAWorkerPool::enqueue(ElementRequest request)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || request.session->stop.load()) {
            return;
        }
        // Stored before the request is queued, so a worker still busy with an older request of
        // this session finds its number outdated and drops the answer.
        request.session->latest_sequence.store(request.sequence);
        // Leaves at most one waiting request per session: when number 8 arrives while 7 is still
        // queued, 7 is removed. Requests of stopped sessions go at the same time.
        std::erase_if(queue_, [&](const ElementRequest& queued) {
            return queued.session == request.session || queued.session->stop.load();
        });
        queue_.push_back(std::move(request));
    }
    wake_.notify_one();
}

void MSAAWorkerPool::run()
{
    for (;;) {
        ElementRequest request;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) {
                --running_;
                ended_.notify_all();
                return;
            }
            request = std::move(queue_.front());
            queue_.pop_front();
        }
        // The request holds a shared_ptr, so the session outlives a finder that is destroyed
        // during the lookup.
        MSAASession& session = *request.session;
        if (session.stop.load() || request.sequence != session.latest_sequence.load()) {
            continue;
        }
        std::vector<ElementRect> rects;
        try {
            rects = resolve_elements(request);
        } catch (const std::exception&) {
            rects.clear(); // answered without rects: the view proposes the window
        }
        std::lock_guard lock(session.mutex);
        // Checked again because the lookup may have taken long. It happens under the mutex that
        // shutdown takes to clear notify, so notify is not called once shutdown has returned.
        if (session.stop.load() || request.sequence != session.latest_sequence.load()) {
            continue;
        }
        session.results.push_back({request, std::move(rects)});
        if (session.notify) {
            session.notify();
        }
    }
}

// ---- the finder ----

namespace {
std::shared_ptr<platform::Accessibility> system_accessibility()
{
    return platform::integration().accessibility();
}
} // namespace

// Without a given accessibility system the one of the installed integration is used.
MSAAElementFinder::MSAAElementFinder(QObject* parent, std::shared_ptr<platform::Accessibility> system)
    : QObject(parent), session_(std::make_shared<MSAASession>(system ? std::move(system) : system_accessibility()))
{
    session_->notify = [this] {
        // Called on a worker thread with the session mutex held. The queued connection moves the
        // work to the finder's thread; a direct call would run there and then and try to lock the
        // same mutex again.
        QMetaObject::invokeMethod(this, &MSAAElementFinder::drain_results, Qt::QueuedConnection);
    };
    // The settle timer asks for the deep answer 40 ms after a quick one; the wait timer limits to
    // 150 ms how long is_waiting_at can hold a caller off.
    settle_timer_.setSingleShot(true);
    settle_timer_.setInterval(40);
    wait_timer_.setSingleShot(true);
    wait_timer_.setInterval(150);
    connect(&settle_timer_, &QTimer::timeout, this, &MSAAElementFinder::on_settle_timeout);
    connect(&wait_timer_, &QTimer::timeout, this, &MSAAElementFinder::on_wait_timeout);
    MSAAWorkerPool::instance();
}

MSAAElementFinder::~MSAAElementFinder()
{
    shutdown();
}

bool MSAAElementFinder::cache_contains(WindowHandle window, int x, int y) const
{
    // Only the innermost rect is tested. A point that has left it but is still inside an outer one
    // is a miss, because another inner element may lie there.
    return has_result_ && result_window_ == window && !cached_rects_.empty() && cached_rects_.front().contains(x, y);
}

bool MSAAElementFinder::is_current(WindowHandle window, int x, int y) const
{
    return request_window_ == window && request_x_ == x && request_y_ == y;
}

// Callers check in_flight_ first, so one request is out at a time. The raised sequence makes
// drain_results reject answers to earlier ones.
void MSAAElementFinder::send_request(bool deep)
{
    ++sequence_;
    in_flight_ = true;
    MSAAWorkerPool::instance().enqueue({request_window_, request_x_, request_y_, session_, sequence_, deep});
}

void MSAAElementFinder::track_point(WindowHandle window, int x, int y)
{
    if (shut_down_ || !window || (active_ && is_current(window, x, y))) {
        return;
    }
    request_window_ = window;
    request_x_ = x;
    request_y_ = y;
    active_ = true;
    settle_timer_.stop();
    // A running wait timer is not restarted, so steady movement cannot keep pushing the timeout
    // away.
    if (!cache_contains(window, x, y) && !wait_timer_.isActive()) {
        wait_timer_.start();
    }
    // While a request is out, only the coordinates are replaced. If A was sent and then B and C
    // arrive, the answer for A leads drain_results to ask for C, and B is skipped.
    if (!in_flight_) {
        send_request(false);
    }
}

// Returns the innermost rect if a deep answer already covers the point, otherwise null, with the
// answer announced later by cache_updated. The pointer leads into the cache, so it must not be
// kept past the next drain_results or shutdown.
const ElementRect* MSAAElementFinder::request_deep(WindowHandle window, int x, int y)
{
    if (shut_down_) {
        return nullptr;
    }
    if (cached_is_deep_ && cache_contains(window, x, y)) {
        return &cached_rects_.front();
    }
    request_window_ = window;
    request_x_ = x;
    request_y_ = y;
    active_ = true;
    settle_timer_.stop();
    if (!in_flight_) {
        send_request(true);
    } else {
        // The request in flight may be a quick one, so drain_results sends the deep one as soon as
        // that answer is in.
        deep_pending_ = true;
    }
    return nullptr;
}

bool MSAAElementFinder::is_waiting_at(WindowHandle window, int x, int y) const
{
    return !shut_down_ && in_flight_ && active_ && is_current(window, x, y) && !cache_contains(window, x, y) &&
           wait_timer_.isActive();
}

bool MSAAElementFinder::refresh_now(WindowHandle window, int x, int y)
{
    track_point(window, x, y);
    // Takes in finished answers at once instead of waiting for the event loop to deliver the
    // queued call. The result is true only if the cache was answered for exactly this point and no
    // request is out.
    drain_results();
    return !shut_down_ && !in_flight_ && has_result_ && result_window_ == window && result_x_ == x && result_y_ == y;
}

bool MSAAElementFinder::cached_deep_hit(WindowHandle window, int x, int y, ElementRect* innermost) const
{
    if (!cached_is_deep_ || !cache_contains(window, x, y)) {
        return false;
    }
    if (innermost) {
        *innermost = cached_rects_.front();
    }
    return true;
}

std::vector<ElementRect> MSAAElementFinder::child_rects_at(WindowHandle window, int x, int y, int min_width,
                                                           int min_height)
{
    track_point(window, x, y);
    std::vector<ElementRect> out;
    if (shut_down_ || !has_result_ || result_window_ != window) {
        return out;
    }
    // The cache may stem from an earlier point in the same window, so each rect is tested against
    // the new one. With min_width 10, an 8 pixel wide rect is left out.
    for (const ElementRect& r : cached_rects_) {
        if (r.contains(x, y) && r.right - r.left >= min_width && r.bottom - r.top >= min_height) {
            out.push_back(r);
        }
    }
    return out;
}

void MSAAElementFinder::shutdown()
{
    if (shut_down_) {
        return;
    }
    shut_down_ = true;
    // Set before the mutex is taken, so workers drop this session's requests early. Taking the
    // mutex then waits for a worker that is just delivering, after which notify can be cleared.
    session_->stop.store(true);
    settle_timer_.stop();
    wait_timer_.stop();
    {
        std::lock_guard lock(session_->mutex);
        session_->notify = nullptr;
        session_->results.clear();
    }
    cached_rects_.clear();
    has_result_ = false;
    active_ = false;
}

// Takes answers one by one, updates the cache and decides what to ask next. The mutex is held only
// while an answer is removed, since sending requests and emitting the signal run other code.
void MSAAElementFinder::drain_results()
{
    while (!shut_down_) {
        ElementResult result;
        {
            std::lock_guard lock(session_->mutex);
            if (session_->results.empty()) {
                return;
            }
            result = std::move(session_->results.front());
            session_->results.pop_front();
        }
        // An outdated answer leaves in_flight_ set, because the newer request is still on its way.
        if (result.sequence != sequence_) {
            continue;
        }
        // A quick answer brings fewer rects than a deep one. If the cache holds button, toolbar
        // and window, and the new answer is the same button, the deep list stays and only the
        // point is updated.
        const bool keep_deep = !result.deep && cached_is_deep_ && has_result_ && !cached_rects_.empty() &&
                               result_window_ == result.window && !result.rects.empty() &&
                               cached_rects_.front() == result.rects.front();
        if (!keep_deep) {
            cached_rects_ = std::move(result.rects);
            cached_is_deep_ = result.deep;
        }
        result_window_ = result.window;
        result_x_ = result.x;
        result_y_ = result.y;
        has_result_ = true;
        in_flight_ = false;
        if (active_) {
            if (deep_pending_) {
                deep_pending_ = false;
                send_request(true);
            } else if (is_current(result.window, result.x, result.y)) {
                wait_timer_.stop();
                // Only a quick answer starts the settle timer; doing so after a deep one would
                // repeat deep requests endlessly.
                if (!result.deep) {
                    settle_timer_.start();
                }
            } else {
                // The point moved while the request was out, so the newest one is asked for now.
                // Waiting continues only if the cached innermost rect does not already cover it.
                send_request(false);
                if (cache_contains(request_window_, request_x_, request_y_)) {
                    wait_timer_.stop();
                } else {
                    wait_timer_.start();
                }
            }
        } else {
            wait_timer_.stop();
            if (!result.deep) {
                settle_timer_.start();
            }
        }
        // A slot connected to the signal may delete the finder. The QPointer then turns null, and
        // the loop has to end without touching a member.
        QPointer<MSAAElementFinder> alive(this);
        emit cache_updated(static_cast<quintptr>(result.window));
        if (!alive) {
            return;
        }
    }
}

void MSAAElementFinder::on_settle_timeout()
{
    // If another request is already out, nothing is sent here; its answer starts the timer again
    // where needed.
    if (!shut_down_ && active_ && !in_flight_) {
        send_request(true);
    }
}

void MSAAElementFinder::on_wait_timeout()
{
    if (!shut_down_ && active_) {
        // No answer came in time. The signal lets listeners look again, and is_waiting_at now
        // returns false because the timer has run out, so they can go on without the element.
        emit cache_updated(static_cast<quintptr>(request_window_));
    }
}

} // namespace velqa
