/* HDR-aware capture engine: lists the displays with their HDR state and grabs one monitor, the
 * whole virtual desktop or a region as 8-bit BGRA, tone-mapping HDR content to SDR.
 * Conventions of every engine function: null handles are accepted, failures are reported through
 * the status and the NUL-terminated UTF-8 error buffer, nothing is thrown across this interface.
 * A session is used by one thread at a time; hdrcapture_list_monitors may run on any thread. */
#ifndef VELQA_HDRCAPTURE_H
#define VELQA_HDRCAPTURE_H

#include <stddef.h>
#include <stdint.h>

#include "engine_status.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VqHdrMonitor {
    uint64_t index; /* 1, 2, ... in enumeration order; 0 = the whole virtual desktop */
    int32_t left;
    int32_t top;
    uint32_t width;
    uint32_t height;
    uint8_t is_virtual_desktop;
    uint8_t hdr_enabled;
    uint8_t hdr_supported;
    uint8_t reserved[5]; /* not written by the engine; callers zero-fill */
} VqHdrMonitor;

typedef struct VqHdrFrameMonitor {
    uint64_t index;
    uint8_t adaptive_active;
    uint8_t unused[3];
    float percentile_peak; /* multiple of SDR white; 0 when adaptive_active is 0 */
} VqHdrFrameMonitor;

typedef struct VqHdrFrame {
    uint8_t* pixels; /* B, G, R, A rows top to bottom, width * 4 bytes each */
    uint64_t pixels_len;
    uint32_t width;
    uint32_t height;
    VqHdrFrameMonitor* monitors;
    uint64_t monitor_count;
} VqHdrFrame;

typedef struct HdrCaptureSession HdrCaptureSession;

/* Status codes of the grab functions and of hdrcapture_session_new (engine_status.h). */
enum {
    HDRCAPTURE_OK = ENGINE_OK,
    HDRCAPTURE_FAILED = ENGINE_FAILED,
    HDRCAPTURE_FIRST_FRAME_LATE = ENGINE_FIRST_OWN_CODE,
    HDRCAPTURE_ACCESS_LOST = 3,
    HDRCAPTURE_SIZE_CHANGED = 4,
    HDRCAPTURE_MISSING_MONITOR = 5
};

/* Writes the first min(capacity, count) displays (no virtual-desktop entry) and the count. */
uint8_t hdrcapture_list_monitors(VqHdrMonitor* monitors, size_t capacity, size_t* count, char* err, size_t err_len);

/* default_timeout_ms serves grabs that pass a negative time-out. */
HdrCaptureSession* hdrcapture_session_new(int32_t default_timeout_ms, char* err, size_t err_len, int32_t* code);

/* Entry 0 is the virtual desktop; returns the number of entries. */
size_t hdrcapture_session_monitors(const HdrCaptureSession* session, VqHdrMonitor* monitors, size_t capacity);

int32_t hdrcapture_session_grab(HdrCaptureSession* session, uint64_t monitor_index, int64_t timeout_ms,
                                uint8_t adaptive, VqHdrFrame* frame, char* err, size_t err_len);

int32_t hdrcapture_session_grab_region(HdrCaptureSession* session, int32_t left, int32_t top, uint32_t width,
                                       uint32_t height, int64_t timeout_ms, uint8_t adaptive, VqHdrFrame* frame,
                                       char* err, size_t err_len);

void hdrcapture_frame_free(VqHdrFrame* frame);
void hdrcapture_session_free(HdrCaptureSession* session);

#ifdef __cplusplus
}
#endif

#endif
