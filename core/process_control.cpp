/*
 * Both functions forward to the platform layer: the lookup copies three fields of its process
 * record, the ending returns its result unchanged.
 */
#include "core/process_control.h"

#include "platform/base/process_identity.h"

namespace velqa {

std::optional<ProcessIdentity> process_identity(std::int64_t pid)
{
    const std::optional<platform::ProcessInfo> info = platform::query_process(pid);
    if (!info)
        return std::nullopt;
    return ProcessIdentity{info->start_time, info->exe_name, info->same_user};
}

bool terminate_process(std::uint32_t pid)
{
    return platform::terminate_process(pid);
}

} // namespace velqa
