/*
 * Takes the user from choosing a folder to a store that runs on the data there.
 * change_clipboard_data_location() checks the store, asks for the folder and classifies it, then
 * either switches at once on the GUI thread or starts a move. A move closes the history windows,
 * releases the database and only then lets the worker touch the files; the worker's last report
 * comes back as a queued call that reopens the store, at the new path after success and at the old
 * one after failure. The saved path changes only once the data is at the new place.
 */
#include "clipboard/storage/clipboard_data_location.h"

#include "clipboard/clipboard_data_notifier.h"
#include "clipboard/clipboard_manager.h"
#include "clipboard/storage/clipboard_storage_actions.h"
#include "clipboard/storage/clipboard_storage_mover.h"
#include "clipboard/storage/storage_paths.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"
#include "ui/ui_scale_manager.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace velqa {

namespace {

using clipboard::ClipboardManager;

// The translations are looked up under this context whoever the caller is, so a text added here
// has to be listed there.
QString text(const char* source)
{
    return velqa::tr(source, "SettingsDialog");
}

void show(QWidget* parent, const char* title, const QString& body)
{
    StandardDialog::showMessage(parent, text(title), body);
}

// Runs on the GUI thread, in the order the worker made the reports.
template <typename Call> void post_to_gui(Call call)
{
    // The receiver is the application and not the parent widget: the store has to be reopened even
    // when the parent went away during the move.
    QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
}

// A shown history window would read from the store while the move has it closed.
void close_clipboard_windows()
{
    emit clipboard::ClipboardDataNotifier::instance().data_closing();
}

// Every history window, shown or not, still holds the rows of the data it was showing before.
void refresh_clipboard_windows()
{
    emit clipboard::ClipboardDataNotifier::instance().data_reopened();
}

} // namespace

QProgressDialog* show_clipboard_move_progress(QWidget* parent)
{
    auto* dialog = new QProgressDialog(text("Preparing migration..."), QString(), 0, 100, parent);
    dialog->setWindowTitle(text("Moving Clipboard Data"));
    dialog->setCancelButton(nullptr);
    // Left on, these two would reset and hide the dialog as soon as the value reaches 100, while
    // the store is still closed; close_progress() ends it instead.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(0);
    // Wide enough for the sizes in the label not to make the window jump as they grow.
    dialog->setMinimumWidth(dialog_px(380));
    dialog->show();
    return dialog;
}

namespace {

MoveTexts move_texts()
{
    // Translated on the GUI thread before the worker starts, and handed to the mover.
    return {text("Finalizing migration..."), text("Migration complete."),
            text("No clipboard data files were found to move."), text("Moving clipboard data... {done} / {total}")};
}

void close_progress(const QPointer<QProgressDialog>& progress, bool complete)
{
    // The dialog is a child of the parent widget and is gone if that was destroyed during the
    // move.
    if (!progress)
        return;
    if (complete)
        progress->setValue(100);
    progress->close();
    progress->deleteLater();
}

void finish_clipboard_data_move(const QPointer<QWidget>& parent, const QPointer<QProgressDialog>& progress,
                                const ClipboardLocationChanged& on_changed, const QString& db_path,
                                const QString& cleanup_error)
{
    close_progress(progress, true);
    // Saved before the reopen and whatever its result: the files have already moved, so after a
    // failed reopen the setting must name the new place for a restart to help.
    save_clipboard_db_path(db_path);
    const bool opened = ClipboardManager::instance().reopen(db_path);
    if (opened)
        refresh_clipboard_windows();
    // What follows only serves the caller's window. The setting, the store and the history windows
    // are dealt with above, with or without it.
    if (!parent)
        return;
    if (!opened) {
        show(parent, "Error", text("Clipboard data moved, but reopening the database failed. Please restart the app."));
        return;
    }
    on_changed(db_path);
    // The move counts as done even when old files remain; the user just learns that they are left
    // over.
    if (!cleanup_error.isEmpty())
        show(parent, "Success",
             text("Clipboard data location changed successfully, but the old files are still in use and could not "
                  "be deleted. You can remove them after restarting the app.\n{error}")
                 .replace(QStringLiteral("{error}"), cleanup_error));
}

// The setting is not touched, so it still names the old data, which is opened again even if there
// is no parent left to show the error to.
void fail_clipboard_data_move(const QPointer<QWidget>& parent, const QPointer<QProgressDialog>& progress,
                              const QString& old_db_path, const QString& error)
{
    close_progress(progress, false);
    ClipboardManager::instance().reopen(old_db_path);
    if (parent)
        show(parent, "Error", error);
}

} // namespace

