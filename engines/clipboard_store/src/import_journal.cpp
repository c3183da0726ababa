/*
 * Records what an import does to the clipboard and groups tables, and reverses it entry by entry
 * when the import is removed. The import writes each entry in the transaction that makes the
 * change, so a crash leaves journal and data in agreement. The undo takes the lowest ids, reverses
 * each and deletes its entry, and can therefore stop anywhere and resume without a saved position.
 * Nothing here opens a transaction; that is left to the caller.
 */
#include "import_journal.h"

#include "store_error.h"

#include <vector>

namespace velqa::clipboard_store {

namespace {

constexpr std::string_view kJournalFailed = "记录导入失败: ";
constexpr std::string_view kUndoFailed = "撤销导入失败: ";

struct JournalEntry {
    std::int64_t item_id = 0;
    // True for an item the import made, which the undo deletes; false for one it changed, which
    // the undo restores.
    bool added = false;
};

// The next entries to undo, made items and changed ones alike, in id order.
std::vector<JournalEntry> next_entries(Connection& db, std::uint64_t count)
{
    Statement query =
        db.prepare("SELECT item_id, added FROM clipboard_import_items ORDER BY item_id LIMIT ?1", kUndoFailed);
    query.bind(1, static_cast<std::int64_t>(count));
    std::vector<JournalEntry> entries;
    while (query.step(kUndoFailed)) {
        entries.push_back({query.integer(0, kUndoFailed), query.integer(1, kUndoFailed) != 0});
    }
    return entries;
}

// The journal row goes last because the restore reads the saved values from it. If the user has
// deleted the item meanwhile, neither branch matches a row, yet the entry is still dropped, so the
// undo moves on.
void undo_item(Connection& db, const JournalEntry& entry)
{
    if (entry.added) {
        Statement remove = db.prepare("DELETE FROM clipboard WHERE id = ?1", kUndoFailed);
        remove.bind(1, entry.item_id).run(kUndoFailed);
    } else {
        // A group deleted since leaves the item outside any group rather than in a group that is gone.
        Statement restore = db.prepare(
            "UPDATE clipboard SET item_order = j.item_order, updated_at = j.updated_at, sub_kind = j.sub_kind, "
            "group_id = (SELECT g.id FROM groups g WHERE g.id = j.group_id), "
            "group_order = CASE WHEN EXISTS(SELECT 1 FROM groups g WHERE g.id = j.group_id) THEN j.group_order END "
            "FROM (SELECT * FROM clipboard_import_items WHERE item_id = ?1) AS j WHERE clipboard.id = j.item_id",
            kUndoFailed);
        restore.bind(1, entry.item_id).run(kUndoFailed);
    }
    Statement forget = db.prepare("DELETE FROM clipboard_import_items WHERE item_id = ?1", kUndoFailed);
    forget.bind(1, entry.item_id).run(kUndoFailed);
}

std::vector<std::int64_t> journal_groups(Connection& db, std::uint64_t count)
{
    Statement query =
        db.prepare("SELECT group_id FROM clipboard_import_groups ORDER BY group_id LIMIT ?1", kUndoFailed);
    query.bind(1, static_cast<std::int64_t>(count));
    std::vector<std::int64_t> ids;
    while (query.step(kUndoFailed)) {
        ids.push_back(query.integer(0, kUndoFailed));
    }
    return ids;
}

// Members are released before the group is deleted, so no item is left pointing at a group id that
// is gone.
void undo_group(Connection& db, std::int64_t id)
{
    Statement release =
        db.prepare("UPDATE clipboard SET group_id = NULL, group_order = NULL WHERE group_id = ?1", kUndoFailed);
    release.bind(1, id).run(kUndoFailed);
    Statement remove = db.prepare("DELETE FROM groups WHERE id = ?1", kUndoFailed);
    remove.bind(1, id).run(kUndoFailed);
    Statement forget = db.prepare("DELETE FROM clipboard_import_groups WHERE group_id = ?1", kUndoFailed);
    forget.bind(1, id).run(kUndoFailed);
}

// Expects a query that yields one row whatever the tables hold, as a bare EXISTS or COUNT does;
// the result of the step is not checked.
std::int64_t count_of(Connection& db, std::string_view sql)
{
    Statement query = db.prepare(sql, kUndoFailed);
    query.step(kUndoFailed);
    return query.integer(0, kUndoFailed);
}

} // namespace

ImportClaim::ImportClaim(const std::string& database_path)
{
    if (database_path.empty() || database_path == ":memory:") {
        held_ = true;
        return;
    }
    platform::base::FileLock::Outcome outcome = platform::base::FileLock::Outcome::failed;
    platform::base::FileError error;
    // For "/data/clips.db" the lock file is "/data/clips.db-import.lock". The claim lives as long
    // as lock_ does, so the object must outlast the work it covers.
    lock_ = platform::base::FileLock::try_exclusive(database_path + "-import.lock", outcome, error);
    // A folder where no file can be made holds a database that cannot be written either; the
    // import then fails at its first write, and there is no other process to tell apart.
    held_ = outcome != platform::base::FileLock::Outcome::busy;
}

bool import_unfinished(Connection& db)
{
    return count_of(db, "SELECT EXISTS(SELECT 1 FROM clipboard_import_items) OR "
                        "EXISTS(SELECT 1 FROM clipboard_import_groups)") != 0;
}

std::uint64_t import_journal_size(Connection& db)
{
    // Counts entries of both kinds: three items and one group give 4, the total against which a
    // removal reports its progress.
    return static_cast<std::uint64_t>(count_of(
        db, "SELECT (SELECT COUNT(*) FROM clipboard_import_items) + (SELECT COUNT(*) FROM clipboard_import_groups)"));
}

std::vector<std::int64_t> import_journal_groups(Connection& db)
{
    Statement query = db.prepare("SELECT group_id FROM clipboard_import_groups", kJournalFailed);
    std::vector<std::int64_t> ids;
    while (query.step(kJournalFailed)) {
        ids.push_back(query.integer(0, kJournalFailed));
    }
    return ids;
}

void journal_added_item(Connection& db, std::int64_t id)
{
    // A plain INSERT, unlike the one for changed items: a second entry for the same id breaks the
    // primary key and is an error.
    Statement note = db.prepare("INSERT INTO clipboard_import_items (item_id, added) VALUES (?1, 1)", kJournalFailed);
    note.bind(1, id).run(kJournalFailed);
}

// Must run before the item is updated, since it copies the values from the live row. The first
// entry wins: if item_order was 5000 when first saved and is 9000 at a second call, the undo still
// returns to 5000. An item the import made likewise keeps added = 1 and is deleted by the undo.
void journal_changed_item(Connection& db, std::int64_t id)
{
    Statement note = db.prepare("INSERT OR IGNORE INTO clipboard_import_items "
                                "(item_id, added, item_order, updated_at, group_id, group_order, sub_kind) "
                                "SELECT id, 0, item_order, updated_at, group_id, group_order, sub_kind "
                                "FROM clipboard WHERE id = ?1",
                                kJournalFailed);
    note.bind(1, id).run(kJournalFailed);
}

void journal_added_group(Connection& db, std::int64_t id)
{
    Statement note = db.prepare("INSERT INTO clipboard_import_groups (group_id) VALUES (?1)", kJournalFailed);
    note.bind(1, id).run(kJournalFailed);
}

void clear_import_journal(Connection& db)
{
    // Without a condition SQLite empties a table whole instead of row by row.
    db.execute("DELETE FROM clipboard_import_items; DELETE FROM clipboard_import_groups;", kJournalFailed);
}

// The budget is checked before every entry, so a step overruns its time by one entry or one batch
// read at most. With budget.rows at 300 and time to spare, 400 item entries give a full batch of
// 256, then 44 of the next, and 300 is returned. The removal loop in import_rows.cpp takes a
// return of 0 as the end of the work, so a budget must leave room for at least one entry.
std::uint64_t undo_import_step(Connection& db, const StepBudget& budget)
{
    const auto until = std::chrono::steady_clock::now() + budget.time;
    std::uint64_t undone = 0;
    const auto spent = [&] { return undone >= budget.rows || std::chrono::steady_clock::now() >= until; };
    // Read in small batches, so a step that runs out of time has read little it does not undo.
    constexpr std::uint64_t kBatch = 256;
    while (!spent()) {
        const std::vector<JournalEntry> entries = next_entries(db, kBatch);
        if (entries.empty()) {
            break;
        }
        for (const JournalEntry& entry : entries) {
            if (spent()) {
                return undone;
            }
            undo_item(db, entry);
            ++undone;
        }
    }
    // Runs only once no item entry is left, because the loop above otherwise ends by spending the
    // budget. Items the import made are gone by then, and undo_group only has to release what else
    // is in the group.
    while (!spent()) {
        const std::vector<std::int64_t> groups = journal_groups(db, kBatch);
        if (groups.empty()) {
            break;
        }
        for (const std::int64_t id : groups) {
            if (spent()) {
                return undone;
            }
            undo_group(db, id);
            ++undone;
        }
    }
    return undone;
}

// Call it after the refresh is written, since the entry takes over the item's current place. An
// entry with added = 1 turns into added = 0 without a group, so undo_item later takes its restore
// branch and leaves a loose item instead of deleting it. An id without an entry matches no row, so
// the call is harmless when no import is unfinished.
void keep_outside_refresh(Connection& db, std::int64_t id)
{
    try {
        // Every value on the right is the row's before this statement, "added" among them.
        Statement keep = db.prepare("UPDATE clipboard_import_items SET "
                                    "group_id = CASE WHEN added = 1 THEN NULL ELSE group_id END, "
                                    "group_order = CASE WHEN added = 1 THEN NULL ELSE group_order END, "
                                    "added = 0, "
                                    "item_order = (SELECT item_order FROM clipboard WHERE id = ?1), "
                                    "updated_at = (SELECT updated_at FROM clipboard WHERE id = ?1), "
                                    "sub_kind = (SELECT sub_kind FROM clipboard WHERE id = ?1) "
                                    "WHERE item_id = ?1",
                                    kJournalFailed);
        keep.bind(1, id).run(kJournalFailed);
    } catch (const StoreError&) {
        // The copy stays stored; only a removal of an unfinished import would undo its refresh.
    }
}

} // namespace velqa::clipboard_store
