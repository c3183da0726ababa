// The failure of a store operation: the message the caller receives and the kind whose status
// the flat interface returns.
#pragma once

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

namespace velqa::clipboard_store {

enum class FailureKind {
    invalid_argument, // a handle or a required argument is missing or not UTF-8
    failed,           // the database, the decoder or the file system reported an error: its code tells the cause
    refused,          // the request breaks one of the store's own rules
    cancelled,        // a read's cancel was set before it ended, or an import was cancelled
    not_found,        // no item or group has the id asked for
    too_large,        // a value or a result past what the store holds
    busy,             // another import of the database runs
    interrupted,      // an import left mid-way, removed by the next opening
    newer_version,    // the file was made by a newer version of the store
    not_a_file,       // a folder stands where the database file belongs
    read_only,        // the file system refused a write of the store's own (a folder, a move)
    disk_full,        // the file system had no space for a write of the store's own
};

class StoreError : public std::runtime_error {
  public:
    explicit StoreError(const std::string& message, FailureKind kind = FailureKind::failed, int sqlite_code = 0)
        : std::runtime_error(message), kind_(kind), sqlite_code_(sqlite_code)
    {
    }
    FailureKind kind() const { return kind_; }
    // SQLite's primary result code when the database reported the failure, else 0: what tells a
    // full disk or a damaged file from any other failure.
    int sqlite_code() const { return sqlite_code_; }

  private:
    FailureKind kind_;
    int sqlite_code_;
};

// A fixed sentence for a request the store turns down.
[[noreturn]] inline void refuse(const std::string& message, FailureKind kind = FailureKind::refused)
{
    throw StoreError(message, kind);
}

// The kind of a failure the system reported by its error number: read_only, disk_full or failed.
FailureKind system_failure_kind(int error_number);

// The VQ_CLIPBOARD_* status of a failure: a StoreError by its kind, and for a failure of the
// database by SQLite's code; a system error by its number; anything else VQ_CLIPBOARD_FAILED.
std::int32_t failure_status(const std::exception& error);

} // namespace velqa::clipboard_store
