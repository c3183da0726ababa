/*
 * Throws a runtime_error inside guarded, which turns it into the returned ENGINE_FAILED; a null
 * message becomes an empty one.
 */
#include "tests/engines/common/engine_fault_probe.h"

#include "engine_frame.hpp"
#include "engine_status.h"

#include <stdexcept>
#include <string>

extern "C" int32_t engine_fault_probe_raise(const char* message)
{
    return velqa::engine::guarded<int32_t>(ENGINE_FAILED, [&]() -> int32_t {
        throw std::runtime_error(message == nullptr ? std::string() : std::string(message));
    });
}
