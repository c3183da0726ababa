// A history file SQLite finds damaged: the cause of a store failure in the words the flat
// interface gives it, the damaged file and its logs moved aside, and what can still be read of
// it carried into the fresh store that takes its place, on a thread of the handle's own.
#pragma once

#include "clipboard_store.h"
#include "store_handle.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <thread>

namespace velqa::clipboard_store {

// Moves the database at path and its "-wal", "-shm" and "-journal" beside it, to
// "<path>.damaged-<date>-<time>" (with "-2", "-3"… when that name is taken; an existing file is
// never replaced), and returns the new name of the database. Throws a StoreError when a part
// cannot be moved: the parts already moved are moved back, so that the fresh store opened next
// never meets a log of the damaged file.
std::string set_aside(const std::string& path);

// How long the carrying over may run before it stops with what it has.
inline constexpr std::chrono::seconds kSalvageBudget{30};

// Reads the groups, items and formats of the damaged file row range by row range, a range that
// fails skipped, and writes what it read into the store in short steps under its lock, so that
// the store is read and written meanwhile. The items carried over keep their order below every
// item the store held when it started; their ids are the store's own. Ends within the budget,
// or after its step once its handle goes; done is called once at its end, on its thread.
class DamagedFileSalvage {
  public:
    static std::shared_ptr<DamagedFileSalvage> start(std::shared_ptr<SharedDatabase> database, std::string damaged,
                                                     VqClipboardSalvageDone done, void* user_data,
                                                     std::chrono::milliseconds budget = kSalvageBudget);
    ~DamagedFileSalvage();
    DamagedFileSalvage(const DamagedFileSalvage&) = delete;
    DamagedFileSalvage& operator=(const DamagedFileSalvage&) = delete;

  private:
    DamagedFileSalvage(std::shared_ptr<SharedDatabase> database, std::string damaged);
    void run(std::chrono::steady_clock::time_point deadline, VqClipboardSalvageDone done, void* user_data);

    std::shared_ptr<SharedDatabase> database_;
    std::string damaged_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace velqa::clipboard_store
