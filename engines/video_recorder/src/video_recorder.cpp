/*
 * Offers the recorder to C callers and turns C++ failures into return values and text in the
 * caller's buffers. A recorder is created with its options, run once, steered through its flags
 * during the run and then freed. The run blocks its calling thread until the recording ends, so
 * pause, resume, stop and cancel come from other threads or from the event callback; they only set
 * atomics that the loop reads on its next pass.
 */
#include "video_recorder.h"

#include "engine_frame.hpp"
#include "engine_utf8.hpp"
#include "frame_conversion.h"
#include "media_libraries.h"
#include "monitor_stream.h"
#include "mp4_writer.h"
#include "recording_records.h"
#include "recording_run.h"

#include <filesystem>
#include <mutex>
#include <optional>

// The mutex guards only the options, which are present until the first run takes them. The flags
// are atomics and are used without the lock, so a stop never waits for a run.
struct VqRecorder {
    std::mutex mutex;
    std::optional<velqa::video_recorder::RecordingOptions> options;
    velqa::video_recorder::RequestFlags flags;
};

struct VqAudioListener {
    velqa::video_recorder::MonitorListener listener;
};

namespace {

using velqa::video_recorder::Failure;

// Returns false in every case, so a failing call can fill both buffers and return in one
// statement.
bool report(const Failure& failure, char* code, std::size_t code_len, char* message, std::size_t message_len)
{
    velqa::engine::write_error(code, code_len, failure.code);
    velqa::engine::write_error(message, message_len, failure.message);
    return false;
}

} // namespace

