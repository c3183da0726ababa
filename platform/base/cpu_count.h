#pragma once
// How many processors this process may really run on, for sizing thread pools. The machine's
// count is not it: an affinity mask (taskset, a container's cpuset) or a processor-time quota
// leaves fewer, and a pool sized past them only queues its threads behind each other.

#include <optional>
#include <string_view>

namespace velqa::platform::base {

// The processors of the calling thread's affinity mask, lowered to a processor-time quota of the
// process's group when one is set; at least 1.
unsigned usable_cpu_count();

// The whole processors a quota allows, rounded up: "150000 100000" (quota, period) is 2; "max"
// (no quota) and unreadable text are nullopt.
std::optional<unsigned> cpus_of_quota(std::string_view quota_and_period);

} // namespace velqa::platform::base
