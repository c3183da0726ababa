// The import of backed-up text rows into groups named like the file's, in bounded steps that
// each commit on their own, marked as one import by the journal (import_journal.h): between two
// steps the store's other callers (the history's reads, the user's copies) have their turn, and
// a cancel or a failure removes exactly what the import added.
#pragma once

#include "import_journal.h"
#include "store_handle.h"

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

// How the rows ended: added as new items; merged into an item that already held their text
// untitled (the history's, a group's, or one an earlier row made); skipped because their group
// takes no such text.
struct ImportCounts {
    std::int64_t added = 0;
    std::int64_t merged = 0;
    std::int64_t skipped = 0;
};

enum class ImportAnswer {
    go_on,
    cancel, // remove what the import added, then fail with "import cancelled"
    leave,  // stop at once; the next opening removes what the import added
};
// Asked between two steps, without the store lock: while importing (removing false) with the
// rows done of all rows, while removing with the entries undone of the journal's size.
using ImportAsk = std::function<ImportAnswer(bool removing, std::uint64_t done, std::uint64_t total)>;

// The step of an import or of its removal.
inline constexpr StepBudget kImportStep{2000, std::chrono::milliseconds(50)};

// The rows in file order within each group. A group named by no group is made as an ordinary
// group; of several groups of one name the last takes the rows. A row its group refuses (a launch
// group and a text that is neither a link nor a path, a filter group and any text) is skipped. A
// text the history already holds untitled is that item: in a group it stays where it is, and a
// text given twice is moved once. Each step takes the store lock for itself. Throws StoreError:
// "another import is running" (refused) while another holds the database's claim; after a
// cancel, once the removal is done, "import cancelled" (refused); after a leave, "import
// interrupted" (refused); on a failure, its message, once the removal is done. A leftover of an
// import whose process ended is removed before anything is added.
ImportCounts import_rows(SharedDatabase& database, const std::vector<ImportRow>& rows, bool at_top,
                         const ImportAsk& ask, const StepBudget& step = kImportStep);

// Removes what an unfinished import left, in steps, when no live import holds the claim; the
// entries undone.
std::uint64_t remove_unfinished_import(SharedDatabase& database, const StepBudget& step = kImportStep);

} // namespace velqa::clipboard_store