bool folder_has_clipboard_data(const QString& folder)
{
    // One leftover "-wal" or "-shm" file is enough, even without the database itself. An images
    // folder counts only when something is in it, hidden entries included: an empty one beside no
    // database files gives false.
    const QString db = native_join(folder, QString::fromLatin1(kClipboardDbName));
    for (const QString& path : {db, db + QStringLiteral("-wal"), db + QStringLiteral("-shm")})
        if (QFileInfo::exists(path))
            return true;
    const QString images = native_join(folder, QString::fromLatin1(kClipboardImagesName));
    return QFileInfo(images).isDir() &&
           !QDir(images).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

ClipboardTarget classify_clipboard_target(const QString& current_db_path, const QString& chosen)
{
    const QString current_folder = QDir::toNativeSeparators(QFileInfo(current_db_path).path());
    // The order matters: the current folder normally holds clipboard data itself, so tested later
    // it would come out as has_data and the user would be offered to replace the data with itself.
    if (same_folder(current_folder, chosen))
        return ClipboardTarget::same_folder;
    // Canonical paths: a link or a relative spelling must not slip a target below the folder
    // that is deleted after the move.
    const QString images = native_join(current_folder, QString::fromLatin1(kClipboardImagesName));
    if (QFileInfo(images).isDir() && is_same_or_inside(chosen, images))
        return ClipboardTarget::inside_images;
    return folder_has_clipboard_data(chosen) ? ClipboardTarget::has_data : ClipboardTarget::empty;
}

void save_clipboard_db_path(const QString& db_path)
{
    ToolSettingsManager* settings = ToolSettingsManager::instance();
    // The mapped key also selects the settings object, so the lookup and the write must use the
    // same one.
    const QString key = ToolSettingsManager::storage_path(QStringLiteral("clipboard_db_path"));
    settings->store_for_path(key)->setValue(key, db_path);
}

bool switch_to_existing_clipboard_data(QWidget* parent, const QString& folder, const QString& current_db_path,
                                       const ClipboardLocationChanged& on_changed)
{
    // The folder chooser and the question leave the manage dialog usable: an import may have begun.
    if (refused_while_store_busy(parent))
        return false;
    const QString db_path = native_join(normalize_path(folder), QString::fromLatin1(kClipboardDbName));
    ClipboardManager& store = ClipboardManager::instance();
    // The setting is saved only after the new data has opened. A failed attempt may leave the
    // store closed, so the current data is opened again and the saved path stays as it was.
    if (!store.reopen(db_path)) {
        store.reopen(current_db_path);
        show(parent, "Error",
             text("Cannot open the clipboard data in the selected folder. The current data is still in use."));
        return false;
    }
    save_clipboard_db_path(db_path);
    refresh_clipboard_windows();
    on_changed(db_path);
    return true;
}

QThread* start_clipboard_data_move(QWidget* parent, const QString& current_db_path, const QString& target,
                                   ClipboardLocationChanged on_changed)
{
    // The folder chooser and the question leave the manage dialog usable: an import may have begun.
    if (refused_while_store_busy(parent))
        return nullptr;
    close_clipboard_windows();
    if (!ClipboardManager::instance().release_database()) {
        // Still in use by a call that did not return: the files stay where they are, and the
        // history goes on with them.
        ClipboardManager::instance().reopen(current_db_path);
        show(parent, "Error", text("Failed to close the current clipboard database."));
        return nullptr;
    }
    const QPointer<QWidget> owner(parent);
    // Created only after the database was released, so the error return above has no progress
    // window to take down.
    const QPointer<QProgressDialog> progress(show_clipboard_move_progress(parent));
    auto mover = std::make_shared<ClipboardStorageMover>(current_db_path, target, move_texts());
    // The three callbacks run on the worker and touch no widget there: they copy their values into
    // a queued call, and the guarded pointers are tested on the GUI thread.
    mover->progress = [progress](int value, const QString& label) {
        post_to_gui([progress, value, label] {
            if (!progress)
                return;
            progress->setValue(value);
            progress->setLabelText(label);
        });
    };
    mover->finished = [owner, progress, on_changed](const QString& db_path, const QString& cleanup_error) {
        post_to_gui([owner, progress, on_changed, db_path, cleanup_error] {
            finish_clipboard_data_move(owner, progress, on_changed, db_path, cleanup_error);
        });
    };
    mover->failed = [owner, progress, current_db_path](const QString& error) {
        post_to_gui([owner, progress, current_db_path, error] {
            fail_clipboard_data_move(owner, progress, current_db_path, error);
        });
    };
    // The thread's function shares ownership of the mover, which therefore outlives this call and
    // lasts as long as the run needs it.
    QThread* thread = QThread::create([mover] { mover->run(); });
    // Connected before the start, so even a very short run cannot finish unnoticed and leave the
    // thread object behind.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
    return thread;
}

QThread* change_clipboard_data_location(QWidget* parent, ClipboardLocationChanged on_changed)
{
    ClipboardManager& store = ClipboardManager::instance();
    if (!store.is_available()) {
        show(parent, "Error", text("Clipboard module not available"));
        return nullptr;
    }
    const std::optional<QString> db_path = store.database_path();
    if (!db_path || db_path->isEmpty()) {
        show(parent, "Error", text("Current clipboard database path is unavailable."));
        return nullptr;
    }
    // Refuses before the user picks a folder for nothing; the switch and the move test again,
    // because the store can become busy while the dialogs are open.
    if (refused_while_store_busy(parent))
        return nullptr;
    const QString start = QDir::toNativeSeparators(QFileInfo(*db_path).path());
    const QString chosen = get_existing_directory(parent, text("Choose Clipboard Data Folder"), start);
    if (chosen.isEmpty())
        return nullptr;
    switch (classify_clipboard_target(*db_path, chosen)) {
    case ClipboardTarget::same_folder:
        show(parent, "Info", text("The selected folder is already the current location."));
        return nullptr;
    case ClipboardTarget::inside_images:
        show(parent, "Error", text("Please choose a folder outside the current clipboard images folder."));
        return nullptr;
    case ClipboardTarget::has_data: {
        const QVariant answer = StandardDialog::execWithButtons(
            parent, text("Existing Clipboard Data"),
            text("The selected folder already contains clipboard data.\nUse That Data: switch to it and leave the "
                 "current data where it is.\nReplace: move the current data there; the data already in that folder "
                 "will be deleted."),
            {{QStringLiteral("use"), text("Use That Data"), 0},
             {QStringLiteral("replace"), text("Replace"), 2},
             {QStringLiteral("cancel"), text("Cancel"), 1}});
        const QString choice = answer.toString();
        // A switch finishes within the call and reports its own errors, so there is no thread to
        // return.
        if (choice == QLatin1String("use")) {
            switch_to_existing_clipboard_data(parent, chosen, *db_path, on_changed);
            return nullptr;
        }
        // Only an explicit "replace" goes on to the move; any other answer, an empty one included,
        // leaves both folders as they are.
        if (choice != QLatin1String("replace"))
            return nullptr;
        break;
    }
    case ClipboardTarget::empty:
        break;
    }
    return start_clipboard_data_move(parent, *db_path, chosen, std::move(on_changed));
}

QString clipboard_location_text()
{
    const ClipboardManager& store = ClipboardManager::instance();
    if (!store.is_available())
        return text("Clipboard module not available");
    const std::optional<QString> path = store.database_path();
    return path && !path->isEmpty() ? *path : text("Unknown");
}

void open_clipboard_data_folder(QWidget* dialog, const QString& location)
{
    // location may name the database file or a folder; a file is reduced to its folder. The
    // placeholder texts of clipboard_location_text() normally name no folder and end in the
    // warning.
    const QFileInfo info(location);
    const QString folder = info.isFile() ? QDir::toNativeSeparators(info.path()) : location;
    if (!QFileInfo(folder).isDir()) {
        show(dialog, "Warning", text("Folder does not exist"));
        return;
    }
    const QUrl url = QUrl::fromLocalFile(QDir::toNativeSeparators(QDir::cleanPath(folder)));
    // Opened from the event loop after the current handler has returned. With the dialog as
    // context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, dialog, [url] { QDesktopServices::openUrl(url); });
}

} // namespace velqa
