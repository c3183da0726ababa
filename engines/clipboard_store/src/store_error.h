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
    explicit StoreError(const std::string& message, FailureKind kind = FailureKind::failed)
        : std::runtime_error(message), kind_(kind)
    {
    }
    FailureKind kind() const { return kind_; }

  private:
    FailureKind kind_;
};

// A fixed sentence for a request the store turns down.
[[noreturn]] inline void refuse(const std::string& message)
{
    throw StoreError(message, FailureKind::refused);
}

} // namespace velqa::clipboard_store
