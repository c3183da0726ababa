// The import of backed-up text rows into groups named like the file's, as one transaction: every
// row lands, or (on a failure or when the caller stops it) the history is as it was.
#pragma once

#include "sqlite_connection.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velqa::clipboard_store {

struct ImportRow {
    std::string group_name;
    std::string content;
    std::optional<std::string> title;
};

// Asked now and then with the rows done so far; true stops the import.
using ImportStop = std::function<bool(std::uint64_t done)>;

// The rows in file order within each group. A group named by no group is made as an ordinary
// group; of several groups of one name the last takes the rows. A row its group refuses (a launch
// group and a text that is neither a link nor a path, a filter group and any text) is skipped. A
// text the history already holds untitled is that item: in a group it stays where it is, and a
// text given twice is moved once. Returns the number of items that ended in their group; throws
// StoreError, and a stop is the failure "import cancelled" of kind refused, after the rollback.
std::int64_t import_rows(Connection& db, const std::vector<ImportRow>& rows, bool at_top, const ImportStop& stop);

} // namespace velqa::clipboard_store
