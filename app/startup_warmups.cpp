#include "app/startup_warmups.h"

#include "core/logger.h"

#include <QAbstractEventDispatcher>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace velqa {

namespace {

std::size_t declared_index(const DeclaredWarmUpStep* step)
{
    return static_cast<std::size_t>(step - WARM_UP_ORDER.data());
}

// A part's failure is logged and the start goes on with the next part.
void run_guarded(const WarmUpSteps::Step& part, WarmUpRun& run)
{
    try {
        part(run);
    } catch (const std::exception& e) {
        log_exception(e, "预加载步骤执行失败", true);
    }
}

} // namespace

std::function<void(UpdateInstallOutcome)> resume_unless_handed_over(std::function<void()> resume)
{
    return [resume = std::move(resume)](UpdateInstallOutcome outcome) {
        if (outcome != UpdateInstallOutcome::handed_over)
            resume();
    };
}

void preload_toolbar(const std::function<void()>& build)
{
    try {
        build();
        log_debug("工具栏预加载完成", "Preload");
    } catch (const std::exception& e) {
        log_warning({"工具栏预加载失败: {e}", {{"e", QString::fromUtf8(e.what())}}}, "Preload");
    }
}

void run_first_start_wizard(WarmUpRun& run, const std::function<void()>& wizard,
                            const std::function<void()>& mark_has_run_before)
{
    run.apart([&] {
        try {
            wizard();
        } catch (const std::exception& e) {
            log_exception(e, "启动时显示主界面", true);
            mark_has_run_before();
        }
    });
}

PreloadManager::PreloadManager(const WarmUpSteps& steps, QObject& context) : steps_(steps), context_(context) {}

PreloadManager::~PreloadManager()
{
    unwatch_turns();
    thread_.clear();
    start_lock_.reset();
    queue_.clear();
}

void PreloadManager::begin_run(WarmUpStart start)
{
    start_lock_.reset();
    start_lock_.emplace();
    longest_turn_ms_ = 0;
    watch_turns();
    for (const WarmUpSteps::Chosen& step : steps_.choose(start))
        if (step.declared->place == WarmUpPlace::begin)
            run_guarded(step.run, *this);
}

void PreloadManager::queue_steps(WarmUpStart start)
{
    std::optional<std::size_t> last;
    for (WarmUpSteps::Chosen& step : steps_.choose(start)) {
        const WarmUpPlace place = step.declared->place;
        if (place == WarmUpPlace::begin)
            continue;
        const std::size_t index = declared_index(step.declared);
        // A part of the turn before: that turn's step is queued, just above it in the list.
        const bool joins = place == WarmUpPlace::same_turn && last && (*last + 1 == index || *last == index);
        if (joins)
            queue_.back().push_back(std::move(step.run));
        else
            queue_.push_back(Turn{std::move(step.run)});
        last = index;
    }
}

void PreloadManager::start_resident()
{
    begin_run(WarmUpStart::resident);
    queue_steps(WarmUpStart::resident);
    schedule_next(RESIDENT_START_DELAY_MS);
}

void PreloadManager::start_once(const InstanceRequest& request, std::function<void(const InstanceRequest&)> handle)
{
    begin_run(WarmUpStart::once);
    queue_.push_back(Turn{[handle = std::move(handle), request](WarmUpRun&) { handle(request); }});
    // Such a process ends once its image is handed over; preparing the text engine would only
    // hold up that hand-over on the GUI thread. The resident prepares it at its own start.
    if (!ends_without_reading_text(request))
        queue_steps(WarmUpStart::once);
    schedule_next(0);
}

bool PreloadManager::is_busy() const
{
    return thread_ && thread_->isRunning();
}

bool PreloadManager::wait_for_thread(int timeout_ms)
{
    if (!is_busy())
        return false;
    return timeout_ms < 0 ? thread_->wait() : thread_->wait(QDeadlineTimer(timeout_ms));
}

