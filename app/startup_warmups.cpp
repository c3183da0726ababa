#include "app/startup_warmups.h"

#include "core/logger.h"

#include <QAbstractEventDispatcher>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <memory>

namespace velqa {

namespace {

const QString ADMIN_TASK_THREAD = QStringLiteral("AdminTask");
const QString ENGINE_WITHOUT_WARM_UP = QStringLiteral("mss");
const QString ELEMENT_SELECTION = QStringLiteral("element");

} // namespace

PreloadManager::PreloadManager(PreloadHost& host) : host_(host) {}

PreloadManager::~PreloadManager()
{
    unwatch_turns();
    thread_.clear();
    start_lock_.reset();
    steps_.clear();
}

void PreloadManager::begin_run()
{
    start_lock_.reset();
    start_lock_.emplace();
    longest_turn_ms_ = 0;
    watch_turns();
    const PreloadChoices choices = host_.preload_choices();
    if (choices.preload_screenshot && choices.smart_selection_mode == ELEMENT_SELECTION)
        host_.create_element_finder_pool();
}

void PreloadManager::start_resident()
{
    begin_run();
    const PreloadChoices c = host_.preload_choices();
    steps_.push_back([this] { return resume_prepared_update(); });
    if (c.run_as_admin)
        steps_.push_back([this] {
            start_admin_task_repair();
            return false;
        });
    steps_.push_back([this] {
        host_.refresh_explorer_verbs();
        return false;
    });
    if (c.carries_onnx_runtime)
        steps_.push_back([this] { return start_worker_step(host_.runtime_placement_job()); });
    steps_.push_back([this] {
        host_.apply_ocr_settings();
        return false;
    });
    steps_.push_back([this] {
        host_.clean_drag_temp_folder();
        return false;
    });
    if (c.preload_clipboard)
        steps_.push_back([this, enabled = c.clipboard_enabled] {
            host_.set_clipboard_monitoring_enabled(enabled);
            return false;
        });
    // On a first start the first-start step brings hotkeys and tray once the rest is done.
    steps_.push_back([this, first = !c.has_run_before] {
        if (!first)
            host_.install_hotkeys();
        return false;
    });
    steps_.push_back([this, first = !c.has_run_before] {
        if (!first)
            host_.install_tray();
        return false;
    });
    // Early: with system audio its listening must have begun a while before the first video.
    steps_.push_back([this] {
        host_.warm_up_recording();
        return false;
    });
    if (c.preload_screenshot && c.capture_engine != ENGINE_WITHOUT_WARM_UP)
        steps_.push_back([this, engine = c.capture_engine] {
            host_.warm_capture_engine(engine);
            return false;
        });
    if (c.preload_screenshot)
        steps_.push_back([this] {
            host_.prepare_editor_window();
            return false;
        });
    if (c.preload_screenshot)
        steps_.push_back(editor_warm_up_step());
    if (c.preload_screenshot)
        steps_.push_back([this] {
            host_.warm_up_result_windows();
            return false;
        });
    if (c.preload_toolbar)
        steps_.push_back([this] {
            preload_toolbar();
            return false;
        });
    if (c.preload_ocr)
        steps_.push_back([this] {
            log_info("开始在后台线程预加载 OCR 模块和引擎...", "OCR");
            return start_worker_step(host_.ocr_preload_job());
        });
    if (c.preload_settings)
        steps_.push_back([this] {
            host_.preload_settings_window();
            return false;
        });
    steps_.push_back([this, first = !c.has_run_before] {
        show_welcome_or_settings(first);
        return false;
    });
    steps_.push_back([this] {
        host_.start_auto_updater();
        return false;
    });
    steps_.push_back([this] {
        host_.schedule_working_set_trim(WORKING_SET_TRIM_DELAY_MS);
        return false;
    });
    schedule_next(RESIDENT_START_DELAY_MS);
}

void PreloadManager::start_once(const InstanceRequest& request)
{
    begin_run();
    steps_.push_back([this, request] {
        host_.handle_request(request);
        return false;
    });
    // Such a process ends once its image is handed over; preparing the text engine would only
    // hold up that hand-over on the GUI thread. The resident prepares it at its own start.
    if (ends_without_reading_text(request)) {
        schedule_next(0);
        return;
    }
    if (host_.preload_choices().carries_onnx_runtime)
        steps_.push_back([this] { return start_worker_step(host_.runtime_placement_job()); });
    steps_.push_back([this] {
        host_.apply_ocr_settings();
        return false;
    });
    schedule_next(0);
}

PreloadManager::Step PreloadManager::editor_warm_up_step()
{
    return [this] {
        if (host_.warm_up_editor())
            steps_.push_front(editor_warm_up_step());
        return false;
    };
}

bool PreloadManager::start_worker_step(std::function<void()> job)
{
    if (!job)
        return false;
    QThread* thread = QThread::create([job = std::move(job)] {
        try {
            job();
        } catch (const std::exception& e) {
            log_exception(e, "预加载步骤执行失败", true);
        }
    });
    thread->setParent(host_.preload_context());
    thread_ = thread;
    QObject::connect(thread, &QThread::finished, host_.preload_context(), [this] { run_next(); });
    thread->start(QThread::InheritPriority);
    return true;
}

bool PreloadManager::wait_for_admin_task_repair(int timeout_ms)
{
    return admin_task_repair_.join(timeout_ms);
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
    QTimer::singleShot(delay_ms, host_.preload_context(), [this] { run_next(); });
}

void PreloadManager::abandon()
{
    abandoned_ = true;
    steps_.clear();
}

void PreloadManager::run_next()
{
    if (abandoned_) {
        unwatch_turns();
        start_lock_.reset();
        return;
    }
    if (steps_.empty()) {
        finish_run();
        return;
    }
    Step step = std::move(steps_.front());
    steps_.pop_front();
    bool resumes_itself = false;
    left_out_ms_ = 0;
    QElapsedTimer step_timer;
    step_timer.start();
    try {
        resumes_itself = step();
    } catch (const std::exception& e) {
        log_exception(e, "预加载步骤执行失败", true);
    }
    const qint64 step_ms = step_timer.elapsed() - left_out_ms_;
    longest_turn_ms_ = std::max(longest_turn_ms_, step_ms);
    log_debug({"预加载步骤用时 {ms} ms，余 {left} 步", {{"ms", step_ms}, {"left", qint64(steps_.size())}}}, "Startup");
    if (!resumes_itself)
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

bool PreloadManager::resume_prepared_update()
{
    // Only a completed hand-over may leave the rest of the start undone: a refused or failed
    // installation must still give the user the tray and the hotkeys.
    QPointer<QObject> context = host_.preload_context();
    auto resumed = std::make_shared<bool>(false);
    return host_.resume_prepared_update([this, context, resumed](UpdateInstallOutcome outcome) {
        if (outcome == UpdateInstallOutcome::handed_over || *resumed || !context)
            return;
        *resumed = true;
        QTimer::singleShot(0, context, [this] { run_next(); });
    });
}

void PreloadManager::start_admin_task_repair()
{
    admin_task_repair_.start(ADMIN_TASK_THREAD, host_.admin_task_repair_job());
}

void PreloadManager::preload_toolbar()
{
    try {
        host_.build_throwaway_toolbar();
        log_debug("工具栏预加载完成", "Preload");
    } catch (const std::exception& e) {
        log_warning({"工具栏预加载失败: {e}", {{"e", QString::fromUtf8(e.what())}}}, "Preload");
    }
}

void PreloadManager::show_welcome_or_settings(bool first_start)
{
    if (first_start) {
        // The wizard records the first run itself; the marker is written here only after a
        // failure. Hotkeys and tray come either way: without them a resident program that lost
        // its wizard could not be reached at all.
        run_wizard_apart();
        // Closed by the program's end: the user never got the tray and the hotkeys, and the end
        // that closed it has already let go of everything.
        if (abandoned_)
            return;
        try {
            host_.finish_first_start();
        } catch (const std::exception& e) {
            log_exception(e, "启动时显示主界面", true);
        }
        return;
    }
    try {
        if (host_.preload_choices().open_settings_at_start)
            host_.show_settings_window();
    } catch (const std::exception& e) {
        log_exception(e, "启动时显示主界面", true);
    }
    host_.mark_has_run_before();
}

// The wizard's modal loop lasts as long as the user reads it: neither it nor the turns inside it
// are rounds of the start's own, so the longest round leaves them out and the log says it apart.
void PreloadManager::run_wizard_apart()
{
    unwatch_turns();
    QElapsedTimer wizard_timer;
    wizard_timer.start();
    try {
        host_.run_first_start_wizard();
    } catch (const std::exception& e) {
        log_exception(e, "启动时显示主界面", true);
        host_.mark_has_run_before();
    }
    const qint64 wizard_ms = wizard_timer.elapsed();
    left_out_ms_ += wizard_ms;
    log_info({"首次启动向导用时 {ms} ms，不计入事件处理的轮次", {{"ms", wizard_ms}}}, "Startup");
    watch_turns();
    // The round that ran the wizard goes on from here.
    turn_timer_.start();
}

void PreloadManager::watch_turns()
{
    unwatch_turns();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    QObject* context = host_.preload_context();
    awake_connection_ =
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, context, [this] { turn_timer_.start(); });
    block_connection_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, context, [this] {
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
