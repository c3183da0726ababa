// The history window's side of the manage dialog and of the store's own removal of an unfinished
// import: what it reloads when either changed the store.
#include "clipboard/clipboard_manager.h"
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/clipboard_window.h"
#include "clipboard/history/group_bar.h"
#include "clipboard/history/history_window_parts.h"
#include "clipboard/manage/manage_dialog.h"
#include "clipboard/store_busy.h"

#include <algorithm>

namespace velqa::clipboard {

void ClipboardWindow::connect_manage_dialog(ManageDialog* dialog)
{
    if (!dialog)
        return;
    if (GroupBar* bar = parts_ ? parts_->group_bar() : nullptr)
        connect(dialog, &ManageDialog::group_added, bar, &GroupBar::refresh, Qt::UniqueConnection);
    connect(dialog, &ManageDialog::data_changed, this, &ClipboardWindow::on_manage_dialog_data_changed,
            Qt::UniqueConnection);
}

void ClipboardWindow::on_manage_dialog_data_changed()
{
    // A hidden window reloads when it shows; a reload now would only page a list nobody sees.
    refresh_if_visible(QStringLiteral("Manage dialog data"));
}

void ClipboardWindow::on_import_removed()
{
    // The rows and groups of an unfinished import, shown since before its removal ended, are gone:
    // left listed, their pick keys and clicks would reach nothing. A hidden window reads them
    // afresh when it shows.
    if (!isVisible())
        return;
    const std::optional<qint64> shown = controller_->pages().current_group();
    const QList<ClipboardGroup> groups = controller_->edits().groups();
    const bool shown_gone =
        shown && std::none_of(groups.begin(), groups.end(), [&](const ClipboardGroup& g) { return g.id == *shown; });
    // Either reloads the list: back to the history when the group shown went with the import.
    if (shown_gone)
        controller_->pages().set_current_group(std::nullopt);
    else
        controller_->pages().reload();
    if (GroupBar* bar = parts_ ? parts_->group_bar() : nullptr)
        bar->refresh();
}

ManageDialog* ClipboardWindow::manage_dialog()
{
    // An import's progress window holds the manage dialog until the import ends: a form opened
    // in it now would wait unseen behind that window, where nothing can be typed. Said as the
    // deletes and renames of groups say it.
    if (controller_->manager()->store_work() == StoreWork::importing) {
        refused_while_store_busy(this);
        return nullptr;
    }
    ManageDialog* dialog = ManageDialog::instance(controller_->manager());
    connect_manage_dialog(dialog);
    return dialog;
}

void ClipboardWindow::open_manage_groups()
{
    ManageDialog* dialog = manage_dialog();
    if (!dialog)
        return;
    dialog->navigate(false);
    dialog->show_and_raise();
}

void ClipboardWindow::open_manage_content()
{
    ManageDialog* dialog = manage_dialog();
    if (!dialog)
        return;
    dialog->navigate(true);
    dialog->show_and_raise();
}

} // namespace velqa::clipboard
