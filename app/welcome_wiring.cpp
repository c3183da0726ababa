#include "app/welcome_wiring.h"

#include "app/app_context.h"
#include "app/capture_companions.h"
#include "app/elevation.h"
#include "app/hotkey_wiring.h"
#include "app/settings_window.h"
#include "app/start_at_sign_in.h"
#include "app/startup_warmups.h"
#include "core/logger.h"
#include "input/shortcut_manager.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/settings_dialog.h"
#include "ui/kit/standard_dialog.h"
#include "welcome/finish_page.h"
#include "welcome/welcome_wizard.h"

#include <QApplication>

#include <optional>

namespace velqa {
namespace {

// The finish page registers the start at sign-in through this system's entry and task.
void provide_startup_services()
{
    set_welcome_startup_services({[] { return elevation_state(); },
                                  [](bool start, bool admin, bool admin_was_on, bool elevated) {
                                      apply_startup_mode(start, admin, admin_was_on, elevated);
                                  }});
}

void run_wizard(ToolSettingsManager& settings)
{
    provide_startup_services();
    WelcomeWizard wizard(settings);
    exec_dialog(&wizard);
}

} // namespace

WelcomeWiring::WelcomeWiring(AppContext& app, SettingsWindowWiring& settings_window, HotkeyWiring& hotkeys,
                             CaptureCompanions& companions)
    : app_(app), settings_window_(settings_window), hotkeys_(hotkeys), companions_(companions)
{
    connect(&settings_window, &SettingsWindowWiring::wizard_requested, this, &WelcomeWiring::run_welcome_wizard);
    app.warm_ups.add_run(
        WarmUpStepId::run_first_start_wizard,
        [this](WarmUpRun& run) {
            velqa::run_first_start_wizard(
                run, [this] { run_first_start_wizard(); }, [this] { app_.settings->mark_has_run_before(); });
        },
        when_first_start(app));
}

void WelcomeWiring::run_first_start_wizard()
{
    ShortcutManager::instance()->unregister_all();
    run_wizard(*app_.settings);
}

void WelcomeWiring::run_welcome_wizard()
{
    if (app_.preparing_update)
        return;
    log_info("向导请求：隐藏设置窗口并注销热键", "MainApp");
    // The settings window the wizard was opened from comes back where it was once the wizard has
    // ended, showing what the wizard stored; a language chosen in the wizard rebuilds it hidden.
    std::optional<SettingsViewState> reopen;
    SettingsWindowWiring& settings_window = settings_window_;
    if (settings_window.window() && settings_window.window()->isVisible())
        reopen = settings_window.window()->capture_view_state();
    if (settings_window.window())
        settings_window.window()->hide();
    ShortcutManager::instance()->unregister_all();
    companions_.set_quick_capture_suspended(true);
    try {
        run_wizard(*app_.settings);
    } catch (const std::exception& e) {
        log_exception(e, "向导启动失败", true);
    }
    // The program's end closed the wizard: it let go of the hotkeys for good.
    if (app_.closing)
        return;
    hotkeys_.apply_game_mode_setting();
    hotkeys_.update_hotkey(false);
    companions_.set_quick_capture_suspended(false);
    if (reopen && !app_.preparing_update) {
        settings_window.preload();
        settings_window.window()->restore_view_state(*reopen);
        settings_window.show();
    }
    log_info("向导完成，热键已恢复", "MainApp");
}

} // namespace velqa
