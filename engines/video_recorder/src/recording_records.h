// The records every step of one recording shares: its options, the failure record, the status
// events through the caller's callback, the diagnostic lines and the run's own output file.
#pragma once

#include "video_recorder.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace velqa::video_recorder {

struct RecordingOptions {
    std::string output_path; // empty when the caller passed none or text that is not UTF-8
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t fps = 0;
    std::uint32_t bitrate = 0;
    bool system_audio = false;
    bool hardware_encoder = false;
    bool draw_cursor = false;
    bool use_dxgi = false;
};

// A failed step: a short static code word and a message naming the step.
struct Failure {
    const char* code = "";
    std::string message;
};

// Thrown by the steps of a run and caught once by the run.
struct RecordingFailure {
    Failure failure;
};
[[noreturn]] void fail(const char* code, std::string message);

// "Failure { code: \"...\", message: \"...\" }".
std::string failure_debug_text(const Failure& failure);

struct EventSink {
    VqRecorderEventCallback callback = nullptr;
    void* user_data = nullptr;
};

// Throws "callback" / "Recording callback failed" when the callback refuses the event.
void emit_event(const EventSink& sink, const char* event, const std::string& payload);

// One "name: text" line on standard error; never fails.
void write_diagnostic(std::string_view name, std::string_view text);

// "disk_full" for the errors of a full disk or a file grown past its limit, else "output".
const char* write_failure_code(int error);

// The hidden sibling a recording to output_path is written under until it is finalized:
// ".<name>.part" in the same folder, so that the final name only ever holds a whole file.
std::string partial_path_for(const std::string& output_path);

// The MP4 file of one run: written under its hidden partial name (never over something at the
// final name), given the final name only once kept, and deleted at the end unless kept.
class OwnedOutput {
  public:
    // Throws "output_exists" when something is at the path, else "output".
    explicit OwnedOutput(std::string path);
    ~OwnedOutput();
    OwnedOutput(const OwnedOutput&) = delete;
    OwnedOutput& operator=(const OwnedOutput&) = delete;

    // The final name.
    const std::string& path() const { return path_; }
    const std::string& partial_path() const { return partial_; }
    // Null once the stream was released.
    std::FILE* stream() const { return stream_; }
    // Closes the stream and gives the file its final name, never over something that appeared
    // there meanwhile. Throws "output_exists" or "output"; the partial file is deleted then.
    void keep();
    bool kept() const { return kept_; }

  private:
    void close_stream();
    std::string path_;
    std::string partial_;
    std::FILE* stream_ = nullptr;
    bool kept_ = false;
};

} // namespace velqa::video_recorder
