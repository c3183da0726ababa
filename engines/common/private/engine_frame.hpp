// C++ side of the engine frame, for the engines' own sources only (never in a flat header).
// Every flat function body is one call to guarded(): the work runs there, and anything that
// escapes it becomes the function's failure value, its message in the error buffer, and one
// report through the panic slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <source_location>
#include <string>
#include <string_view>

namespace velqa::engine {

// Where a call was written, taken at the call site. std::source_location where the library can
// build it; clang before 15 lacks the builtin that libstdc++'s needs, and gets a class of the
// same members built on the builtins it has.
#if __has_builtin(__builtin_source_location)
using SourcePlace = std::source_location;
#else
class SourcePlace {
  public:
    static constexpr SourcePlace current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                                         unsigned column = __builtin_COLUMN()) noexcept
    {
        SourcePlace place;
        place.file_ = file;
        place.line_ = line;
        place.column_ = column;
        return place;
    }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr unsigned line() const noexcept { return line_; }
    constexpr unsigned column() const noexcept { return column_; }

  private:
    const char* file_ = "";
    unsigned line_ = 0;
    unsigned column_ = 0;
};
#endif

// Copies msg into buf as NUL-terminated UTF-8, cut so that no multi-byte character is split.
// Null buf or len 0 writes nothing.
void write_error(char* buf, std::size_t len, std::string_view msg);

// A new text for engine_string_free, with every NUL byte removed.
char* to_c_string(std::string_view text);
// A new text for engine_string_free, or null when text holds a NUL byte.
char* to_c_string_or_null(std::string_view text);
// A new buffer for engine_buffer_free holding a copy of bytes (null for an empty copy).
std::uint8_t* to_buffer(const void* bytes, std::size_t size);

// The message of a fault: what() of a standard exception, else the fixed placeholder.
std::string fault_message(std::exception_ptr fault);
inline constexpr std::string_view kFaultWithoutMessage = "engine fault without a message";

// Sends "thread '<name>' panicked at <file>:<line>:<column>:\n<message>" to the slot
// (or to standard error when the slot is empty).
void report_fault(std::string_view message, const SourcePlace& where);

// Marks the calling thread as containing a fault; a second fault while marked ends the process.
class ContainmentScope {
  public:
    ContainmentScope();
    ~ContainmentScope();
    ContainmentScope(const ContainmentScope&) = delete;
    ContainmentScope& operator=(const ContainmentScope&) = delete;
};

// Reports and describes the fault that is being handled; call only inside a catch block.
std::string contain_current_fault(const SourcePlace& where);

// Runs work(); on a fault reports it, writes its message to the error buffer and returns failure.
template <class Result, class Work>
Result guarded(Result failure, char* err, std::size_t err_len, Work&& work,
               const SourcePlace where = SourcePlace::current()) noexcept
{
    try {
        return work();
    } catch (...) {
        const std::string message = contain_current_fault(where);
        write_error(err, err_len, message);
        return failure;
    }
}

// The same for functions without an error buffer.
template <class Result, class Work>
Result guarded(Result failure, Work&& work, const SourcePlace where = SourcePlace::current()) noexcept
{
    return guarded(failure, nullptr, 0, static_cast<Work&&>(work), where);
}

// Body runner of an engine's own worker thread: a fault is reported and the thread ends normally.
template <class Work> void run_thread_body(Work&& work, const SourcePlace where = SourcePlace::current()) noexcept
{
    try {
        work();
    } catch (...) {
        contain_current_fault(where);
    }
}

// Names the calling thread (cut to the 15 bytes the kernel keeps).
void set_thread_name(std::string_view name);

} // namespace velqa::engine
