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
    if (!sink.callback(event, payload.c_str(), sink.user_data))
        fail("callback", "Recording callback failed");
}

void write_diagnostic(std::string_view name, std::string_view text)
{
    std::string line;
    line.reserve(name.size() + text.size() + 3);
    line.append(name).append(": ").append(text).append("\n");
    platform::base::write_standard_error(line);
}

OwnedOutput::OwnedOutput(std::string path) : path_(std::move(path))
{
    // "x": created exclusively, so a file that appeared meanwhile is never overwritten.
    stream_ = std::fopen(path_.c_str(), "wbx");
    if (stream_ != nullptr)
        return;
    const int error = errno;
    std::error_code ignored;
    const bool exists = std::filesystem::symlink_status(path_, ignored).type() != std::filesystem::file_type::not_found;
    fail(exists ? "output_exists" : "output", "Cannot create a new output: " + std::string(std::strerror(error)));
}

OwnedOutput::~OwnedOutput()
{
    close_stream();
    if (kept_)
        return;
    std::error_code error;
    if (!std::filesystem::remove(path_, error) && error)
        write_diagnostic("output_cleanup", "Delete owned output: " + error.message());
}

void OwnedOutput::keep()
{
    close_stream();
    kept_ = true;
}

void OwnedOutput::close_stream()
{
    if (stream_ != nullptr)
        std::fclose(stream_);
    stream_ = nullptr;
}

} // namespace velqa::video_recorder
