/*
 * Runs one recording from the stream checks to the exit code. The engine records inside
 * video_recorder_run while a CommandReader, built on the same recorder, watches for commands; the
 * engine's events come back through on_recording_event, which writes them out as lines. Callback
 * and reader are tied together by an EventSink, so that an error on the command channel can hold
 * back a success event. Failures while setting up or recording are thrown to one handler in
 * run_recording, which picks the code word for the error event and returns 1.
 */
#include "video/video_recorder_worker.h"

#include "capture/engine_screen_source.h"
#include "platform/base/process_environment.h"
#include "platform/base/standard_streams.h"
#include "video/command_reader.h"
#include "video/recording_screen_source.h"
#include "video/worker_arguments.h"
#include "video/worker_protocol.h"
#include "video_recorder.h"

#include <array>
#include <memory>
#include <optional>

namespace velqa::video {
namespace {

// Handed to the engine as user_data. It only borrows the reader and lives on run_recording's
// stack, so it is valid just for the length of the video_recorder_run call.
struct EventSink {
    CommandReader* reader = nullptr;
};

void write_event(std::string_view event, std::string_view data)
{
    if (!platform::base::write_standard_output(event_line(event, data)))
        throw std::runtime_error("Recording status pipe is closed");
}

void write_error_event(const std::string& code, const std::string& message)
{
    try {
        write_event("error", error_event_data(code, message));
    } catch (const std::exception&) {
        // Nobody is left to tell.
    }
}

// No write failure leaves this function as an exception: the engine sees false instead. An event
// held back returns true, so that it does not look like a failed write.
bool on_recording_event(const char* event, const char* data, void* user_data)
{
    const auto* sink = static_cast<const EventSink*>(user_data);
    const std::string_view name(event);
    // After a broken command channel a success would hide the fault: the error event stands
    // in for it.
    if (sink->reader->error() && (name == "complete" || name == "cancelled"))
        return true;
    try {
        write_event(name, data);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

struct RecorderDeleter {
    void operator()(VqRecorder* recorder) const { video_recorder_free(recorder); }
};

// The recorder is declared before the reader, so the reader, which was given the raw recorder
// pointer, is destroyed first. Both stand outside the try block because the handler still needs
// the reader.
int run_recording(const std::vector<std::string>& args)
{
    std::unique_ptr<VqRecorder, RecorderDeleter> recorder;
    std::unique_ptr<CommandReader> reader;
    try {
        // The codec libraries first: without them no option matters.
        std::array<char, 1024> missing{};
        if (!video_recorder_load_libraries(missing.data(), missing.size()))
            throw WorkerError("helper_missing", missing.data());
        const WorkerOptions options = parse_worker_arguments(args);
        const RecorderNumbers numbers = recorder_numbers(options);
        install_engine_screen_source();
        install_recording_screen_source(options.cursor == "on");
        recorder.reset(video_recorder_new(options.output.c_str(), numbers.left, numbers.top, numbers.width,
                                          numbers.height, numbers.fps, numbers.bitrate, options.audio == "system",
                                          options.encoder == "auto", options.cursor == "on",
                                          options.capture == "dxgi"));
        reader = std::make_unique<CommandReader>(recorder.get());
        EventSink sink{reader.get()};
        std::array<char, 64> code{};
        std::array<char, 1024> message{};
        const bool ran = video_recorder_run(recorder.get(), &on_recording_event, &sink, code.data(), code.size(),
                                            message.data(), message.size());
        // When the run failed, the throw below leads to a handler that stops the reader again, so
        // stop() has to bear a second call.
        reader->stop();
        if (!ran)
            throw WorkerError(code.data(), message.data());
        // The engine may report success although the command channel broke; its closing event was
        // then withheld, and this error event takes its place.
        if (const std::optional<std::string> failure = reader->error()) {
            write_error_event("protocol", *failure);
            return 1;
        }
        return 0;
    } catch (const std::exception& failure) {
        // A command channel error outranks the rest: the code becomes "protocol" even if the
        // engine failed with its own code, while the text stays that of the caught exception.
        std::string code = "backend";
        if (reader) {
            reader->stop();
            if (reader->error())
                code = "protocol";
        }
        // Otherwise a WorkerError brings its own code, and the two exception types of the option
        // parser mean "arguments": "--fps=abc" ends here as invalid_argument. Anything else stays
        // "backend".
        if (code != "protocol") {
            if (const auto* own = dynamic_cast<const WorkerError*>(&failure))
                code = own->code;
            else if (dynamic_cast<const std::invalid_argument*>(&failure) != nullptr ||
                     dynamic_cast<const std::overflow_error*>(&failure) != nullptr)
                code = "arguments";
        }
        write_error_event(code, failure.what());
        return 1;
    }
}

} // namespace

// Output is checked before input because a bad input can still be reported as an event on output,
// whereas a bad output leaves only the exit code.
int run_worker(const std::vector<std::string>& args)
{
    platform::base::ignore_broken_pipes();
    try {
        platform::base::check_standard_stream(platform::base::StandardStream::output);
    } catch (const std::exception&) {
        return 1;
    }
    try {
        platform::base::check_standard_stream(platform::base::StandardStream::input);
    } catch (const std::exception& failure) {
        write_error_event("process_io", failure.what());
        return 1;
    }
    return run_recording(args);
}

} // namespace velqa::video
