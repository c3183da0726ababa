#pragma once
// What the warm-ups of a start call on the application: the steps of the wirings, each
// registered by the wiring whose work it is (AppContext::warm_ups, app/warm_up_steps.h) and
// walked in its order, and the few of the application's own (the choices read from the
// settings, the file-manager verbs, the jobs of the worker thread). GUI thread.

#include "app/startup_warmups.h"

namespace velqa {

class AppContext;

class AppWarmUps final : public PreloadHost {
  public:
    explicit AppWarmUps(AppContext& app);

    QObject* preload_context() override;
    PreloadChoices preload_choices() override;
    bool resume_prepared_update(std::function<void(UpdateInstallOutcome)> done) override;
    std::function<void()> admin_task_repair_job() override;
    void refresh_explorer_verbs() override;
    void clean_drag_temp_folder() override;
    void install_hotkeys() override;
    void install_tray() override;
    void warm_capture_engine(const QString& engine) override;
    void warm_up_recording() override;
    void create_element_finder_pool() override;
    void prepare_editor_window() override;
    bool warm_up_editor() override;
    void build_throwaway_toolbar() override;
    void warm_up_result_windows() override;
    void run_first_start_wizard() override;
    void finish_first_start() override;
    void mark_has_run_before() override;
    void handle_request(const InstanceRequest& request) override;
    void schedule_working_set_trim(int delay_ms) override;
    bool set_clipboard_monitoring_enabled(bool enable) override;
    void apply_ocr_settings() override;
    std::function<void()> runtime_placement_job() override;
    std::function<void()> ocr_preload_job() override;
    void start_auto_updater() override;
    void preload_settings_window() override;
    void show_settings_window() override;

  private:
    AppContext& app_;
};

} // namespace velqa
