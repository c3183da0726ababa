#include "platform/window_system.h"

#include <algorithm>
#include <mutex>

namespace velqa::platform {

namespace {

struct ExclusionSet {
    std::mutex mutex;
    std::vector<NativeWindow> windows;
};

// Never destroyed: capture threads may still ask while the process ends.
ExclusionSet& exclusion_set()
{
    static auto* set = new ExclusionSet;
    return *set;
}

} // namespace

void set_excluded_from_capture(NativeWindow window, bool exclude)
{
    if (window == 0)
        return;
    ExclusionSet& set = exclusion_set();
    std::lock_guard lock(set.mutex);
    const auto it = std::find(set.windows.begin(), set.windows.end(), window);
    if (exclude && it == set.windows.end())
        set.windows.push_back(window);
    else if (!exclude && it != set.windows.end())
        set.windows.erase(it);
}

bool is_excluded_from_capture(NativeWindow window)
{
    ExclusionSet& set = exclusion_set();
    std::lock_guard lock(set.mutex);
    return std::find(set.windows.begin(), set.windows.end(), window) != set.windows.end();
}

std::vector<NativeWindow> capture_excluded_windows()
{
    ExclusionSet& set = exclusion_set();
    std::lock_guard lock(set.mutex);
    return set.windows;
}

} // namespace velqa::platform
