// Changes of single items (pin, text and title, deletion) and the clearing of the history.
#pragma once

#include "sqlite_connection.h"

#include <cstdint>
#include <optional>
#include <string>

namespace velqa::clipboard_store {

// The new pinned state.
bool toggle_pin(Connection& db, std::int64_t id);
void update_item(Connection& db, std::int64_t id, const std::string& content, const std::optional<std::string>& title);
void delete_item(Connection& db, const std::string& database_path, std::int64_t id);

// Deletes the items matching condition (all without one) with their image files, then
// compacts the file when vacuum is set.
void delete_items_where(Connection& db, const std::string& database_path, std::optional<std::string_view> condition,
                        bool vacuum);

} // namespace velqa::clipboard_store
