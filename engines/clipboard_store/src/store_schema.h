// The history database: the preparation that every opening runs (tables, added columns,
// indexes, connection settings, upgrades of older files) and the storage-mode switch.
#pragma once

#include "sqlite_connection.h"

#include <memory>
#include <string>

namespace velqa::clipboard_store {

inline constexpr const char* kColorFormatName = "Velqa.Color";

// Opens the connection on path and prepares it; throws the message of the failing step.
std::unique_ptr<Connection> open_history_database(const std::string& path);

// A second connection on an opened database for reads only; none when the database is a single
// file (its reads would wait for a writer) or the connection cannot be made.
std::unique_ptr<Connection> open_history_reader(const std::string& path);

// "PRAGMA journal_mode = delete|wal"; throws the switch message when SQLite keeps another mode.
void set_single_file_mode(Connection& connection, bool single_file);
bool is_single_file_mode(Connection& connection);

} // namespace velqa::clipboard_store
