/* The frame shared by every engine library: release of returned texts and bytes, the one
 * process-wide slot for panic reports, and the engines' shared data-parallel pool. Plain C so
 * that any caller can use it. */
#ifndef VELQA_ENGINE_COMMON_H
#define VELQA_ENGINE_COMMON_H

#include <stdint.h>

#include "engine_status.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Receives the full report of a fault contained inside an engine; the text is the engine's and
 * is freed when the callback returns. May run on any engine thread, several at once. */
typedef void (*EnginePanicCallback)(const char* report);

/* Fills (or, with null, empties) the process-wide panic slot. Never fails. */
void engine_set_panic_callback(EnginePanicCallback callback);

/* Releases a text returned by an engine function; null is ignored. */
void engine_string_free(char* text);

/* Releases a byte buffer returned by an engine function; null or length 0 is ignored. */
void engine_buffer_free(uint8_t* data, uint64_t length);

/* One piece of a range handed out by engine_parallel_for: the items first .. end - 1. */
typedef void (*EngineRangeFn)(void* context, uint64_t first, uint64_t end);

/* Runs body over disjoint pieces covering 0 .. items - 1, each of at least grain items, on the
 * engines' pool and the calling thread, and returns when every piece has ended, so no work of the
 * call outlives it. A body writes only its own slots: the result never depends on the split.
 * ENGINE_OK; ENGINE_FAILED for a null body, or when a body raised a fault (reported through the
 * panic slot once every piece has ended). */
int32_t engine_parallel_for(uint64_t items, uint64_t grain, EngineRangeFn body, void* context);

#ifdef __cplusplus
}
#endif

#endif
