#pragma once
// Moving the clipboard history's data to another folder chosen by the user, or switching the
// store to the data already in that folder, with the store closed around the move and reopened
// after it; and the data location card's text and its "Open" action. Free of the settings
// dialog: the first-run wizard calls it too.
//
// GUI thread only. The copying runs on a worker thread (ClipboardStorageMover) whose reports
// arrive as queued calls on the application object; every widget is reached through a guarded
// pointer, so the parent may go away while a move runs.

#include <QString>

#include <functional>

class QProgressDialog;
class QThread;
class QWidget;

namespace velqa {

using ClipboardLocationChanged = std::function<void(const QString& db_path)>;

// Asks for a folder and moves or switches there. The started worker thread when a move began
// (it deletes itself once finished: hold it in a QPointer), otherwise nullptr.
QThread* change_clipboard_data_location(QWidget* parent, ClipboardLocationChanged on_changed);

// What a chosen folder means for the data at current_db_path.
enum class ClipboardTarget { same_folder, inside_images, has_data, empty };
ClipboardTarget classify_clipboard_target(const QString& current_db_path, const QString& chosen);

bool folder_has_clipboard_data(const QString& folder);

// Closes the store and moves the data into target on a worker thread, showing the progress. The
// history windows hear of it through ClipboardDataNotifier: a shown one closes first, and once
// the moved data is open a window shown by then (opened during the move) reloads, and a closed
// one reloads when it is next shown. nullptr (with the error shown) when the store would not close.
QThread* start_clipboard_data_move(QWidget* parent, const QString& current_db_path, const QString& target,
                                   ClipboardLocationChanged on_changed);
// Opens the data in folder (creating a database there when it holds none) and tells the history
// windows, which reload; on failure the data at current_db_path is reopened and the error shown.
bool switch_to_existing_clipboard_data(QWidget* parent, const QString& folder, const QString& current_db_path,
                                       const ClipboardLocationChanged& on_changed);

// The move's window-modal progress window over parent, shown at once; it has no cancel button
// because nothing stops the worker once it runs.
QProgressDialog* show_clipboard_move_progress(QWidget* parent);

void save_clipboard_db_path(const QString& db_path);

QString clipboard_location_text();
void open_clipboard_data_folder(QWidget* dialog, const QString& location);

} // namespace velqa
