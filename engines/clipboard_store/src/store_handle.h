// The store handle behind VqClipboard, the database it shares with a running listener, and the
// engine's process-wide switches.
#pragma once

#include "sqlite_connection.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace velqa::clipboard_store {

// One lock over the connection: every database step of every caller runs while holding it.
struct SharedDatabase {
    std::mutex lock;
    std::string path;
    std::unique_ptr<Connection> connection;
};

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

struct VqClipboard {
    std::string path;
    std::shared_ptr<velqa::clipboard_store::SharedDatabase> database;
    std::shared_ptr<std::atomic<std::int64_t>> history_limit;
};
