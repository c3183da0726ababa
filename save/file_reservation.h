#pragma once
// Holding a file name before anything is encoded: the first free "name.ext", "name_1.ext" …
// "name_9999.ext" is created empty by exclusive creation, so that two saves never get one
// path, in one process or across processes.
// Threads: any thread.

#include <QString>

namespace velqa {

class ToolSettingsManager;

inline constexpr int kReservationAttempts = 10000;

// Creates and returns the first free stem[_n]extension; throws std::runtime_error
// "Unable to reserve screenshot filename" or "No free screenshot filename after 10000 attempts".
QString reserve_unique_file_path(const QString& stem, const QString& extension);
// Deletes the file when it exists and is empty: a reservation that was never written.
void discard_empty_file(const QString& path);
// Creates the folder with its missing parents; empty on success, else the system's error text.
QString create_folder(const QString& folder);
// The file name joined to the configured save folder (made when missing); the name unchanged
// when the folder cannot be made.
QString ensure_save_directory(const ToolSettingsManager& settings, const QString& file_name);

} // namespace velqa
