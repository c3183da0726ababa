#pragma once
// One step of the end of the process: a failure is a silent log entry and the next step still
// runs. GUI thread.

#include "core/logger.h"

#include <exception>

namespace velqa {

template <typename Step> void guarded_step(const char* context, Step&& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        log_exception(e, context, true);
    }
}

} // namespace velqa
