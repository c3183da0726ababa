// The receiver of the settings window's saves: every changed setting whose owner keeps it live
// is pushed to that owner here, so the window itself writes the store and reaches nothing else.
#include "app/settings_effects.h"

#include "app/clipboard_entries.h"
#include "app/explorer_menu.h"
#include "app/hotkey_wiring.h"
#include "app/settings_window.h"
#include "app/update_wiring.h"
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

void apply_saved_settings(SettingsDialog& dialog, ToolSettingsManager& saved, SettingsWindowWiring& window,
                          ClipboardEntries& clipboard, HotkeyWiring& hotkeys, UpdateWiring& updates)
{
    ToolSettingsManager* settings = &saved;
    const QSet<QString> applied = dialog.applied_settings();
    SettingsEffects effects;
    effects.on({QStringLiteral("clipboard_enabled")},
               [&clipboard, settings] { clipboard.set_monitoring_enabled(settings->clipboard_enabled()); });
    // The open store keeps the limit and the private-content choice it was opened with.
    effects.on({QStringLiteral("clipboard_history_limit"), QStringLiteral("clipboard_record_private")},
               [] { clipboard::ClipboardManager::instance().apply_settings(); });
    effects.on_match([](const QString& name) { return hotkeys_applied({name}); },
                     [&hotkeys] { hotkeys.update_hotkey(true); });
    // Open pins read their bindings again; none open yet means none to tell.
    effects.on_match([&dialog](const QString&) { return inapp_shortcuts_applied(dialog.page_context()); },
                     [settings] {
                         PinShortcutController* pins = PinShortcutController::current();
                         if (!pins)
                             return;
                         try {
                             ToolSettingsManager* store = settings;
                             pins->reload_bindings([store](const QString& id) { return store->inapp_shortcut(id); });
                         } catch (const std::exception& error) {
                             log_exception(error, "重载 Pin 快捷键绑定", true);
                         }
                     });
    effects.on({QStringLiteral("capture_engine")},
               [settings] { CaptureService::apply_engine(settings->capture_engine()); });
    effects.on({QStringLiteral("explorer_context_menu")},
               [settings] { refresh_explorer_menu(settings->explorer_context_menu()); });
    effects.on({QStringLiteral("ocr_release_when_idle")}, [settings] {
        OCRManager::instance().set_release_when_idle(settings->ocr_release_when_idle() ? kSettingsEffectsOcrIdleRelease
                                                                                       : std::chrono::milliseconds(0));
    });
    effects.on({QStringLiteral("translation_target_lang")}, [settings] {
        if (TranslationManager::has_instance())
            TranslationManager::instance()->set_target_lang(settings->translation_target_lang());
    });
    // The running updater follows at once; the setting is what it reads at the next start.
    effects.on({QStringLiteral("auto_update")}, [&updates, settings] {
        if (AutoUpdater* updater = updates.auto_updater())
            updater->set_enabled(settings->auto_update());
    });
    effects.run(applied);

    // The open history window keeps what it read when it was built: it takes the saved paste
    // choices and shows the changed list settings now.
    if (clipboard::ClipboardWindow* history = clipboard.window()) {
        history->controller()->paste().apply_settings();
        history->on_settings_changed(applied);
    }
    PinManager::instance()->refresh_all_appearance();
    // The slot runs inside the dialog's own signal: the rebuild waits for the next turn.
    if (dialog.dialog_scale_changed_by_save() || dialog.language_changed_by_save())
        QTimer::singleShot(0, &window, [&window] { window.rebuild(std::nullopt); });
    // A language switch rebuilds the manage dialog through language_changed already.
    if (dialog.dialog_scale_changed_by_save() && !dialog.language_changed_by_save())
        QTimer::singleShot(0, &window, [&clipboard] { clipboard.reshow_manage_dialog(); });
}

} // namespace velqa
