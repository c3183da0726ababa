/*
 * Turns the store's current work into a translated sentence and shows it over the window that
 * asked. Callers use refused_while_store_busy as a guard and stop when it returns true. The answer
 * holds only for the moment of the call, so code that waits for the user in between has to ask
 * again.
 */
#include "clipboard/store_busy.h"

#include "clipboard/clipboard_manager.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/fluent_dialog.h"
#include "ui/kit/standard_dialog.h"

#include <QDialogButtonBox>

namespace velqa {

namespace {

QString store_busy_text(const char* source)
{
    return velqa::tr(source, "SettingsDialog");
}

} // namespace

QString store_busy_reason()
{
    // A work state without a case of its own would end in the empty result and count as idle.
    switch (clipboard::ClipboardManager::instance().store_work()) {
    case clipboard::StoreWork::importing:
        return store_busy_text("An import from CSV is still running. Wait until it has finished, or cancel it, and "
                               "try again.");
    case clipboard::StoreWork::removing:
        return store_busy_text("The clipboard history is still removing an import that did not finish. Try again "
                               "once it is done.");
    case clipboard::StoreWork::none:
        break;
    }
    return {};
}

bool refused_while_store_busy(QWidget* parent)
{
    const QString reason = store_busy_reason();
    if (reason.isEmpty())
        return false;
    // The refusal stands without a window; only the box is left out.
    if (!parent)
        return true;
    // Not a nested event loop: the import's own window waits in one below it, and its outcome
    // would wait for this box.
    auto* box = new StandardDialog(parent, store_busy_text("Info"), reason);
    // open() returns while the box is still up, so no code here could delete it later; it deletes
    // itself on closing.
    box->setAttribute(Qt::WA_DeleteOnClose);
    PushButton* ok = box->button_row->add_button(velqa::tr("OK", "StandardDialog"), QDialogButtonBox::AcceptRole);
    QObject::connect(ok, &QAbstractButton::clicked, box, &QDialog::accept);
    ok->setDefault(true);
    ok->setFocus(Qt::OtherFocusReason);
    box->open();
    return true;
}

} // namespace velqa