extern "C" {

bool video_recorder_load_libraries(char* message, size_t message_len)
{
    return velqa::engine::guarded(false, message, message_len, [&] {
        try {
            velqa::video_recorder::media();
            // RecordingFailure does not derive from std::exception, so it is caught here, where
            // its message can still be read.
            return true;
        } catch (const velqa::video_recorder::RecordingFailure& failed) {
            velqa::engine::write_error(message, message_len, failed.failure.message);
            return false;
        }
    });
}

// Returns null with a message on failure. A listener that was returned belongs to the caller, who
// releases it with video_recorder_listener_free.
VqAudioListener* video_recorder_listen_to_output(char* message, size_t message_len)
{
    return velqa::engine::guarded<VqAudioListener*>(nullptr, message, message_len, [&]() -> VqAudioListener* {
        try {
            return new VqAudioListener{};
        } catch (const velqa::video_recorder::RecordingFailure& failed) {
            velqa::engine::write_error(message, message_len, failed.failure.message);
            return nullptr;
        }
    });
}

void video_recorder_listener_free(VqAudioListener* listener)
{
    delete listener;
}

bool video_recorder_hardware_available(char* message, size_t message_len)
{
    return velqa::engine::guarded(false, message, message_len, [&] {
        try {
            // An empty result means the encoder can be used. A reported problem and a thrown
            // failure look alike to the caller: false with a message.
            const std::optional<std::string> problem = velqa::video_recorder::hardware_encoder_problem();
            if (problem)
                velqa::engine::write_error(message, message_len, *problem);
            return !problem;
        } catch (const velqa::video_recorder::RecordingFailure& failed) {
            velqa::engine::write_error(message, message_len, failed.failure.message);
            return false;
        }
    });
}

VqRecorder* video_recorder_new(const char* output_path, int32_t x, int32_t y, uint32_t width, uint32_t height,
                               uint32_t fps, uint32_t bitrate, bool system_audio, bool hardware_encoder,
                               bool draw_cursor, bool use_dxgi)
{
    auto* recorder = new VqRecorder;
    velqa::video_recorder::RecordingOptions options;
    // A null path or one that is not UTF-8 leaves output_path empty. The other values are stored
    // unchecked too; the run validates them, so bad arguments show up there and not here.
    if (output_path != nullptr && velqa::engine::is_valid_utf8(output_path))
        options.output_path = output_path;
    options.x = x;
    options.y = y;
    options.width = width;
    options.height = height;
    options.fps = fps;
    options.bitrate = bitrate;
    options.system_audio = system_audio;
    options.hardware_encoder = hardware_encoder;
    options.draw_cursor = draw_cursor;
    options.use_dxgi = use_dxgi;
    recorder->options = std::move(options);
    return recorder;
}

bool video_recorder_run(VqRecorder* recorder, VqRecorderEventCallback callback, void* user_data, char* code,
                        size_t code_len, char* message, size_t message_len)
{
    if (recorder == nullptr)
        return report({"state", "Recorder state is unavailable"}, code, code_len, message, message_len);
    // Checked before the options are taken, so a call without a callback does not use up the
    // recorder's only run.
    if (callback == nullptr)
        return report({"arguments", "callback must be callable"}, code, code_len, message, message_len);
    std::optional<velqa::video_recorder::RecordingOptions> options;
    {
        const std::lock_guard lock(recorder->mutex);
        // Swapping with an empty optional takes the options in one step under the lock: of two
        // simultaneous calls, one gets them and the other reports "state". The lock is released
        // before the recording starts.
        options.swap(recorder->options);
    }
    if (!options)
        return report({"state", "Recorder.run can only be called once"}, code, code_len, message, message_len);
    const velqa::video_recorder::EventSink sink{callback, user_data};
    std::optional<Failure> failure;
    const bool contained = velqa::engine::guarded(false, message, message_len, [&] {
        try {
            velqa::video_recorder::run_recording(*options, recorder->flags, sink);
        } catch (const velqa::video_recorder::RecordingFailure& failed) {
            // Stored and reported after the guard, so a recording failure keeps its own code,
            // while an exception of another type is reported as "backend".
            failure = failed.failure;
        }
        return true;
    });
    if (!contained) {
        velqa::engine::write_error(code, code_len, "backend");
        return false;
    }
    // A recording that ended as "cancelled" also returns true; the caller tells it from a
    // completed one by the event.
    return failure ? report(*failure, code, code_len, message, message_len) : true;
}

// The flag may be set before the run starts; the loop then begins paused and takes no frame until
// resume.
void video_recorder_pause(VqRecorder* recorder)
{
    if (recorder != nullptr)
        recorder->flags.pause.store(true);
}

void video_recorder_resume(VqRecorder* recorder)
{
    if (recorder != nullptr)
        recorder->flags.pause.store(false);
}

void video_recorder_stop(VqRecorder* recorder)
{
    // Stop keeps what was recorded: with at least one frame the file is finalized and given its
    // name. If it is set before the run, a run with valid options reports "cancelled" with zero
    // counters.
    if (recorder != nullptr)
        recorder->flags.stop.store(true);
}

void video_recorder_cancel(VqRecorder* recorder)
{
    if (recorder == nullptr)
        return;
    // Cancel is set before stop. In the other order the loop could see stop, find cancel still
    // unset and keep the file.
    recorder->flags.cancel.store(true);
    recorder->flags.stop.store(true);
}

// The run reads the flags inside this object, so free it only after video_recorder_run has
// returned. Null is accepted.
void video_recorder_free(VqRecorder* recorder)
{
    delete recorder;
}

// Returns true only if a file was deleted: for "/v/a.mp4" that is "/v/.a.mp4.part". A running
// recording writes under that same name, so call this only when none is active for the path.
bool video_recorder_remove_partial(const char* output_path)
{
    if (output_path == nullptr || *output_path == '\0')
        return false;
    return velqa::engine::guarded(false, [&] {
        std::error_code ignored;
        return std::filesystem::remove(velqa::video_recorder::partial_path_for(output_path), ignored);
    });
}

// Returns 0 on success and 1 for a null buffer or a conversion that threw.
int32_t video_recorder_bgra_to_nv12(const uint8_t* bgra, uint64_t bgra_len, uint32_t stride, uint32_t width,
                                    uint32_t height, uint8_t* nv12, uint64_t nv12_len)
{
    if (bgra == nullptr || nv12 == nullptr)
        return 1;
    return velqa::engine::guarded(int32_t{1}, [&] {
        velqa::video_recorder::bgra_to_nv12({bgra, static_cast<std::size_t>(bgra_len)}, stride, width, height,
                                            {nv12, static_cast<std::size_t>(nv12_len)});
        return int32_t{0};
    });
}

} // extern "C"
