/* The MP4 recording engine: one recording of a screen rectangle into an MP4 file with one H.264
 * stream and, on request, one AAC stream of what the computer plays. A handle holds the options
 * of exactly one run; video_recorder_run blocks its caller for the whole recording and reports
 * named events with a compact JSON payload through the callback, on the calling thread only.
 * Pause, resume, stop and cancel may be called from any other thread while the run lasts.
 * The run's outcome is a boolean; on failure a code word and a message are copied into the
 * caller's buffers as NUL-terminated UTF-8 cut on a whole character. Diagnostic lines ("name:
 * text") go to standard error. Nothing is thrown across this interface. */
#ifndef VELQA_VIDEO_RECORDER_H
#define VELQA_VIDEO_RECORDER_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VqRecorder VqRecorder;
typedef struct VqAudioListener VqAudioListener;

/* Returns true when the caller accepted the event; false ends the run with code "callback". */
typedef bool (*VqRecorderEventCallback)(const char* event, const char* payload, void* user_data);

/* Loads the media libraries recordings run on, once per process (later calls answer the first
 * one's outcome); a run loads them itself when nobody did. False with the message of the
 * "helper_missing" failure in message. */
bool video_recorder_load_libraries(char* message, size_t message_len);
/* Whether a hardware H.264 encoder can record on this machine: the media libraries have one and
 * its device opens. False with the reason in message; loads the libraries like the call above. */
bool video_recorder_hardware_available(char* message, size_t message_len);
/* Never null; nothing is validated until the run. A null path counts as empty. */
VqRecorder* video_recorder_new(const char* output_path, int32_t x, int32_t y, uint32_t width, uint32_t height,
                               uint32_t fps, uint32_t bitrate, bool system_audio, bool hardware_encoder,
                               bool draw_cursor, bool use_dxgi);
/* Runs once per handle; true on success (completed or cancelled). */
bool video_recorder_run(VqRecorder* recorder, VqRecorderEventCallback callback, void* user_data, char* code,
                        size_t code_len, char* message, size_t message_len);
/* Null handles are ignored by these five. */
void video_recorder_pause(VqRecorder* recorder);
void video_recorder_resume(VqRecorder* recorder);
void video_recorder_stop(VqRecorder* recorder);
void video_recorder_cancel(VqRecorder* recorder);
void video_recorder_free(VqRecorder* recorder);

/* Listens to the default output until freed, so that a recording started meanwhile hears it from
 * its first frame: an output nobody listens to renders its sound up to two seconds ahead, and a
 * recorder opening its monitor then hears nothing until that block has played out. Null with the
 * reason in message (missing libraries, no sound server). Loads the libraries like the calls
 * above; a null listener is ignored by the free. */
VqAudioListener* video_recorder_listen_to_output(char* message, size_t message_len);
void video_recorder_listener_free(VqAudioListener* listener);

/* A run writes its file under a hidden partial name beside output_path and gives it that name
 * only once finalized. A worker process that was killed leaves the partial file behind, which
 * does not play: this deletes it. True when there was one; a null path counts as empty. */
bool video_recorder_remove_partial(const char* output_path);

/* The frame conversion the recorder uses, for callers that compare against it: BGRA rows
 * (stride bytes apart) of an even width x height into NV12 (the Y plane of width x height
 * followed by interleaved U, V at half resolution), limited-range BT.601. nv12_len must be at
 * least width * height * 3 / 2. ENGINE-style status: 0 on success, 1 on a bad argument. */
int32_t video_recorder_bgra_to_nv12(const uint8_t* bgra, uint64_t bgra_len, uint32_t stride, uint32_t width,
                                    uint32_t height, uint8_t* nv12, uint64_t nv12_len);

#ifdef __cplusplus
}
#endif

#endif
