/* The GIF recording engine: a frame store of JPEG-compressed frames with their timestamps, a
 * capture session that grabs a screen region into it at a fixed rate on a thread of its own, a
 * playback decoder that decodes stored frames ahead of the display, and the GIF export.
 * Conventions of every engine function: null handles are accepted (each function says what it
 * answers for one), fallible calls return an engine status (engine_status.h) with the message in
 * the caller's NUL-terminated UTF-8 error buffer, nothing is thrown across this interface.
 * Returned pixel buffers are released with engine_buffer_free. */
#ifndef VELQA_GIFRECORDER_H
#define VELQA_GIFRECORDER_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "engine_common.h"
#include "engine_status.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VqGifFrameStore VqGifFrameStore;
typedef struct VqGifDecoder VqGifDecoder;
typedef struct VqGifSession VqGifSession;

/* Recording states mirrored into the store by the application; the engine itself never reads them. */
enum { GIFRECORDER_IDLE = 0, GIFRECORDER_RECORDING = 1, GIFRECORDER_PAUSED = 2, GIFRECORDER_STOPPED = 3 };

/* Answers of gifrecorder_session_backend. */
enum {
    GIFRECORDER_BACKEND_NONE = 0,
    GIFRECORDER_BACKEND_SESSION = 1,
    GIFRECORDER_BACKEND_DIRECT = 2,
    GIFRECORDER_BACKEND_SOURCE = 3
};

/* Answers of gifrecorder_decoder_poll. */
enum { GIFRECORDER_POLL_STOPPED = -1, GIFRECORDER_POLL_EMPTY = 0, GIFRECORDER_POLL_FRAME = 1 };

/* One premultiplied RGBA image (width x height x 4 bytes); null data or a zero size draws nothing. */
typedef struct VqGifOverlayImage {
    const uint8_t* data;
    uint64_t data_len;
    int32_t width;
    int32_t height;
} VqGifOverlayImage;

/* The nine overlay images, by position: 0 the cursor; 1-3 the left-click mark of click phase 1-3;
 * 4-6 the right-click mark of phase 1-3; 7 the wheel mark for a positive wheel value, 8 for a
 * negative one. */
enum { GIFRECORDER_OVERLAY_COUNT = 9 };

/* One 16-byte record per stored frame (indexed by store index): where the cursor image's top-left
 * corner goes in output pixels, and the marks to draw with it. present: 1 = a point. */
typedef struct VqGifCursorPoint {
    uint8_t present;
    uint8_t reserved[3];
    int32_t x;
    int32_t y;
    uint8_t buttons;
    int8_t wheel;
    uint8_t click_phase;  /* 0 no mark, 1..3 the phase */
    uint8_t click_button; /* 1 left-click marks, anything else right-click marks */
} VqGifCursorPoint;

/* Called after every written frame; return false to cancel the export. */
typedef bool (*VqGifExportProgressFn)(uint64_t written, uint64_t total, void* user_data);

/* ---- frame store ---- */

/* A new empty store (never null). Limits of 0 mean none. */
VqGifFrameStore* gifrecorder_frame_store_new(int32_t width, int32_t height, int32_t fps, int32_t quality,
                                             uint64_t max_frames, uint64_t max_bytes);
/* Drops this handle's reference; sessions and decoders keep theirs. */
void gifrecorder_frame_store_free(VqGifFrameStore* store);
/* Removes every frame, resets the byte total and the export-cancel flag, state back to idle. */
void gifrecorder_frame_store_clear(VqGifFrameStore* store);
uint64_t gifrecorder_frame_store_count(const VqGifFrameStore* store);
/* Copies the first min(capacity, count) timestamps (ms) when out is not null; returns the count. */
uint64_t gifrecorder_frame_store_timestamps(const VqGifFrameStore* store, uint32_t* out, uint64_t capacity);
uint32_t gifrecorder_frame_store_last_timestamp(const VqGifFrameStore* store);
int32_t gifrecorder_frame_store_width(const VqGifFrameStore* store);
int32_t gifrecorder_frame_store_height(const VqGifFrameStore* store);
/* False for a state above 3 (the state is then unchanged) and for a null store. */
bool gifrecorder_frame_store_set_state(VqGifFrameStore* store, uint8_t state);
/* One frame as packed RGB at width x height (the stored size when either is 0). A null store
 * fails without a message. */
