// MainApp's settings window: made once (at start when the user wants it warm, or on first use),
// opened from the tray and the clipboard window, rebuilt for a new language or dialog scale at
// the page the user had; its saves go to the effects of app/settings_effects.cpp.
#include "app/elevation.h"
#include "app/main_app.h"
#include "app/start_at_sign_in.h"
#include "core/logger.h"
#include "ocr/download/model_downloads.h"
#include "ocr/ui/ppocr_model_dialog.h"
#include "platform/integration.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/pages/ocr_group.h"
#include "settings_dialog/pages/settings_pages.h"
#include "settings_dialog/pages/startup_options.h"
#include "settings_dialog/settings_dialog.h"

#include <QApplication>
#include <QTimer>

namespace velqa {

namespace {

const QString kPreloadTag = QStringLiteral("Preload");
constexpr int kElevatedPollMs = 100;
constexpr int kElevatedLimitMs = 5000;

// The modal dialog the window has open (a message of its own), or null.
QWidget* open_dialog_of(const QWidget* window)
{
    QWidget* modal = QApplication::activeModalWidget();
    for (const QObject* owner = modal ? modal->parent() : nullptr; owner; owner = owner->parent())
        if (owner == window)
            return modal;
    return nullptr;
}

// The model manager and the model downloads, which the settings pages cannot reach themselves.
void install_ocr_model_hooks()
{
    OcrModelHooks& hooks = ocr_model_hooks();
    if (hooks.open_model_dialog)
        return;
    hooks.open_model_dialog = [](QWidget* parent, auto removed, auto changed) {
        PpocrModelDialog models(parent, ModelDownloads::instance());
        QObject::connect(&models, &PpocrModelDialog::model_removed, parent, [&models, removed](const QString& id) {
            removed(id, [&models](const QString& text) { models.set_status(text); });
        });
        QObject::connect(&models, &PpocrModelDialog::models_changed, parent, [changed] { changed(); });
        models.exec();
    };
    hooks.watch_installed_models = [](QObject* context, std::function<void()> changed) {
        QObject::connect(ModelDownloads::instance(), &ModelDownloads::models_changed, context,
                         [changed] { changed(); });
    };
}

} // namespace

SettingsDialog* MainApp::settings_window() const
{
    return settings_window_.data();
}

void MainApp::preload_settings_window()
{
    if (settings_window_)
        return;
    log_debug("预加载设置窗口...", kPreloadTag);
    install_settings_pages();
    install_ocr_model_hooks();
    StartupHooks& startup = startup_hooks();
    startup.apply_mode = [](bool start, bool as_admin, bool admin_before, bool assume_elevated) {
        return velqa::apply_startup_mode(start, as_admin, admin_before, assume_elevated);
    };
    startup.elevation_state = [this] { return AdminTask(*platform_.elevation()).elevation_state(); };
    auto* dialog = new SettingsDialog(settings_, settings_->hotkey());
    settings_window_ = dialog;
    connect_settings_effects(dialog);
    connect(dialog, &SettingsDialog::admin_mode_enabled, this, &MainApp::on_admin_mode_enabled);
    connect(dialog, &SettingsDialog::wizard_requested, this, &MainApp::run_welcome_wizard);
    log_debug("设置窗口预加载完成", kPreloadTag);
}

void MainApp::show_settings_window()
{
    if (preparing_update_)
        return;
    preload_settings_window();
    SettingsDialog* dialog = settings_window_.data();
    dialog->place_on_screen();
    dialog->setWindowState((dialog->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void MainApp::open_clipboard_settings()
{
    if (preparing_update_)
        return;
    preload_settings_window();
    SettingsViewState state;
    state.page = 2;
    state.route = QStringLiteral("clipboard");
    settings_window_->restore_view_state(state);
    show_settings_window();
}

void MainApp::rebuild_settings_window(std::optional<bool> reopen)
{
    if (preparing_update_ || !settings_window_)
        return;
    SettingsDialog* old = settings_window_.data();
    // A message the window still shows (the import's "Settings imported.") would go with it: the
    // window is made anew once the message is closed.
    if (QWidget* message = open_dialog_of(old)) {
        if (settings_rebuild_waits_for_ != message) {
            settings_rebuild_waits_for_ = message;
            connect(message, &QObject::destroyed, this, [this, reopen] {
                QTimer::singleShot(0, this, [this, reopen] { rebuild_settings_window(reopen); });
            });
        }
        return;
    }
    const bool was_visible = old->isVisible();
    const SettingsViewState state = old->capture_view_state();
    old->hide();
    old->deleteLater();
    settings_window_.clear();
    preload_settings_window();
    if (reopen.value_or(was_visible)) {
        settings_window_->restore_view_state(state);
        show_settings_window();
    }
}

void MainApp::on_admin_mode_enabled()
{
    if (AdminTask(*platform_.elevation()).hand_over_to_elevated_instance(kElevatedPollMs, kElevatedLimitMs))
        release_for_update();
}

} // namespace velqa
