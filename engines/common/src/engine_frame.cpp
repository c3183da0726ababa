/*
 * Turns a caught exception into a report and a message, and makes the copies of text and bytes
 * that cross the C interface. contain_current_fault reads the exception being handled, reports it
 * to the installed callback or else to standard error, and returns its message. The callback slot
 * is shared by all threads under a mutex, while the depth that detects a second fault is kept per
 * thread. Strings and buffers handed out come from malloc, so they go back through
 * engine_string_free and engine_buffer_free.
 */
#include "engine_frame.hpp"
#include "engine_common.h"

#include "platform/base/standard_error.h"
#include "platform/base/thread_name.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace velqa::engine {

namespace {

struct PanicSlot {
    std::mutex mutex;
    EnginePanicCallback callback = nullptr;
};

PanicSlot& panic_slot()
{
    static PanicSlot slot;
    return slot;
}

thread_local int containment_depth = 0;

std::string current_thread_name()
{
    std::string name = platform::base::current_thread_name();
    return name.empty() ? "<unnamed>" : name;
}

void default_report(const std::string& report)
{
    // The earlier hook's job: standard error, written in one call so that lines do not interleave.
    platform::base::write_standard_error(report + "\n");
}

} // namespace

void write_error(char* buf, std::size_t len, std::string_view msg)
{
    if (buf == nullptr || len == 0)
        return;
    std::size_t n = std::min(msg.size(), len - 1);
    // A cut must not split a character: for the four bytes of "abé" and len 4, n starts at 3,
    // msg[3] is a continuation byte, so n drops to 2 and "ab" is written.
    while (n > 0 && n < msg.size() && (static_cast<unsigned char>(msg[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buf, msg.data(), n);
    buf[n] = '\0';
}

char* to_c_string(std::string_view text)
{
    auto* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out == nullptr)
        return nullptr;
    std::size_t n = 0;
    // NUL bytes are dropped because a C reader would stop at the first one: a, NUL, b becomes
    // "ab".
    for (const char c : text) {
        if (c != '\0')
            out[n++] = c;
    }
    out[n] = '\0';
    return out;
}

// Null means either a NUL inside the text or a failed allocation.
char* to_c_string_or_null(std::string_view text)
{
    if (text.find('\0') != std::string_view::npos)
        return nullptr;
    return to_c_string(text);
}

std::uint8_t* to_buffer(const void* bytes, std::size_t size)
{
    if (size == 0)
        return nullptr;
    auto* out = static_cast<std::uint8_t*>(std::malloc(size));
    if (out != nullptr)
        std::memcpy(out, bytes, size);
    return out;
}

std::string fault_message(std::exception_ptr fault)
{
    try {
        std::rethrow_exception(fault);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return std::string(kFaultWithoutMessage);
    }
}

void report_fault(std::string_view message, const SourcePlace& where)
{
    std::string report = "thread '" + current_thread_name() + "' panicked at " + where.file_name() + ":" +
                         std::to_string(where.line()) + ":" + std::to_string(where.column()) + ":\n";
    report.append(message);
    // The callback gets a C string, so a NUL from the message would hide the rest of the report.
    for (char& c : report) {
        if (c == '\0')
            c = ' ';
    }

    // The pointer is copied under the lock and called after its release, so a callback that calls
    // engine_set_panic_callback does not deadlock.
    EnginePanicCallback callback = nullptr;
    {
        PanicSlot& slot = panic_slot();
        std::lock_guard lock(slot.mutex);
        callback = slot.callback;
    }
    if (callback == nullptr) {
        default_report(report);
        return;
    }
    callback(report.c_str());
}

ContainmentScope::ContainmentScope()
{
    if (++containment_depth > 1) {
        // A fault while another is being contained: nothing sound is left to return to.
        default_report("engine: second fault while containing a fault; aborting");
        std::abort();
    }
}

ContainmentScope::~ContainmentScope()
{
    --containment_depth;
}

// Must run inside a catch handler, since it reads the exception being handled.
std::string contain_current_fault(const SourcePlace& where)
{
    ContainmentScope scope;
    std::string message = fault_message(std::current_exception());
    try {
        report_fault(message, where);
    } catch (...) {
        // An exception of the callback that unwinds into an engine ends the process, like a second fault.
        std::abort();
    }
    return message;
}

void set_thread_name(std::string_view name)
{
    platform::base::set_current_thread_name(name);
}

} // namespace velqa::engine

extern "C" {

void engine_set_panic_callback(EnginePanicCallback callback)
{
    auto& slot = velqa::engine::panic_slot();
    std::lock_guard lock(slot.mutex);
    slot.callback = callback;
}

void engine_string_free(char* text)
{
    std::free(text);
}

void engine_buffer_free(uint8_t* data, uint64_t length)
{
    // Matches to_buffer, which allocates nothing for size 0; pass the length that came with the
    // buffer.
    if (data == nullptr || length == 0)
        return;
    std::free(data);
}

} // extern "C"
