#pragma once
// Copies files into a folder the user picked (the clipboard history saves items this way), on
// a worker thread of its own, and reports back on the GUI thread which files were missing and
// whether the copy went through.

#include <QString>
#include <QStringList>

#include <functional>

namespace velqa {

using CopyIntoFolderDone = std::function<void(bool ok, const QStringList& missing)>;

// Returns at once; the copy runs as the background task "CopyIntoFolder", which the exit waits
// for. on_done (may be empty) runs later on the GUI thread, unless the application is shutting
// down. Files that do not exist are left out and handed to on_done in the caller's order; with
// none left ok is true. A copy that cannot start (no thread, an update being prepared) is logged
// and gives on_done false.
void copy_into_folder(const QStringList& files, const QString& folder, CopyIntoFolderDone on_done);

// Copies on the calling thread: makes missing destination folders, copies folders with their
// contents, and gives a copy a new name ("name (2).ext") where the name is taken, never
// overwriting. False (with a silent log entry per failure) when anything could not be copied.
bool shell_copy_files(const QStringList& files, const QString& folder);

// Moves files into folder: a rename where the volume allows it, else a copy whose source is
// removed only once the whole copy is in place (a failed copy leaves the source and removes its
// partial copy). Files already in folder stay as they are; a taken name gives "name (2).ext".
// False when anything could not be moved.
bool shell_move_files(const QStringList& files, const QString& folder);

// copy_into_folder with shell_move_files.
void move_into_folder(const QStringList& files, const QString& folder, CopyIntoFolderDone on_done);

// True when path is folder or lies below it, by their canonical paths (links resolved); false
// when either does not exist.
bool path_is_same_or_inside(const QString& path, const QString& folder);

// The first free name for file_name in folder: file_name itself, then "base (2).ext", "(3)" ...
// (a folder's name is never split at a dot).
QString free_name_in_folder(const QString& folder, const QString& file_name, bool is_folder = false);

} // namespace velqa
