#include "app/app_warm_ups.h"

#include "app/app_context.h"
#include "app/elevation.h"
#include "app/explorer_menu.h"
#include "app/ocr_startup.h"
#include "capture/capture_service.h"
#include "capture/msaa_element_finder.h"
#include "core/window_helpers.h"
#include "recognition/barcode_result_window.h"
#include "settings/tool_settings_manager.h"
#include "ui/drag_out_mime_data.h"

#include <chrono>

namespace velqa {

AppWarmUps::AppWarmUps(AppContext& app) : app_(app)
{
    // The element finder's workers, made by a warm-up, read the window stack through the
    // platform: they end before the platform's services do.
    app.ends.add(EndStepId::stop_element_finder, [] { MSAAWorkerPool::stop_workers(std::chrono::seconds(1)); });
}

QObject* AppWarmUps::preload_context()
{
    return &app_.owner;
}

PreloadChoices AppWarmUps::preload_choices()
{
    ToolSettingsManager& settings = *app_.settings;
    PreloadChoices choices;
    choices.run_as_admin = settings.run_as_admin();
    choices.has_run_before = settings.has_run_before();
    choices.preload_screenshot = settings.preload_screenshot();
    choices.preload_toolbar = settings.preload_toolbar();
    const QString engine = settings.capture_engine().toLower();
    choices.capture_engine =
        engine == QStringLiteral("mss") || engine == QStringLiteral("hdr") ? engine : QStringLiteral("auto");
    const QString mode = settings.smart_selection_mode().toLower();
    choices.smart_selection_mode = mode == QStringLiteral("element") ? mode : QStringLiteral("window");
    choices.preload_ocr = settings.preload_ocr();
    choices.preload_clipboard = settings.preload_clipboard();
    choices.clipboard_enabled = settings.clipboard_enabled();
    choices.carries_onnx_runtime = carries_onnx_runtime();
    choices.preload_settings = settings.preload_settings();
    choices.open_settings_at_start = settings.should_open_settings_at_start();
    return choices;
}

bool AppWarmUps::resume_prepared_update(std::function<void(UpdateInstallOutcome)> done)
{
    return app_.warm_ups.resume_prepared_update(std::move(done));
}

std::function<void()> AppWarmUps::admin_task_repair_job()
{
    return [] { repair_admin_task(); };
}

void AppWarmUps::refresh_explorer_verbs()
{
    refresh_explorer_menu(app_.settings->explorer_context_menu());
}

void AppWarmUps::clean_drag_temp_folder()
{
    clean_drag_temp_dir(drag_out_temp_dir(), 0);
}

void AppWarmUps::install_hotkeys()
{
    app_.warm_ups.install_hotkeys();
}

void AppWarmUps::install_tray()
{
    app_.warm_ups.install_tray();
}

void AppWarmUps::warm_capture_engine(const QString& engine)
{
    CaptureService::warm_up(engine);
}

void AppWarmUps::warm_up_recording()
{
    app_.warm_ups.warm_up_recording();
}

void AppWarmUps::create_element_finder_pool()
{
    MSAAWorkerPool::instance();
}

void AppWarmUps::prepare_editor_window()
{
    app_.warm_ups.prepare_editor_window();
}

bool AppWarmUps::warm_up_editor()
{
    return app_.warm_ups.warm_up_editor();
}

void AppWarmUps::build_throwaway_toolbar()
{
    app_.warm_ups.build_throwaway_toolbar();
}

void AppWarmUps::warm_up_result_windows()
{
    warm_up_barcode_result_window();
}

void AppWarmUps::run_first_start_wizard()
{
    app_.warm_ups.run_first_start_wizard();
}

void AppWarmUps::finish_first_start()
{
    app_.warm_ups.finish_first_start();
}

void AppWarmUps::mark_has_run_before()
{
    app_.settings->mark_has_run_before();
}

void AppWarmUps::handle_request(const InstanceRequest& request)
{
    app_.frame.handle_request(request);
}

void AppWarmUps::schedule_working_set_trim(int delay_ms)
{
    velqa::schedule_working_set_trim(delay_ms);
}

bool AppWarmUps::set_clipboard_monitoring_enabled(bool enable)
{
    return app_.warm_ups.set_clipboard_monitoring_enabled(enable);
}

void AppWarmUps::apply_ocr_settings()
{
    velqa::apply_ocr_settings(*app_.settings);
}

std::function<void()> AppWarmUps::runtime_placement_job()
{
    return place_carried_runtime_job;
}

std::function<void()> AppWarmUps::ocr_preload_job()
{
    return velqa::preload_ocr_job;
}

void AppWarmUps::start_auto_updater()
{
    app_.warm_ups.start_auto_updater();
}

void AppWarmUps::preload_settings_window()
{
    app_.warm_ups.preload_settings_window();
}

void AppWarmUps::show_settings_window()
{
    app_.warm_ups.show_settings_window();
}

} // namespace velqa
