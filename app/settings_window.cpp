#include "app/settings_window.h"

#include "app/app_context.h"
#include "app/elevation.h"
#include "app/guarded_step.h"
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
    hooks.downloads_available = [] { return ModelDownloads::available(); };
    hooks.watch_installed_models = [](QObject* context, std::function<void()> changed) {
        QObject::connect(ModelDownloads::instance(), &ModelDownloads::models_changed, context,
                         [changed] { changed(); });
    };
}

} // namespace

SettingsWindowWiring::SettingsWindowWiring(AppContext& app) : app_(app)
{
    app.warm_ups.add(
        WarmUpStepId::preload_settings_window, [this] { preload(); },
        [&app] { return app.settings->preload_settings(); });
    app.warm_ups.add(
        WarmUpStepId::show_settings_window, [this] { guarded_step("启动时显示主界面", [this] { show(); }); },
        [&app] { return app.settings->has_run_before() && app.settings->should_open_settings_at_start(); });
    // Its close is asked before the end begins (a refusal keeps everything open); the window
    // itself goes at the tear-down.
    app.ends.add(EndStepId::delete_settings_window, [this] { delete_window(); });
}

void SettingsWindowWiring::preload()
{
    if (window_)
        return;
    log_debug("预加载设置窗口...", kPreloadTag);
    install_settings_pages();
    install_ocr_model_hooks();
    StartupHooks& startup = startup_hooks();
    startup.apply_mode = [](bool start, bool as_admin, bool admin_before, bool assume_elevated) {
        return velqa::apply_startup_mode(start, as_admin, admin_before, assume_elevated);
    };
    startup.elevation_state = [this] { return AdminTask(*app_.platform.elevation()).elevation_state(); };
    auto* dialog = new SettingsDialog(app_.settings, app_.settings->hotkey());
    window_ = dialog;
    // Installs the live clipboard look and subscribes the saves' effects.
    connect(dialog, &SettingsDialog::settings_applied, this, [this, dialog] { emit applied(*dialog); });
    connect(dialog, &SettingsDialog::admin_mode_enabled, this, &SettingsWindowWiring::on_admin_mode_enabled);
    connect(dialog, &SettingsDialog::wizard_requested, this, &SettingsWindowWiring::wizard_requested);
    log_debug("设置窗口预加载完成", kPreloadTag);
}

void SettingsWindowWiring::show()
{
    if (app_.preparing_update)
        return;
    preload();
    SettingsDialog* dialog = window_.data();
    dialog->place_on_screen();
    dialog->setWindowState((dialog->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void SettingsWindowWiring::open_clipboard_page()
{
    if (app_.preparing_update)
        return;
    preload();
    SettingsViewState state;
    state.page = 2;
    state.route = QStringLiteral("clipboard");
    window_->restore_view_state(state);
    show();
}

void SettingsWindowWiring::rebuild(std::optional<bool> reopen)
{
    if (app_.preparing_update || !window_)
        return;
    SettingsDialog* old = window_.data();
    // A message the window still shows (the import's "Settings imported.") would go with it: the
    // window is made anew once the message is closed.
    if (QWidget* message = open_dialog_of(old)) {
        if (rebuild_waits_for_ != message) {
            rebuild_waits_for_ = message;
            connect(message, &QObject::destroyed, this,
                    [this, reopen] { QTimer::singleShot(0, this, [this, reopen] { rebuild(reopen); }); });
        }
        return;
    }
    const bool was_visible = old->isVisible();
    const SettingsViewState state = old->capture_view_state();
    old->hide();
    old->deleteLater();
    window_.clear();
    preload();
    if (reopen.value_or(was_visible)) {
        window_->restore_view_state(state);
        show();
    }
}

void SettingsWindowWiring::delete_window()
{
    delete window_;
}

// The elevated instance has taken over: this one ends as it does for an update.
void SettingsWindowWiring::on_admin_mode_enabled()
{
    if (AdminTask(*app_.platform.elevation()).hand_over_to_elevated_instance(kElevatedPollMs, kElevatedLimitMs))
        app_.frame.close_everything();
}

SettingsDialog* SettingsWindowWiring::window() const
{
    return window_;
}

} // namespace velqa
