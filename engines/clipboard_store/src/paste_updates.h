// What a paste changes in the history: the paste count and, on request, the place at the top.
// Callers hold the store lock; failures are the caller's to ignore.
#pragma once

#include "sqlite_connection.h"

#include <cstdint>
#include <vector>

namespace velqa::clipboard_store {

void increment_paste_count(Connection& db, std::int64_t id);
// One item 1000 above the largest order.
void move_item_to_top(Connection& db, std::int64_t id);
// The items keep their relative order and take the highest orders, 1000 apart, all or nothing.
void move_items_to_top(Connection& db, const std::vector<std::int64_t>& ids);

} // namespace velqa::clipboard_store
