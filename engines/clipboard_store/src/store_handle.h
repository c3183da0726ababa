// The store handle behind VqClipboard, the database it shares with a running listener, and the
// engine's process-wide switches.
#pragma once

#include "fair_lock.h"
#include "sqlite_connection.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace velqa::clipboard_store {

// One lock over the connection: every write of every caller runs while holding it, callers
// served in the order they asked.
struct SharedDatabase {
    FairLock lock;
    std::string path; // set once, before the handle is handed out
    std::unique_ptr<Connection> connection;
    // The reads of pages, items and groups: a connection of their own on the write-ahead log,
    // which reads the last committed state at once while a long write (an import) holds lock.
    // None on a single file, where such a reader would wait for that writer all the same.
    // Whoever takes both locks takes lock first.
    std::mutex reader_lock;
    std::unique_ptr<Connection> reader;
};

// Runs work on the reader under its lock, or on the connection under lock when there is none.
template <class Work> decltype(auto) read_with(SharedDatabase& database, Work&& work)
{
    std::unique_lock reading(database.reader_lock);
    if (database.reader) {
        return work(*database.reader);
    }
    reading.unlock();
    std::lock_guard writing(database.lock);
    return work(*database.connection);
}

struct CapturePause {
    std::mutex lock;
    std::size_t in_progress = 0;
    bool paused = false;
};

// State that outlives handles: one per process.
struct ProcessState {
    std::atomic<bool> listening{false};
    std::atomic<bool> record_private{false};
    std::atomic<std::int64_t> history_limit{0};
    CapturePause capture_pause;
};

ProcessState& process_state();

} // namespace velqa::clipboard_store

namespace velqa::clipboard_store {
class UnfinishedImportRemoval;
class DamagedFileSalvage;
} // namespace velqa::clipboard_store

struct VqClipboard {
    std::string path;
    std::shared_ptr<velqa::clipboard_store::SharedDatabase> database;
    std::shared_ptr<std::atomic<std::int64_t>> history_limit;
    // Removing what an import that never finished had added, when the opening found one; it goes
    // (stopped after its step) before the database.
    std::shared_ptr<velqa::clipboard_store::UnfinishedImportRemoval> unfinished_import;
    // Carrying over what a damaged file still held, when the opening set one aside; it goes
    // (stopped after its step) first of all.
    std::shared_ptr<velqa::clipboard_store::DamagedFileSalvage> salvage;
};