int32_t gifrecorder_frame_store_read_frame(VqGifFrameStore* store, uint64_t index, int32_t width, int32_t height,
                                           uint8_t** out, uint64_t* out_len, char* err, size_t err_len);

/* Writes frames first..last (last 0 = the newest) as an animated GIF89a at width x height (0 = the
 * store's). overlays (GIFRECORDER_OVERLAY_COUNT records) and track are used only together.
 * speed <= 0 or NaN counts as 1. The file may be left partly written on failure. */
int32_t gifrecorder_export_gif(VqGifFrameStore* store, const char* path, uint32_t width, uint32_t height,
                               uint16_t loop_count, uint64_t first, uint64_t last, VqGifExportProgressFn progress,
                               void* user_data, const VqGifOverlayImage* overlays, const VqGifCursorPoint* track,
                               uint64_t track_len, float speed, char* err, size_t err_len);

/* ---- playback decoder ---- */

/* Decodes frames first.. (the count at start, first clamped to it) at width x height on a thread
 * of its own into a queue of capacity frames (0 counts as 1). Null for a null store. */
VqGifDecoder* gifrecorder_decoder_start(VqGifFrameStore* store, uint32_t width, uint32_t height, uint64_t capacity,
                                        uint64_t first);
/* Never blocks: GIFRECORDER_POLL_FRAME with an RGB buffer (and its timestamp when asked),
 * GIFRECORDER_POLL_EMPTY when nothing is ready, GIFRECORDER_POLL_STOPPED for a stopped or null decoder. */
int32_t gifrecorder_decoder_poll(VqGifDecoder* decoder, uint8_t** out, uint64_t* out_len, int32_t* timestamp);
/* True when stopped, or when every frame of the range was delivered or dropped and none is queued. */
bool gifrecorder_decoder_finished(const VqGifDecoder* decoder);
void gifrecorder_decoder_stop(VqGifDecoder* decoder);
void gifrecorder_decoder_free(VqGifDecoder* decoder);

/* ---- recording session ---- */

/* A session whose capture thread already runs (preparing the capture engine's session when
 * prefer_session is 1); null when the thread cannot be made. */
VqGifSession* gifrecorder_session_new(uint8_t prefer_session);
/* Grabs the session's rectangle into bgra (width x height x 4 bytes, BGRA with alpha 255) on the
 * capture thread; false when this frame could not be grabbed (it is then left out). */
typedef bool (*VqGifGrabFn)(uint8_t* bgra, uint64_t bgra_len, void* user_data);
/* Before start: every frame comes from grab instead of the capture engine's session or the direct
 * grab (a grab that leaves the recorder's own windows out). user_data must stay valid until the
 * session is stopped. False for a null session or grab, and once started. */
bool gifrecorder_session_set_grab_source(VqGifSession* session, VqGifGrabFn grab, void* user_data);
/* Starts recording the rectangle into store, once. */
int32_t gifrecorder_session_start(VqGifSession* session, VqGifFrameStore* store, int32_t x, int32_t y, int32_t width,
                                  int32_t height, int32_t fps, char* err, size_t err_len);
bool gifrecorder_session_pause(VqGifSession* session);
bool gifrecorder_session_resume(VqGifSession* session);
/* Ends the capture thread and waits for it; every grabbed frame is in the store on return. */
void gifrecorder_session_stop(VqGifSession* session);
/* GIFRECORDER_BACKEND_*: how the last frame was grabbed (kept after stop). */
int32_t gifrecorder_session_backend(const VqGifSession* session);
void gifrecorder_session_free(VqGifSession* session);

#ifdef __cplusplus
}
#endif

#endif
