#pragma once
// The process's standard input and output as the byte pipes of a helper process that a parent
// drives line by line: a read that never blocks (the writes are process_environment.h's).
// Errors carry the system's error number.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velqa::platform::base {

enum class StandardStream { input, output };

// Thrown with the system's error number; the text names the failing call.
class StreamError : public std::runtime_error {
  public:
    StreamError(const std::string& text, int number) : std::runtime_error(text), number(number) {}
    int number;
};

// A write to a pipe whose reader is gone fails instead of ending the process.
void ignore_broken_pipes();

// Throws StreamError ("The standard handle is unavailable: " and the number) when the stream is
// closed.
void check_standard_stream(StandardStream stream);

enum class InputRead { nothing, bytes, end };

// What the input pipe holds right now, at most limit bytes; never waits. Throws StreamError
// "Input poll failed: " or "Input read failed: " with the number.
InputRead read_waiting_input(std::size_t limit, std::string& bytes);

} // namespace velqa::platform::base