void PreloadManager::schedule_next(int delay_ms)
{
    QTimer::singleShot(delay_ms, &context_, [this] { run_next(); });
}

void PreloadManager::abandon()
{
    abandoned_ = true;
    queue_.clear();
}

void PreloadManager::run_next()
{
    if (abandoned_) {
        unwatch_turns();
        start_lock_.reset();
        return;
    }
    if (queue_.empty()) {
        finish_run();
        return;
    }
    Turn turn = std::move(queue_.front());
    queue_.pop_front();
    paused_ = false;
    left_out_ms_ = 0;
    QElapsedTimer step_timer;
    step_timer.start();
    while (!turn.empty() && !abandoned_ && !paused_) {
        WarmUpSteps::Step part = std::move(turn.front());
        turn.pop_front();
        again_ = false;
        run_guarded(part, *this);
        if (again_) {
            turn.push_front(std::move(part));
            break;
        }
    }
    // What is left of the turn runs first once the start goes on.
    if (!turn.empty() && !abandoned_)
        queue_.push_front(std::move(turn));
    const qint64 step_ms = step_timer.elapsed() - left_out_ms_;
    longest_turn_ms_ = std::max(longest_turn_ms_, step_ms);
    log_debug({"预加载步骤用时 {ms} ms，余 {left} 步", {{"ms", step_ms}, {"left", qint64(queue_.size())}}}, "Startup");
    if (!paused_)
        schedule_next(0);
}

void PreloadManager::finish_run()
{
    if (!start_lock_)
        return;
    unwatch_turns();
    log_info({"启动预加载完成，最长的一轮事件处理 {ms} ms", {{"ms", longest_turn_ms_}}}, "Startup");
    start_lock_.reset();
}

void PreloadManager::on_worker(std::function<void()> job)
{
    if (!job)
        return;
    QThread* thread = QThread::create([job = std::move(job)] {
        try {
            job();
        } catch (const std::exception& e) {
            log_exception(e, "预加载步骤执行失败", true);
        }
    });
    // The previous thread object stays a child of the context until it goes.
    thread->setParent(&context_);
    thread_ = thread;
    paused_ = true;
    QObject::connect(thread, &QThread::finished, &context_, [this] { run_next(); });
    thread->start(QThread::InheritPriority);
}

std::function<void()> PreloadManager::pause()
{
    paused_ = true;
    resumed_ = std::make_shared<bool>(false);
    QPointer<QObject> context = &context_;
    return [this, context, resumed = resumed_] {
        if (*resumed || !context)
            return;
        *resumed = true;
        QTimer::singleShot(0, context, [this] { run_next(); });
    };
}

void PreloadManager::again()
{
    again_ = true;
}

// The wizard's modal loop lasts as long as the user reads it: neither it nor the turns inside it
// are rounds of the start's own, so the longest round leaves them out and the log says it apart.
void PreloadManager::apart(const std::function<void()>& modal)
{
    unwatch_turns();
    QElapsedTimer modal_timer;
    modal_timer.start();
    modal();
    const qint64 modal_ms = modal_timer.elapsed();
    left_out_ms_ += modal_ms;
    log_info({"首次启动向导用时 {ms} ms，不计入事件处理的轮次", {{"ms", modal_ms}}}, "Startup");
    watch_turns();
    // The round that ran the loop goes on from here.
    turn_timer_.start();
}

void PreloadManager::watch_turns()
{
    unwatch_turns();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    awake_connection_ =
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &context_, [this] { turn_timer_.start(); });
    block_connection_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &context_, [this] {
        if (turn_timer_.isValid())
            longest_turn_ms_ = std::max(longest_turn_ms_, turn_timer_.elapsed());
        turn_timer_.invalidate();
    });
}

void PreloadManager::unwatch_turns()
{
    QObject::disconnect(awake_connection_);
    QObject::disconnect(block_connection_);
    awake_connection_ = {};
    block_connection_ = {};
}

} // namespace velqa
