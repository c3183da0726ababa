#include "recording_run.h"

#include "capture_source.h"
#include "loopback_capture.h"
#include "media_libraries.h"
#include "mp4_writer.h"
#include "output_path.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace velqa::video_recorder {
namespace {

constexpr std::uint64_t kLargestPixelCount = 7680ull * 4320ull;

bool even_within(std::uint32_t value)
{
    return value >= 2 && value <= 8192 && value % 2 == 0;
}

std::string cancelled_with_zeros()
{
    return R"({"frames":0,"elapsed_ms":0,"dropped":0})";
}

std::unique_ptr<Mp4Writer> create_writer(OwnedOutput& output, const RecordingOptions& options, RequestFlags& flags,
                                         const EventSink& sink)
{
    if (options.hardware_encoder) {
        try {
            return std::make_unique<Mp4Writer>(output.stream(), options, true);
        } catch (const RecordingFailure& failure) {
            write_diagnostic("software_fallback", failure.failure.message);
        }
        if (flags.stop.load()) {
            emit_event(sink, "cancelled", cancelled_with_zeros());
            return nullptr;
        }
        // The hardware attempt may have written a partial header: start the file again.
        std::rewind(output.stream());
    }
    return std::make_unique<Mp4Writer>(output.stream(), options, false);
}

// After a failed loop: the file is finalized with what it has, and given its name when that
// worked and it holds frames. A file that could not be finalized does not play: it is dropped.
void keep_partial_output(Mp4Writer& writer, OwnedOutput& output, const RecordingCounters& counters,
                         const RequestFlags& flags)
{
    std::string outcome = "Ok(())";
    bool finalized = true;
    try {
        writer.finalize(to_hundred_ns(counters.active_seconds(Clock::now())));
    } catch (const RecordingFailure& failure) {
        outcome = "Err(" + failure_debug_text(failure.failure) + ")";
        finalized = false;
    }
    write_diagnostic("failure_finalize", outcome);
    if (!finalized || counters.frames == 0 || flags.cancel.load())
        return;
    try {
        output.keep();
        write_diagnostic("partial_output", output.path());
    } catch (const RecordingFailure& failure) {
        write_diagnostic("partial_output_lost", failure_debug_text(failure.failure));
    }
}

} // namespace

void validate_options(const RecordingOptions& options)
{
    if (!even_within(options.width) || !even_within(options.height) ||
        std::uint64_t{options.width} * options.height > kLargestPixelCount)
        fail("arguments", "Dimensions must be positive even values, up to 8K");
    if (options.fps < 1 || options.fps > 60 || options.bitrate < 500'000 || options.bitrate > 50'000'000)
        fail("arguments", "FPS must be 1..60 and bitrate 500000..50000000");
    if (!is_mp4_output_path(options.output_path))
        fail("arguments", "Output must be an absolute Unicode MP4 path");
    if (!inside_virtual_desktop(options))
        fail("arguments", "Capture rectangle is outside the virtual desktop");
}

void run_recording(const RecordingOptions& options, RequestFlags& flags, const EventSink& sink)
{
    validate_options(options);
    if (flags.stop.load()) {
        emit_event(sink, "cancelled", cancelled_with_zeros());
        return;
    }
    media(); // missing libraries fail the run before the output file exists
    OwnedOutput output(options.output_path);
    CaptureSource capture(options);
    LoopbackCapture audio(options.system_audio);
    std::unique_ptr<Mp4Writer> writer = create_writer(output, options, flags, sink);
    if (!writer)
        return;
    if (flags.stop.load()) {
        emit_event(sink, "cancelled", cancelled_with_zeros());
        return;
    }
    // The recording begins once the played sound reaches it, so that its first sample is the
    // one the output plays as the first frame is taken.
    const Clock::time_point waiting = Clock::now();
    const bool heard = audio.wait_for_sound(waiting + kLongestSoundWait, flags.stop);
    if (audio.active())
        write_diagnostic(
            "audio_first_sound",
            std::string(heard ? "waited_ms=" : "none_after_ms=") +
                std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - waiting).count()));
    if (flags.stop.load()) {
        emit_event(sink, "cancelled", cancelled_with_zeros());
        return;
    }
    RecordingCounters counters(options.fps, Clock::now());
    audio.start(counters.start);
    const RecordingParts parts{options, flags, capture, audio, *writer, output, sink};
    try {
        recording_loop(parts, counters);
    } catch (const RecordingFailure&) {
        if (!output.kept())
            keep_partial_output(*writer, output, counters, flags);
        throw;
    }
}

} // namespace velqa::video_recorder
