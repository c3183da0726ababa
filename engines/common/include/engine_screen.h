/* Where engines read screen pixels: the application hands in one source backed by its platform's
 * screen grabber, so that no engine holds a connection to the display of its own and every root
 * pixel comes through the one grabber (which also knows what a capture leaves out).
 * The source is process-wide; engines copy it when they open a region, so installing another
 * affects regions opened afterwards only. Plain C. */
#ifndef VELQA_ENGINE_SCREEN_H
#define VELQA_ENGINE_SCREEN_H

#include <stddef.h>
#include <stdint.h>

#include "engine_status.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One display of the virtual desktop, physical pixels. Names are NUL-terminated UTF-8 (cut). */
typedef struct VqScreenDisplay {
    char name[64];   /* the monitor's own name */
    char device[64]; /* the output that drives it; empty when unknown */
    int32_t left;
    int32_t top;
    uint32_t width;
    uint32_t height;
} VqScreenDisplay;

/* Answer of wait_for_change when nothing changed within the time. */
enum { ENGINE_SCREEN_UNCHANGED = ENGINE_FIRST_OWN_CODE };

/* How a region reads the screen: through memory it shares with the display server (the fast way),
 * or by a copy of the rectangle over the display's own protocol for every read. */
enum { ENGINE_SCREEN_READ_SHARED = 0, ENGINE_SCREEN_READ_COPY = 1 };

/* Every function may run on any one thread at a time per region; context outlives the source. */
typedef struct VqScreenSource {
    void* context;
    /* The displays in enumeration order: the first min(capacity, count) into displays (may be
     * null) and the count. ENGINE_OK, or ENGINE_FAILED with the reason in err. */
    int32_t (*list_displays)(void* context, VqScreenDisplay* displays, uint64_t capacity, uint64_t* count, char* err,
                             size_t err_len);
    /* Repeated reads of one rectangle, the way `read` names (ENGINE_SCREEN_READ_*); null with the
     * reason in err. */
    void* (*open_region)(void* context, int32_t left, int32_t top, int32_t width, int32_t height, int32_t read,
                         char* err, size_t err_len);
    /* The rectangle as B, G, R, A rows (alpha 255, black outside the screen) into exactly
     * width * height * 4 bytes. ENGINE_OK or ENGINE_FAILED. */
    int32_t (*read_region)(void* region, uint8_t* bgra, uint64_t bgra_len);
    /* ENGINE_OK when the screen may have changed since the last call (always on the first),
     * ENGINE_SCREEN_UNCHANGED when it did not within timeout_ms, ENGINE_FAILED when the display is lost. */
    int32_t (*wait_for_change)(void* region, uint32_t timeout_ms);
    /* Null is ignored. */
    void (*close_region)(void* region);
} VqScreenSource;

/* Copies the source (null or one without open_region removes it). Never fails. */
void engine_set_screen_source(const VqScreenSource* source);

#ifdef __cplusplus
}
#endif

#endif
