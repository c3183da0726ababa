/* The frame shared by every engine library: release of returned texts and bytes, and the one
 * process-wide slot for panic reports. Plain C so that any caller can use it. */
#ifndef VELQA_ENGINE_COMMON_H
#define VELQA_ENGINE_COMMON_H

#include <stdint.h>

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

#ifdef __cplusplus
}
#endif

#endif
