// What an unfinished import has changed, kept in the database beside the history, so that its
// removal (a cancel, a failure, or the first opening after its process ended mid-way) undoes
// exactly that and nothing the user did meanwhile: the items it made, the items it took over
// with their values from before, and the groups it made. The journal is empty whenever no import
// is unfinished; an import's last step empties it in the same transaction that ends the import.
// Every function expects its caller to hold the store lock.
#pragma once

#include "platform/base/file_lock.h"
#include "sqlite_connection.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velqa::clipboard_store {

// The journal's two tables, made by every opening (an older file gains them there).
inline constexpr std::string_view kImportJournalTables =
    "CREATE TABLE IF NOT EXISTS clipboard_import_items ("
    "item_id INTEGER PRIMARY KEY, "
    "added INTEGER NOT NULL, "
    "item_order INTEGER, "
    "updated_at INTEGER, "
    "group_id INTEGER, "
    "group_order INTEGER, "
    "sub_kind TEXT);"
    "CREATE TABLE IF NOT EXISTS clipboard_import_groups (group_id INTEGER PRIMARY KEY);";

// What one step of an import or of its removal may do before it commits and lets the store's
// other callers in: so many rows, or so much time, whichever ends first.
struct StepBudget {
    std::uint64_t rows = 0;
    std::chrono::steady_clock::duration time{};
};

// An import's claim on a database: an exclusive lock on a file beside it, which the system
// frees however its holder ends. An opening that finds the journal filled can so tell an import
// still running in another process (the claim is busy) from one whose process is gone. The file
// stays beside the database: taking a lock on a name that another process may just be removing
// could leave two holders. A database without a file (":memory:") is always claimed.
class ImportClaim {
  public:
    explicit ImportClaim(const std::string& database_path);
    bool held() const { return held_; }

  private:
    platform::base::FileLock lock_;
    bool held_ = false;
};

bool import_unfinished(Connection& db);
// The items and groups the journal holds.
std::uint64_t import_journal_size(Connection& db);

// The groups the journal holds: made by the import, to go with its removal.
std::vector<std::int64_t> import_journal_groups(Connection& db);

// An item the import made.
void journal_added_item(Connection& db, std::int64_t id);
// An item the import is about to change, with its values before; an item already in the journal
// keeps what the journal holds.
void journal_changed_item(Connection& db, std::int64_t id);
// A group the import made.
void journal_added_group(Connection& db, std::int64_t id);
// The import is whole: nothing of it is to be undone any more.
void clear_import_journal(Connection& db);

// Undoes the journal's entries, each with its own journal row gone in the same transaction, until
// the journal is empty or the budget is spent; returns the entries undone. The caller holds the
// transaction. Items come back to their values from before (a group since deleted leaves the
// item outside any group), made items go, and made groups go last, letting go of any item the
// user put in them meanwhile.
std::uint64_t undo_import_step(Connection& db, const StepBudget& budget);

// A copy (or an add) just refreshed this item while an import may be unfinished: it is the
// user's now, so a removal keeps it where that copy put it. A made item stays, as a history item;
// a changed one keeps its new place in the history and comes back to its group from before.
// Never fails: a failure here must not cost the copy.
void keep_outside_refresh(Connection& db, std::int64_t id);

} // namespace velqa::clipboard_store
