#pragma once
// The clipboard page's pieces beyond its builder (create_clipboard_page in settings_pages.h):
// the history's disk use measured off the GUI thread and shown in the "Clear Clipboard History"
// card, and the location card kept in step after the data has moved.

#include <QString>

class QLabel;

namespace velqa {

class PageContext;

// The bytes of the database, its "-wal" and "-shm" files and the plain files directly in the
// images folder (hidden ones too, nothing in subfolders); what is missing counts nothing.
qint64 measure_clipboard_storage(const QString& db_path, const QString& images_dir);
// That measure of the open store as a readable size; empty while no store is open. Any thread:
// it reaches the store only through the manager's own lock.
QString compute_clipboard_storage_size();
// Shows a measured size; an empty one as "—".
void show_clipboard_size_text(QLabel* label, const QString& text);

// The location card's description, when the card is alive.
void show_clipboard_location(PageContext* context, const QString& text);
// After a move or a switch to other data: the new path, the storage switch and the size, or
// nothing when the dialog has gone.
void on_clipboard_location_changed(PageContext* context, const QString& db_path);

} // namespace velqa
