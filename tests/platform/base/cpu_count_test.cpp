// The usable processor count against the affinity mask of the thread that asks, and the reading
// of a group's processor-time quota.
#include "platform/base/cpu_count.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace velqa::platform::base {
namespace {

// The processors of the calling thread's mask, in order.
std::vector<int> allowed_processors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    std::vector<int> processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            processors.push_back(cpu);
    return processors;
}

bool restrict_to(const std::vector<int>& processors)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int cpu : processors)
        CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

// On a thread of its own, so that the test's mask never outlives the test, whatever fails.
TEST(UsableCpuCount, FollowsTheAffinityMaskOfTheCallingThread)
{
    std::thread([] {
        const std::vector<int> all = allowed_processors();
        ASSERT_FALSE(all.empty());
        const unsigned before = usable_cpu_count();
        EXPECT_GE(before, 1u);
        EXPECT_LE(before, all.size());

        ASSERT_TRUE(restrict_to({all.front()}));
        EXPECT_EQ(usable_cpu_count(), 1u);
        if (all.size() >= 2) {
            ASSERT_TRUE(restrict_to({all[0], all[1]}));
            EXPECT_EQ(usable_cpu_count(), std::min(2u, before)) << "a quota below two still wins";
        }
        ASSERT_TRUE(restrict_to(all));
        EXPECT_EQ(usable_cpu_count(), before);
    }).join();
}

TEST(UsableCpuCount, QuotaRoundsUpToWholeProcessors)
{
    struct Case {
        const char* text;
        std::optional<unsigned> cpus;
    };
    const Case cases[] = {
        {"max 100000", std::nullopt},
        {"200000 100000", 2u},
        {"150000 100000", 2u},
        {"50000 100000", 1u},
        {"1 100000", 1u},
        {"100000 0", std::nullopt},
        {"0 100000", std::nullopt},
        {"", std::nullopt},
        {"100000", std::nullopt},
        {"12x 100000", std::nullopt},
        {"100000 100000 ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cpus_of_quota(c.text), c.cpus);
    }
}

} // namespace
} // namespace velqa::platform::base
