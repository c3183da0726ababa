/* The smart erase engine: fills a masked region of a 32-bit image from its surroundings.
 * Plain C interface; the engine keeps no state between calls and never writes the source. */
#ifndef VELQA_SMART_ERASE_H
#define VELQA_SMART_ERASE_H

#include <stdint.h>

#include "engine_common.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Asked from time to time on the calling thread; a nonzero answer stops the fill (result -1). */
typedef uint8_t (*SmartEraseCancelFn)(void* cancel_ctx);

/* Results: 1 surface, 2 periodic, 3 membrane, 4 patch (the method that filled the hole);
 * 0 nothing to fill; -1 cancelled; -2 invalid arguments or an internal fault; -3 no usable
 * surroundings. */
enum {
    SMART_ERASE_SURFACE = 1,
    SMART_ERASE_PERIODIC = 2,
    SMART_ERASE_MEMBRANE = 3,
    SMART_ERASE_PATCH = 4,
    SMART_ERASE_NOTHING = 0,
    SMART_ERASE_CANCELLED = -1,
    SMART_ERASE_INVALID = -2,
    SMART_ERASE_NO_SURROUNDINGS = -3
};

/* pixels: width x height pixels of 4 bytes, rows stride bytes apart, byte 3 alpha; bgra 1 means
 * bytes 0..2 are blue, green, red, 0 means red, green, blue. mask: mask_w x mask_h bytes over the
 * rectangle (mask_x, mask_y, mask_w, mask_h); nonzero asks for a new colour. out: exactly
 * mask_w * mask_h * 4 bytes, rows packed, in the source's byte order; it receives the mask
 * rectangle of the source with the filled pixels replaced. Blocks until done. */
int32_t smart_erase_fill(const uint8_t* pixels, uint64_t pixels_len, uint32_t width, uint32_t height, uint64_t stride,
                         uint8_t bgra, uint32_t mask_x, uint32_t mask_y, uint32_t mask_w, uint32_t mask_h,
                         const uint8_t* mask, SmartEraseCancelFn cancel, void* cancel_ctx, uint8_t* out,
                         uint64_t out_len);

#ifdef __cplusplus
}
#endif

#endif
