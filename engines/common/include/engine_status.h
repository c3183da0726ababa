/* The result style every engine shares, so that callers read every engine the same way:
 * - A fallible call returns an int32_t status: ENGINE_OK (0) on success, ENGINE_FAILED (1) for a
 *   failure that has no code of its own (also a fault contained at the boundary), and from
 *   ENGINE_FIRST_OWN_CODE on the codes an engine names in its own header with its prefix.
 *   A call that makes a handle returns it (null on failure, the status through an int32_t
 *   pointer when the engine has codes to tell apart); a few calls keep a boolean or a text
 *   because their callers were written against that result.
 * - The message goes into the caller's error buffer (char* err, size_t err_len, the last two
 *   arguments), NUL-terminated UTF-8 cut on a whole character; nothing is written on success.
 * - Every kind of record an engine returns has one function that fills it and one that frees it
 *   (<engine>_<record>_free, accepting null and an already freed record); texts and byte
 *   buffers go back through engine_string_free and engine_buffer_free.
 * - Only C names on the flat interface: handles are opaque structs, records are prefixed Vq. */
#ifndef VELQA_ENGINE_STATUS_H
#define VELQA_ENGINE_STATUS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { ENGINE_OK = 0, ENGINE_FAILED = 1, ENGINE_FIRST_OWN_CODE = 2 };

#ifdef __cplusplus
}
#endif

#endif
