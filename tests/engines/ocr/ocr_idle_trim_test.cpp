// The idle trim of an engine's arena: due a delay after the last use, once per quiet spell, and
// dropped when the engine goes first.
#include "idle_trim.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace velqa::ocr {
namespace {

using namespace std::chrono_literals;

TEST(IdleTrim, TrimsOnceAfterEachQuietSpell)
{
    std::atomic<int> trims{0};
    IdleTrim trim(20ms, [&] { ++trims; });
    EXPECT_EQ(trims.load(), 0) << "nothing is due before the first use";
    trim.used();
    ASSERT_TRUE(velqa::test::wait_until([&] { return trims.load() == 1; }));
    trim.used();
    trim.used();
    ASSERT_TRUE(velqa::test::wait_until([&] { return trims.load() >= 2; }));
}

TEST(IdleTrim, ADueTrimIsDroppedWithTheEngine)
{
    std::atomic<int> trims{0};
    {
        IdleTrim trim(1h, [&] { ++trims; });
        trim.used();
    }
    EXPECT_EQ(trims.load(), 0);
}

} // namespace
} // namespace velqa::ocr
