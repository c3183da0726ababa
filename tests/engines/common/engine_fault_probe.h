#pragma once
// A flat function whose work always faults inside the engine frame, for the tests above the
// engines that follow a fault contained at an engine boundary into what the program makes of it.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Throws a standard exception with the message inside the frame's containment; the fault goes to
// the panic slot and the call returns ENGINE_FAILED.
int32_t engine_fault_probe_raise(const char* message);

#ifdef __cplusplus
}
#endif
