/*
 * Joins one smart-translation controller to the translation hotkey, the clipboard history and the
 * application's end steps. Clipboard items go to the controller only after listen_to_clipboard()
 * has connected them, while the tray's window goes straight to TranslationManager.
 */
#include "app/translation_entry.h"

#include "app/app_context.h"
#include "app/clipboard_entries.h"
#include "settings/tool_settings_manager.h"
#include "translation_ui/translation_manager.h"

#include <optional>

namespace velqa {

TranslationEntry::TranslationEntry(AppContext& app, ClipboardEntries& clipboard) : app_(app), clipboard_(clipboard)
{
    smart_translation_ = new SmartTranslationController(&app_.owner);
    // While the clipboard history records, the copy of a selection arrives as its next item;
    // otherwise the controller reads the clipboard itself.
    smart_translation_->monitoring_check = [&clipboard] { return clipboard.monitoring(); };
    app.ends.add(EndStepId::shut_down_translation, [] { TranslationManager::shutdown(); });
}

SelectionTranslationHotkey TranslationEntry::hotkey()
{
    return smart_translation_->hotkey();
}

void TranslationEntry::listen_to_clipboard()
{
    // The controller is also the connection's context, so the link ends with it and the captured
    // pointer cannot outlive its target.
    SmartTranslationController* translation = smart_translation_;
    QObject::connect(&clipboard_, &ClipboardEntries::item_received, translation,
                     [translation](const clipboard::ClipboardItem& item) {
                         translation->on_clipboard_item(clipboard::stored_content_type(item), item.content);
                     });
}

void TranslationEntry::open_translation()
{
    // Does nothing while UpdateWiring is preparing an update, so no new window opens during the
    // hand-over.
    if (app_.preparing_update)
        return;
    TranslationManager::instance()->translate_text(QString(), std::nullopt, app_.settings->translation_options());
}

} // namespace velqa
