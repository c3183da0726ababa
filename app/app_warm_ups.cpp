/*
 * Gathers the application's own start-up steps and two end steps into the context's lists. The
 * constructor only stores them: a job for each and, for some, a condition that decides whether the
 * job is wanted. Conditions read the settings through the context when they are called, so its
 * settings pointer must be set by then rather than at registration. The task repair's thread and
 * the element finder's workers, which steps bring up, are dealt with by the two end steps.
 */
#include "app/app_warm_ups.h"

#include "app/app_context.h"
#include "app/elevation.h"
#include "app/explorer_menu.h"
#include "app/ocr_startup.h"
#include "capture/msaa_element_finder.h"
#include "core/logger.h"
#include "core/window_helpers.h"
#include "recognition/barcode_result_window.h"
#include "settings/tool_settings_manager.h"
#include "ui/drag_out_mime_data.h"

#include <chrono>

namespace velqa {

namespace {

const QString ADMIN_TASK_THREAD = QStringLiteral("AdminTask");
// The administrator-task repair asks the system's task service once.
constexpr int ADMIN_REPAIR_WAIT_MS = 2000;
// Once the start-up allocations are done.
constexpr int WORKING_SET_TRIM_DELAY_MS = 1000;

// Both settings must agree: with preloading on, "Element" passes because the mode is lower-cased
// first, while another mode, or preloading off, leaves the pool step out.
bool element_selection_preloaded(const ToolSettingsManager& settings)
{
    return settings.preload_screenshot() && settings.smart_selection_mode().toLower() == QStringLiteral("element");
}

} // namespace

AppWarmUps::AppWarmUps(AppContext& app) : app_(app)
{
    // The lambdas below hold references to the context and to this object, so both must outlive
    // the last step that runs.
    WarmUpSteps& steps = app.warm_ups;
    steps.add(
        WarmUpStepId::create_element_finder_pool, [] { MSAAWorkerPool::instance(); },
        [&app] { return element_selection_preloaded(*app.settings); });
    // The repair must not touch the application: the end joins its thread.
    steps.add(
        WarmUpStepId::repair_admin_task,
        [this] { admin_task_repair_.start(ADMIN_TASK_THREAD, [] { repair_admin_task(); }); },
        [&app] { return app.settings->run_as_admin(); });
    steps.add(WarmUpStepId::refresh_explorer_verbs, [this] { refresh_explorer_verbs(); });
    // Depends on what the program carries, not on a setting: without a carried runtime there is
    // nothing to place.
    steps.add_run(
        WarmUpStepId::seed_bundled_runtime, [](WarmUpRun& run) { run.on_worker(place_carried_runtime_job); },
        [] { return carries_onnx_runtime(); });
    steps.add(WarmUpStepId::apply_ocr_settings, [&app] { apply_ocr_settings(*app.settings); });
    steps.add(WarmUpStepId::clean_drag_temp_dir, [] { clean_drag_temp_dir(drag_out_temp_dir(), 0); });
    steps.add(
        WarmUpStepId::warm_up_result_windows, [] { warm_up_barcode_result_window(); },
        [&app] { return app.settings->preload_screenshot(); });
    steps.add_run(
        WarmUpStepId::preload_ocr_engine,
        [](WarmUpRun& run) {
            log_info("开始在后台线程预加载 OCR 模块和引擎...", "OCR");
            // The step itself only logs and hands the job over; the loading happens on the worker.
            run.on_worker(preload_ocr_job);
        },
        [&app] { return app.settings->preload_ocr(); });
    steps.add(
        WarmUpStepId::mark_has_run_before, [&app] { app.settings->mark_has_run_before(); }, when_run_before(app));
    steps.add(WarmUpStepId::schedule_working_set_trim, [] { schedule_working_set_trim(WORKING_SET_TRIM_DELAY_MS); });
    // The element finder's workers, made by a warm-up, read the window stack through the
    // platform: they end before the platform's services do.
    app.ends.add(EndStepId::stop_element_finder, [] { MSAAWorkerPool::stop_workers(std::chrono::seconds(1)); });
    app.ends.add(EndStepId::wait_for_admin_task_repair, [this] { admin_task_repair_.join(ADMIN_REPAIR_WAIT_MS); });
}

void AppWarmUps::refresh_explorer_verbs()
{
    // The setting is read at each call, so the start's step and a later language change both pass
    // on its current value.
    refresh_explorer_menu(app_.settings->explorer_context_menu());
}

} // namespace velqa
