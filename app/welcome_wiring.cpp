// The welcome wizard's two entries: the first start, and the request from the settings window.
// Both run it modally with every global hotkey unregistered, so that the chords the user
// presses while choosing new ones reach the wizard and no capture starts.
#include "app/elevation.h"
#include "app/main_app.h"
#include "app/start_at_sign_in.h"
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

void MainApp::run_first_start_wizard()
{
    ShortcutManager::instance()->unregister_all();
    run_wizard(*settings_);
}

void MainApp::run_welcome_wizard()
{
    if (preparing_update_)
        return;
    log_info("向导请求：隐藏设置窗口并注销热键", "MainApp");
    // The settings window the wizard was opened from comes back where it was once the wizard has
    // ended, showing what the wizard stored; a language chosen in the wizard rebuilds it hidden.
    std::optional<SettingsViewState> reopen;
    if (settings_window_ && settings_window_->isVisible())
        reopen = settings_window_->capture_view_state();
    if (settings_window_)
        settings_window_->hide();
    ShortcutManager::instance()->unregister_all();
    set_quick_capture_suspended(true);
    try {
        run_wizard(*settings_);
    } catch (const std::exception& e) {
        log_exception(e, "向导启动失败", true);
    }
    apply_game_mode_setting();
    update_hotkey(false);
    set_quick_capture_suspended(false);
    if (reopen && !preparing_update_) {
        preload_settings_window();
        settings_window_->restore_view_state(*reopen);
        show_settings_window();
    }
    log_info("向导完成，热键已恢复", "MainApp");
}

} // namespace velqa
