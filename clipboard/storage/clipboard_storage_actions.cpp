/*
 * Runs the clipboard page's immediate actions on the one ClipboardManager instance and brings the
 * dialog back in step when one is refused. A flipped switch passes the busy check and then the
 * mode change; if either stops it, the switch is read back from the store instead of just being
 * flipped back. Clearing goes through busy check, question, second busy check, clear and message,
 * and ends with the delayed size refresh.
 */
#include "clipboard/storage/clipboard_storage_actions.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/store_busy.h"
#include "ui/i18n.h"
#include "ui/kit/setting_cards.h"
#include "ui/kit/standard_dialog.h"

namespace velqa {

namespace {

using clipboard::ClipboardManager;

QString clipboard_storage_text(const char* source)
{
    return velqa::tr(source, "SettingsDialog");
}

constexpr int kSizeRefreshDelayMs = 800;

} // namespace

void sync_single_file_switch(QObject* control)
{
    auto* toggle = qobject_cast<SwitchSettingCard*>(control);
    if (!toggle)
        return;
    ClipboardManager& store = ClipboardManager::instance();
    // Setting the switch must not emit its change signal, or a correction made here could run the
    // toggle handler again. The earlier blocked state is put back at the end, so a caller that had
    // already blocked the signals keeps them blocked.
    const bool was_blocked = toggle->blockSignals(true);
    toggle->setChecked(store.is_single_file_storage());
    toggle->setEnabled(store.is_available());
    toggle->blockSignals(was_blocked);
}

void on_single_file_toggled(QWidget* toggle, bool checked)
{
    if (!store_busy_reason().isEmpty()) {
        // The card already shows the refused position at this point, so it is corrected before the
        // box opens.
        sync_single_file_switch(toggle);
        refused_while_store_busy(toggle->window());
        return;
    }
    if (ClipboardManager::instance().set_storage_mode(checked))
        return;
    // The engine's own reason is in the log; the user is told what usually causes it.
    sync_single_file_switch(toggle);
    StandardDialog::showMessage(
        toggle->window(), clipboard_storage_text("Error"),
        clipboard_storage_text("Cannot switch the storage mode: the clipboard database is open in another "
                               "program. Close it and try again."));
}

bool clear_clipboard_history(bool include_pinned_and_grouped)
{
    ClipboardManager& store = ClipboardManager::instance();
    // Checks for itself and without a message, so a direct caller gets false instead of a clear
    // that runs into an import.
    if (!store.is_available() || store.store_work() != clipboard::StoreWork::none)
        return false;
    return include_pinned_and_grouped ? store.clear_history(false) : store.clear_unpinned_ungrouped(true);
}

void clear_clipboard_history_confirmed(QWidget* dialog, const std::function<void(int delay_ms)>& refresh_size)
{
    if (refused_while_store_busy(dialog))
        return;
    const auto [accepted, everything] = StandardDialog::askYesNoWithCheck(
        dialog, clipboard_storage_text("Confirm Clear"),
        clipboard_storage_text("Are you sure you want to clear all clipboard history?\nThis action cannot be undone."),
        clipboard_storage_text("Also delete pinned and grouped content"), false);
    if (!accepted)
        return;
    // An import may have started while the question was up.
    if (refused_while_store_busy(dialog))
        return;
    if (!clear_clipboard_history(everything)) {
        StandardDialog::showMessage(dialog, clipboard_storage_text("Error"),
                                    clipboard_storage_text("Failed to clear clipboard history"));
        return;
    }
    StandardDialog::showMessage(dialog, clipboard_storage_text("Success"),
                                clipboard_storage_text("Clipboard history cleared successfully"));
    // An empty function is accepted and simply means no refresh.
    if (refresh_size)
        refresh_size(kSizeRefreshDelayMs);
}

} // namespace velqa
