// The receiver of the settings window's saves: every changed setting whose owner keeps it live
// is pushed to that owner here, so the window itself writes the store and reaches nothing else.
#include "app/settings_effects.h"

#include "app/main_app.h"
#include "capture/capture_service.h"
#include "clipboard/clipboard_manager.h"
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/clipboard_window.h"
#include "core/logger.h"
#include "ocr/ocr_manager.h"
#include "pin/pin_manager.h"
#include "pin/pin_shortcut_controller.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/settings_dialog.h"
#include "translation_ui/translation_manager.h"
#include "update/auto_updater.h"

#include <QTimer>

#include <algorithm>

namespace velqa {

void SettingsEffects::on(const QStringList& keys, Effect effect)
{
    on_match([keys](const QString& applied) { return keys.contains(applied); }, std::move(effect));
}

void SettingsEffects::on_match(Match match, Effect effect)
{
    subscriptions_.push_back({std::move(match), std::move(effect)});
}

void SettingsEffects::run(const QSet<QString>& applied) const
{
    for (const Subscription& subscription : subscriptions_) {
        if (std::any_of(applied.begin(), applied.end(), subscription.match))
            subscription.effect();
    }
}

namespace {

// How long the recognition models may sit unused before they are released.
constexpr std::chrono::milliseconds kSettingsEffectsOcrIdleRelease{1'800'000};

} // namespace

void MainApp::apply_saved_settings(SettingsDialog* dialog)
{
    const QSet<QString> applied = dialog->applied_settings();
    SettingsEffects effects;
    effects.on({QStringLiteral("clipboard_enabled")},
               [this] { set_clipboard_monitoring_enabled(settings_->clipboard_enabled()); });
    // The open store keeps the limit and the private-content choice it was opened with.
    effects.on({QStringLiteral("clipboard_history_limit"), QStringLiteral("clipboard_record_private")},
               [] { clipboard::ClipboardManager::instance().apply_settings(); });
    effects.on_match([](const QString& name) { return hotkeys_applied({name}); }, [this] { update_hotkey(true); });
    // Open pins read their bindings again; none open yet means none to tell.
    effects.on_match([dialog](const QString&) { return inapp_shortcuts_applied(dialog->page_context()); },
                     [this] {
                         PinShortcutController* pins = PinShortcutController::current();
                         if (!pins)
                             return;
                         try {
                             ToolSettingsManager* store = settings_;
                             pins->reload_bindings([store](const QString& id) { return store->inapp_shortcut(id); });
                         } catch (const std::exception& error) {
                             log_exception(error, "重载 Pin 快捷键绑定", true);
                         }
                     });
    effects.on({QStringLiteral("capture_engine")},
               [this] { CaptureService::apply_engine(settings_->capture_engine()); });
    effects.on({QStringLiteral("explorer_context_menu")}, [this] { refresh_explorer_verbs(); });
    effects.on({QStringLiteral("ocr_release_when_idle")}, [this] {
        OCRManager::instance().set_release_when_idle(settings_->ocr_release_when_idle() ? kSettingsEffectsOcrIdleRelease
                                                                                        : std::chrono::milliseconds(0));
    });
    effects.on({QStringLiteral("translation_target_lang")}, [this] {
        if (TranslationManager::has_instance())
            TranslationManager::instance()->set_target_lang(settings_->translation_target_lang());
    });
    // The running updater follows at once; the setting is what it reads at the next start.
    effects.on({QStringLiteral("auto_update")}, [this] {
        if (auto_updater_)
            auto_updater_->set_enabled(settings_->auto_update());
    });
    effects.run(applied);

    // The open history window keeps what it read when it was built: it takes the saved paste
    // choices and shows the changed list settings now.
    if (clipboard_window_) {
        clipboard_window_->controller()->paste().apply_settings();
        clipboard_window_->on_settings_changed(applied);
    }
    PinManager::instance()->refresh_all_appearance();
    // The slot runs inside the dialog's own signal: the rebuild waits for the next turn.
    if (dialog->dialog_scale_changed_by_save() || dialog->language_changed_by_save())
        QTimer::singleShot(0, this, [this] { rebuild_settings_window(std::nullopt); });
    // A language switch rebuilds the manage dialog through language_changed already.
    if (dialog->dialog_scale_changed_by_save() && !dialog->language_changed_by_save())
        QTimer::singleShot(0, this, [this] { reshow_manage_dialog(); });
}

void MainApp::connect_settings_effects(SettingsDialog* dialog)
{
    connect(dialog, &SettingsDialog::settings_applied, this, [this, dialog] { apply_saved_settings(dialog); });
}

} // namespace velqa
