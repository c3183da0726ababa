// MainApp's settings window: made once (at start when the user wants it warm, or on first use),
// opened from the tray and the clipboard window, rebuilt for a new language or dialog scale at
// the page the user had, and the receiver of its saves, which pushes each changed setting to
// the part of the program that keeps it live.
#include "app/elevation.h"
#include "app/main_app.h"
#include "app/start_at_sign_in.h"
#include "capture/capture_service.h"
#include "clipboard/clipboard_controller.h"
#include "clipboard/clipboard_manager.h"
#include "clipboard/clipboard_window.h"
#include "core/logger.h"
#include "ocr/download/model_downloads.h"
#include "ocr/ui/ppocr_model_dialog.h"
#include "pin/pin_manager.h"
#include "platform/integration.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/pages/ocr_group.h"
#include "settings_dialog/pages/settings_pages.h"
#include "settings_dialog/settings_dialog.h"
#include "translation_ui/translation_manager.h"

#include <QTimer>

namespace velqa {

namespace {

const QString kPreloadTag = QStringLiteral("Preload");
constexpr int kElevatedPollMs = 100;
constexpr int kElevatedLimitMs = 5000;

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
    auto* dialog = new SettingsDialog(settings_, settings_->hotkey());
    dialog->apply_startup_mode = [](bool start, bool as_admin, bool admin_before, bool assume_elevated) {
        return velqa::apply_startup_mode(start, as_admin, admin_before, assume_elevated);
    };
    dialog->elevation_state = [this] { return AdminTask(*platform_.elevation()).elevation_state(); };
    settings_window_ = dialog;
    connect(dialog, &SettingsDialog::settings_applied, this, [this, dialog] { apply_saved_settings(dialog); });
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

void MainApp::apply_saved_settings(SettingsDialog* dialog)
{
    const QSet<QString>& changed = dialog->applied_keys;
    if (changed.contains(QStringLiteral("clipboard_enabled_toggle")))
        set_clipboard_monitoring_enabled(settings_->clipboard_enabled());
    // The open store keeps the limit and the private-content choice it was opened with.
    if (changed.contains(QStringLiteral("clipboard_history_limit_spin")) ||
        changed.contains(QStringLiteral("clipboard_record_private")))
        clipboard::ClipboardManager::instance().apply_settings();
    if (dialog->hotkeys_changed())
        update_hotkey(true);
    if (changed.contains(QStringLiteral("capture_engine_combo")))
        CaptureService::apply_engine(settings_->capture_engine());
    if (changed.contains(QStringLiteral("explorer_context_menu")))
        refresh_explorer_verbs();
    if (changed.contains(QStringLiteral("translation_target_combo")) && TranslationManager::has_instance())
        TranslationManager::instance()->set_target_lang(settings_->translation_target_lang());
    // The open history window keeps what it read when it was built: it takes the saved paste
    // choices and shows the changed list settings now.
    if (clipboard_window_) {
        clipboard_window_->controller()->apply_settings();
        clipboard_window_->on_settings_changed(changed);
    }
    PinManager::instance()->refresh_all_appearance();
    // The slot runs inside the dialog's own signal: the rebuild waits for the next turn.
    if (dialog->dialog_scale_changed || dialog->language_changed)
        QTimer::singleShot(0, this, [this] { rebuild_settings_window(std::nullopt); });
    // A language switch rebuilds the manage dialog through language_changed already.
    if (dialog->dialog_scale_changed && !dialog->language_changed)
        QTimer::singleShot(0, this, [this] { reshow_manage_dialog(); });
}

void MainApp::on_admin_mode_enabled()
{
    if (AdminTask(*platform_.elevation()).hand_over_to_elevated_instance(kElevatedPollMs, kElevatedLimitMs))
        release_for_update();
}

} // namespace velqa
