/* The stitching engine: grows one long image from successive BGRA frames of a scrolling screen
 * region. Each frame is matched against the image built so far by row hashes (with pixel
 * profiles as a fallback) and its new rows are appended at the bottom or inserted at the top.
 * A session has no lock: every call on one session comes from one thread at a time. */
#ifndef VELQA_LONGSTITCH_H
#define VELQA_LONGSTITCH_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "engine_common.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VqStitchSession VqStitchSession;

/* What one placed frame changed; the caller mirrors it on its own scaled preview. */
typedef struct VqStitchResult {
    uint64_t removed_top;  /* image rows dropped at the top before frame rows were put there */
    uint64_t inserted_top; /* frame rows 0 .. inserted_top - 1 put in front of the image */
    uint64_t append_at;    /* image row from which the image was replaced by appended frame rows */
    uint64_t append_from;  /* first frame row appended (the frame height when none) */
    uint64_t height;       /* image height after the step */
    uint64_t frame_top;    /* image row of the frame's top row after the step */
} VqStitchResult;

/* Results of longstitch_submit_frame. */
enum { LONGSTITCH_PLACED = 1, LONGSTITCH_NOT_PLACED = 0, LONGSTITCH_ERROR = -1 };

/* Directions: hints passed to longstitch_submit_frame and answers of longstitch_direction. */
enum { LONGSTITCH_DOWN = 0, LONGSTITCH_UP = 1, LONGSTITCH_UNDECIDED = -1 };

/* A new empty session for frames of width x frame_height pixels. right_margin: least band at the
 * right edge left out of row comparisons; ignore_top: rows at the top of every frame never
 * compared; min_run_fraction: fraction of the overlap from which the least accepted run of
 * matching rows is derived. Null on a zero or oversized frame size, with the message. */
VqStitchSession* longstitch_create(uint32_t width, uint32_t frame_height, uint32_t right_margin, uint32_t ignore_top,
                                   float min_run_fraction, char* error, size_t error_length);

/* frame: width x frame_height BGRA pixels, rows packed, exactly `length` bytes (null counts as 0).
 * direction_hint: LONGSTITCH_DOWN, LONGSTITCH_UP, anything else leaves it to the session.
 * top_skip_fraction, bottom_skip_fraction: parts of the image's first and last frame height never
 * searched. debug: nonzero prints matching diagnostics on standard output.
 * Returns LONGSTITCH_PLACED (result filled when given), LONGSTITCH_NOT_PLACED (nothing changed
 * but the remembered hashes of the last frame, no message) or LONGSTITCH_ERROR with the message. */
int32_t longstitch_submit_frame(VqStitchSession* session, const uint8_t* frame, size_t length, int32_t direction_hint,
                                float top_skip_fraction, float bottom_skip_fraction, uint8_t debug,
                                VqStitchResult* result, char* error, size_t error_length);

/* Back to the empty state; the creation values are kept. */
void longstitch_reset(VqStitchSession* session);

/* Cuts the image below the last placed frame; returns the rows removed (0 on null). */
uint64_t longstitch_crop_bottom(VqStitchSession* session);

/* Cuts the image above the last placed frame, which then starts at row 0; returns the rows removed. */
uint64_t longstitch_crop_top(VqStitchSession* session);

/* Writes the whole image as BGRA (alpha 255) when length is exactly width x height x 4 bytes. */
bool longstitch_export(const VqStitchSession* session, uint8_t* destination, size_t length);

uint64_t longstitch_height(const VqStitchSession* session);
uint32_t longstitch_width(const VqStitchSession* session);

/* LONGSTITCH_DOWN, LONGSTITCH_UP or LONGSTITCH_UNDECIDED (also on null). */
int32_t longstitch_direction(const VqStitchSession* session);

/* Releases the session; null is ignored. */
void longstitch_free(VqStitchSession* session);

#ifdef __cplusplus
}
#endif

#endif
