// A history limit written by hand beyond what a 32-bit number holds: the resident's next start
// reads it as the default limit and says so in its log, and the next copy keeps every item the
// history already held (read as a 32-bit number it would be a limit of 1 and delete them).
#include "tests/app/resident_walk.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

namespace velqa {
namespace {

using test::kWalkStepMs;
using test::wait_until;

constexpr int kStoredCopies = 6;

class SettingsRangeProcess : public ::testing::Test, public test::ResidentWalk {
  protected:
    void SetUp() override { ASSERT_TRUE(driver.ok()); }

    int stored_items() const { return history_query(QStringLiteral("SELECT count(*) FROM clipboard;")).toInt(); }

    // The resident ends as a logout ends it, so that its settings are on disk before the edit.
    void end_resident()
    {
        ASSERT_EQ(::kill(pid_t(pid()), SIGTERM), 0);
        ASSERT_EQ(resident->finish(kWalkStepMs), 0) << log_text().right(4000).toStdString();
        resident.reset();
    }
};

TEST_F(SettingsRangeProcess, AHistoryLimitBeyondThirtyTwoBitsKeepsTheStoredItems)
{
    ASSERT_NO_FATAL_FAILURE(start_resident());
    for (int i = 0; i < kStoredCopies; ++i)
        ASSERT_NO_FATAL_FAILURE(copy_before(QStringLiteral("kept copy %1").arg(i)));
    ASSERT_NO_FATAL_FAILURE(end_resident());
    ASSERT_EQ(stored_items(), kStoredCopies);

    {
        QSettings stored(sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"), QSettings::IniFormat);
        stored.setValue(QStringLiteral("clipboard/history_limit"), QStringLiteral("4294967297"));
    }
    ASSERT_NO_FATAL_FAILURE(start_resident());
    ASSERT_NO_FATAL_FAILURE(copy_before(QStringLiteral("the copy after the edit")));

    EXPECT_EQ(stored_items(), kStoredCopies + 1) << log_text().right(4000).toStdString();
    const QString log = log_text();
    EXPECT_TRUE(log.contains(QStringLiteral("Setting clipboard/history_limit has the value 4294967297, outside "
                                            "0 to 2147483647; the default 1000 is used instead")))
        << log.right(4000).toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("History limit set to: 1\n"))) << log.right(4000).toStdString();
    // The file keeps what the user wrote; only the reading falls back.
    QSettings after(sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"), QSettings::IniFormat);
    EXPECT_EQ(after.value(QStringLiteral("clipboard/history_limit")).toString(), QStringLiteral("4294967297"));
    ASSERT_NO_FATAL_FAILURE(end_resident());
}

} // namespace
} // namespace velqa
