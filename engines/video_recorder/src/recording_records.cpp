/*
 * Turns failed steps into one exception type, passes events to the caller's callback and manages
 * the output file on disk. A recording is written to a partial file created exclusively; keep
 * closes it and gives it the final name, while the destructor deletes it if that did not happen.
 * Whoever holds the object therefore needs no cleanup of its own on an early return or exception.
 */
#include "recording_records.h"

#include "engine_json.hpp"
#include "platform/base/standard_error.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace velqa::video_recorder {
namespace {

std::string debug_quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for negative values below 0x20;
        // they are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[12];
            std::snprintf(escaped, sizeof escaped, "\\u{%x}", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

bool exists_at(const std::string& path)
{
    std::error_code ignored;
    // The link itself is examined, so a dangling symbolic link counts as existing. So does a path
    // whose state cannot be read, because only a definite "not found" gives false.
    return std::filesystem::symlink_status(path, ignored).type() != std::filesystem::file_type::not_found;
}

} // namespace

void fail(const char* code, std::string message)
{
    throw RecordingFailure{Failure{code, std::move(message)}};
}

std::string failure_debug_text(const Failure& failure)
{
    return "Failure { code: " + debug_quoted(failure.code) + ", message: " + debug_quoted(failure.message) + " }";
}

void emit_event(const EventSink& sink, const char* event, const std::string& payload)
{
    // A callback that returns false ends the recording: the exception unwinds through whichever
    // step sent the event.
    if (!sink.callback(event, payload.c_str(), sink.user_data))
        fail("callback", "Recording callback failed");
}

void write_diagnostic(std::string_view name, std::string_view text)
{
    std::string line;
    line.reserve(name.size() + text.size() + 3);
    // The line is built whole and handed over in one call; the 3 reserved extra bytes are the
    // colon, the space and the newline.
    line.append(name).append(": ").append(text).append("\n");
    platform::base::write_standard_error(line);
}

std::string partial_path_for(const std::string& output_path)
{
#ifdef _WIN32
    const std::size_t separator = output_path.find_last_of("/\\");
#else
    const std::size_t separator = output_path.rfind('/');
#endif
    const std::size_t name = separator == std::string::npos ? 0 : separator + 1;
    // "/v/a.mp4" becomes "/v/.a.mp4.part", and a bare "a.mp4" becomes ".a.mp4.part". Staying in
    // the same folder lets the file be linked or renamed to its final name.
    return output_path.substr(0, name) + "." + output_path.substr(name) + ".part";
}

// partial_ is built from path_, since the argument has been moved from; path_ must stay declared
// before partial_.
OwnedOutput::OwnedOutput(std::string path) : path_(std::move(path)), partial_(partial_path_for(path_))
{
    if (exists_at(path_))
        fail("output_exists", "Cannot create a new output: " + std::string(std::strerror(EEXIST)));
    // "x": created exclusively, so nothing that appeared meanwhile is written over. A partial
    // file of the same name was left by a recording that was killed: it is no one's any more.
    stream_ = std::fopen(partial_.c_str(), "wbx");
    if (stream_ == nullptr && errno == EEXIST) {
        std::error_code ignored;
        std::filesystem::remove(partial_, ignored);
        stream_ = std::fopen(partial_.c_str(), "wbx");
    }
    if (stream_ == nullptr)
        fail("output", "Cannot create a new output: " + std::string(std::strerror(errno)));
}

OwnedOutput::~OwnedOutput()
{
    // Closed before the removal, because Windows normally refuses to delete a file that is still
    // open.
    close_stream();
    if (kept_)
        return;
    std::error_code error;
    if (!std::filesystem::remove(partial_, error) && error)
        write_diagnostic("output_cleanup", "Delete owned output: " + error.message());
}

void OwnedOutput::keep()
{
    if (kept_)
        return;
    if (stream_ != nullptr) {
        // The last buffered bytes are written here: a full disk may only show now.
        const bool closed = std::fclose(stream_) == 0;
        const int error = errno;
        // Cleared before a possible throw, since fclose releases the stream even when it fails and
        // the destructor would otherwise close it again.
        stream_ = nullptr;
        if (!closed)
            fail(write_failure_code(error), "Close output: " + std::string(std::strerror(error)));
    }
    // A link never replaces what someone put at the final name meanwhile.
    std::error_code error;
    std::filesystem::create_hard_link(partial_, path_, error);
    if (error && !exists_at(path_)) {
        // A file system without links: the name was free a moment ago.
        error.clear();
        std::filesystem::rename(partial_, path_, error);
        if (!error) {
            kept_ = true;
            return;
        }
    }
    if (error)
        fail(exists_at(path_) ? "output_exists" : "output", "Name the output: " + error.message());
    // After linking, both names refer to the same file, so this takes away only the hidden one.
    // The result is not checked because the recording already has its final name.
    std::filesystem::remove(partial_, error);
    kept_ = true;
}

void OwnedOutput::close_stream()
{
    if (stream_ != nullptr)
        std::fclose(stream_);
    stream_ = nullptr;
}

const char* write_failure_code(int error)
{
    return error == ENOSPC || error == EFBIG ? "disk_full" : "output";
}

} // namespace velqa::video_recorder
