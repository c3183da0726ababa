#include "platform/base/cpu_count.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace velqa::platform::base {

namespace {

// The mask is read in a set sized for the kernel's largest processor number, which a plain
// cpu_set_t (1024 processors) may not reach.
std::optional<unsigned> affinity_count()
{
    for (int processors = 1024; processors <= 1 << 16; processors *= 4) {
        const auto release = [](cpu_set_t* set) { CPU_FREE(set); };
        const std::unique_ptr<cpu_set_t, decltype(release)> set(CPU_ALLOC(processors), release);
        if (!set)
            return std::nullopt;
        const std::size_t bytes = CPU_ALLOC_SIZE(processors);
        CPU_ZERO_S(bytes, set.get());
        if (sched_getaffinity(0, bytes, set.get()) == 0)
            return static_cast<unsigned>(CPU_COUNT_S(bytes, set.get()));
        if (errno != EINVAL)
            return std::nullopt;
    }
    return std::nullopt;
}

std::string first_line(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The process's unified (v2) group, "/user.slice/…", from the "0::" line; empty without one.
std::string unified_group()
{
    std::ifstream in("/proc/self/cgroup");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("0::", 0) == 0)
            return line.substr(3);
    return {};
}

// The tightest quota of the group and the groups above it: each level limits all below it.
std::optional<unsigned> quota_count()
{
    std::string group = unified_group();
    if (group.empty())
        return std::nullopt;
    std::optional<unsigned> tightest;
    for (;;) {
        if (const auto cpus = cpus_of_quota(first_line("/sys/fs/cgroup" + group + "/cpu.max")))
            tightest = std::min(tightest.value_or(*cpus), *cpus);
        const std::size_t slash = group.find_last_of('/');
        if (slash == std::string::npos || group == "/")
            return tightest;
        group.resize(slash == 0 ? 1 : slash);
    }
}

} // namespace

std::optional<unsigned> cpus_of_quota(std::string_view text)
{
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    const std::string_view quota_text = text.substr(0, space);
    const std::string_view period_text = text.substr(space + 1);
    unsigned long long quota = 0;
    unsigned long long period = 0;
    const auto parse = [](std::string_view part, unsigned long long& value) {
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        return error == std::errc{} && end == part.data() + part.size() && value > 0;
    };
    if (!parse(quota_text, quota) || !parse(period_text, period))
        return std::nullopt;
    const unsigned long long cpus = (quota + period - 1) / period;
    return static_cast<unsigned>(std::min<unsigned long long>(cpus, 1u << 16));
}

unsigned usable_cpu_count()
{
    unsigned count = affinity_count().value_or(std::thread::hardware_concurrency());
    // The affinity is asked every time (one system call, and it follows the calling thread); the
    // quota takes several file reads and pools ask on every pass, so it is read once.
    static const std::optional<unsigned> quota = quota_count();
    if (quota)
        count = std::min(count, *quota);
    return std::max(count, 1u);
}

} // namespace velqa::platform::base
