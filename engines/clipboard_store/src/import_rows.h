// The import of backed-up text rows into groups named like the file's, in bounded steps that
// each commit on their own, marked as one import by the journal (import_journal.h): between two
// steps the store's other callers (the history's reads, the user's copies) have their turn, and
// a cancel or a failure removes exactly what the import added.
#pragma once

#include "import_journal.h"
#include "store_handle.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velqa::clipboard_store {

// A row's texts, read in place from the caller's, which outlive the import.
struct ImportRow {
    std::string_view group_name;
    std::string_view content;
    std::optional<std::string_view> title;
};

// How the rows ended: added as new items; merged into an untitled item that already held their
// text (the history's or another group's, moved into the row's group, or one an earlier row
// placed there); skipped because their group takes no such text; present, their group already
// holding an item of their text and title that no other row took. Added and merged count the
// items still stored at the end (the user may delete some between two steps).
struct ImportCounts {
    std::int64_t added = 0;
    std::int64_t merged = 0;
    std::int64_t skipped = 0;
    std::int64_t present = 0;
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

// The removal of an unfinished import that an opening found (its process ended mid-way), on a
// thread of its own and in steps, as a cancel's removal runs: the opening returns at once and the
// store is read and written meanwhile. It holds the database's import claim while it runs.
class UnfinishedImportRemoval {
  public:
    // Started when the journal holds an import and no live import claims the database; else none.
    static std::shared_ptr<UnfinishedImportRemoval> start_if_needed(std::shared_ptr<SharedDatabase> database,
                                                                    const StepBudget& step = kImportStep);
    // Stops it after its current step and waits for it: the rest goes at the next opening.
    ~UnfinishedImportRemoval();
    UnfinishedImportRemoval(const UnfinishedImportRemoval&) = delete;
    UnfinishedImportRemoval& operator=(const UnfinishedImportRemoval&) = delete;

    // The journal's entries when it started.
    std::uint64_t found() const { return found_; }
    bool running() const;
    // Waits for its end, asking between two looks (removing, with its progress); the first answer
    // other than go_on ends the wait and is returned.
    ImportAnswer wait(const ImportAsk& ask);

  private:
    UnfinishedImportRemoval(std::shared_ptr<SharedDatabase> database, std::uint64_t found);
    void run(const StepBudget& step);

    std::shared_ptr<SharedDatabase> database_;
    std::optional<ImportClaim> claim_;
    std::uint64_t found_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> undone_{0};
    mutable std::mutex lock_;
    std::condition_variable ended_changed_;
    bool ended_ = false;
    std::thread thread_;
};

// An answer given before anything was added: a cancel fails with "import cancelled", a leave
// with "import interrupted" (both refused); go_on returns.
void answer_before_steps(ImportAnswer answer);

// The rows in file order within each group. A group named by no group is made as an ordinary
// group; of several groups of one name the last takes the rows. A row its group refuses (a launch
// group and a text that is neither a link nor a path, a filter group and any text) is skipped.
// Importing a backup again changes nothing: a row whose group already holds an item of its text
// and title (none for none) that no other row of the import took is that item, left as it is.
// Otherwise a titled row is a new item; an untitled one is the history's untitled item of its
// text (the one a copy of it would refresh), refreshed and moved into the row's group from
// wherever it was, unless a later row of the import placed that item in another group, in which
// case the row gets an item of its own; an untitled text given twice for one group is moved
// once. Each step takes the store lock for itself. A removal of an
// unfinished import that this handle's opening started is waited for first. Throws StoreError:
// "another import is running" (refused) while another holds the database's claim; after a
// cancel, once the removal is done, "import cancelled" (refused); after a leave, "import
// interrupted" (refused); on a failure, its message, once the removal is done. A leftover of an
// import whose process ended is removed before anything is added.
ImportCounts import_rows(SharedDatabase& database, UnfinishedImportRemoval* removal, const std::vector<ImportRow>& rows,
                         bool at_top, const ImportAsk& ask, const StepBudget& step = kImportStep);

} // namespace velqa::clipboard_store
