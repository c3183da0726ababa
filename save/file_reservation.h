#pragma once
// Holding a file name before anything is encoded: the first free "name.ext", "name_1.ext" …
// "name_9999.ext" is held by a hidden marker beside it (".name.ext.reserved", made by exclusive
// creation), so that two saves never get one path, in one process or across processes, while the
// name itself stays free until the save links its complete file there: a crash mid-save never
// leaves an empty or partial file under the name.
// Threads: any thread.

#include <QString>

namespace velqa {

class ToolSettingsManager;

inline constexpr int kReservationAttempts = 10000;

// Creates and returns the first free stem[_n]extension; throws std::runtime_error
// "Unable to reserve screenshot filename" or "No free screenshot filename after 10000 attempts".
QString reserve_unique_file_path(const QString& stem, const QString& extension);
// The marker that holds a reserved path.
QString reservation_marker(const QString& path);
bool is_reserved(const QString& path);
// Gives a reserved name up (its marker goes), written or not; nothing else is touched.
void discard_empty_file(const QString& path);
// Creates the folder with its missing parents; empty on success, else the system's error text.
QString create_folder(const QString& folder);
// The file name joined to the configured save folder (made when missing); the name unchanged
// when the folder cannot be made.
QString ensure_save_directory(const ToolSettingsManager& settings, const QString& file_name);

} // namespace velqa
