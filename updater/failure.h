#pragma once
// How every step of the updater fails: a code word the application maps to its own text, and a
// Chinese message that may quote a path or the system's error text.

#include "platform/base/plain_files.h"

#include <optional>
#include <string>
#include <utility>

namespace velqa::updater {

struct Failure {
    std::string code;
    std::string message;
};

// Success is no failure.
using Status = std::optional<Failure>;

template <typename T> class Result {
  public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_.has_value(); }
    const Failure& failure() const { return *failure_; }
    T& value() { return *value_; }
    const T& value() const { return *value_; }

  private:
    std::optional<T> value_;
    std::optional<Failure> failure_;
};

// A file-system failure: "file_in_use" for sharing and lock violations, "permission" for a
// denied access, "io" for the rest, with the system's text.
Failure file_failure(const platform::base::FileError& error);

// The failure the updater reports for anything that breaks the release's signature.
Failure signature_failure();

} // namespace velqa::updater
