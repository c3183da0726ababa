// The history database: the preparation that every opening runs (tables, added columns,
// indexes, connection settings, upgrades of older files) and the storage-mode switch.
#pragma once

#include "sqlite_connection.h"

#include <memory>
#include <string>

namespace velqa::clipboard_store {

inline constexpr const char* kColorFormatName = "Velqa.Color";
// The database's user_version this version writes; a file of a larger one is never opened.
inline constexpr int kSchemaVersion = 2;

// Throws a StoreError of kind newer_version when the database's user_version is past
// kSchemaVersion: such a file is never written by this version.
void refuse_newer_version(Connection& db);

// Opens the connection on path and prepares it; throws the message of the failing step. A file
// of a newer version is refused before anything is written.
std::unique_ptr<Connection> open_history_database(const std::string& path);

// A second connection on an opened database for reads only; none when the database is a single
// file (its reads would wait for a writer) or the connection cannot be made.
std::unique_ptr<Connection> open_history_reader(const std::string& path);

// "PRAGMA journal_mode = delete|wal"; throws the switch message when SQLite keeps another mode.
void set_single_file_mode(Connection& connection, bool single_file);
bool is_single_file_mode(Connection& connection);

} // namespace velqa::clipboard_store
