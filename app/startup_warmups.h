#pragma once
// Runs the steps a start needs after the event loop has begun (app/warm_up_steps.h: what they
// are, who registers them, their order), so that none delays the first frame: one per turn of
// the event loop on the GUI thread, so that painting and input go on between them; a step's job
// for the worker thread pauses the queue until it has finished.
// GUI thread only; not a QObject (its timers and connections use the context object it is given).

#include "app/instance_request.h"
#include "app/warm_up_steps.h"

#include <QElapsedTimer>
#include <QEventLoopLocker>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace velqa {

// The pieces of the start's steps whose rule is the start's, not the wiring's that registers them.
//
// A prepared update's outcome: only a completed hand-over leaves the rest of the start undone; a
// refused or failed installation resumes it, so the user still gets the tray and the hotkeys.
std::function<void(UpdateInstallOutcome)> resume_unless_handed_over(std::function<void()> resume);
// The throwaway toolbar's build, logged: its failure is a warning, and the start goes on.
void preload_toolbar(const std::function<void()>& build);
// The first-start wizard, a modal loop apart from the start's rounds. The wizard records the
// first run itself; after a failure the marker is written here, and the hotkeys and the tray
// still come after it: without them a resident program that lost its wizard could not be reached.
void run_first_start_wizard(WarmUpRun& run, const std::function<void()>& wizard,
                            const std::function<void()>& mark_has_run_before);

class PreloadManager : private WarmUpRun {
  public:
    static constexpr int RESIDENT_START_DELAY_MS = 50;

    // steps and context (the owner of its timers, connections and worker threads) outlive it.
    PreloadManager(const WarmUpSteps& steps, QObject& context);
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    void start_resident();
    // handle carries out the request on the first turn, before the steps of a one-shot start.
    void start_once(const InstanceRequest& request, std::function<void(const InstanceRequest&)> handle);
    // True while the latest worker thread of a step exists and runs.
    bool is_busy() const;
    // Waits at most timeout_ms (-1: no limit) for that thread; false when none runs.
    bool wait_for_thread(int timeout_ms);

    // The program is ending: the steps not yet run are dropped, and the one under way (the
    // first-start wizard) makes nothing more once it returns.
    void abandon();

    bool is_running() const { return start_lock_.has_value(); }
    std::size_t queued_steps() const { return queue_.size(); }
    // The longest GUI-thread turn seen during the latest run, in milliseconds; a modal loop that
    // waits on the user (the first-start wizard's) is left out.
    qint64 longest_turn_ms() const { return longest_turn_ms_; }

  private:
    // The parts of one turn, in their order.
    using Turn = std::deque<WarmUpSteps::Step>;

    void begin_run(WarmUpStart start);
    void queue_steps(WarmUpStart start);
    void schedule_next(int delay_ms);
    void run_next();
    void finish_run();
    void watch_turns();
    void unwatch_turns();

    void on_worker(std::function<void()> job) override;
    std::function<void()> pause() override;
    void again() override;
    void apart(const std::function<void()>& modal) override;

    const WarmUpSteps& steps_;
    QObject& context_;
    std::deque<Turn> queue_;
    std::optional<QEventLoopLocker> start_lock_;
    QPointer<QThread> thread_;
    QMetaObject::Connection awake_connection_;
    QMetaObject::Connection block_connection_;
    QElapsedTimer turn_timer_;
    qint64 longest_turn_ms_ = 0;
    // What the running step spent in a modal loop that is not counted as its own.
    qint64 left_out_ms_ = 0;
    bool abandoned_ = false;
    // What the running part asked for: the start then waits for it, or runs it again.
    bool paused_ = false;
    bool again_ = false;
    // Shared with the continuation of a pause, which a pause later than the current one voids.
    std::shared_ptr<bool> resumed_;
};

} // namespace velqa
