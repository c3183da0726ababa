// The failure of a store operation: the message the caller receives and the kind whose status
// the flat interface returns.
#pragma once

#include <stdexcept>
#include <string>

namespace velqa::clipboard_store {

enum class FailureKind {
    invalid_argument, // a handle or a required argument is missing or not UTF-8
    failed,           // the database, the decoder or the file system reported an error
    refused,          // the request breaks one of the store's own rules
    cancelled,        // a read's cancel was set before it ended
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
[[noreturn]] inline void refuse(const std::string& message)
{
    throw StoreError(message, FailureKind::refused);
}

} // namespace velqa::clipboard_store
