// Numbers written by hand into the settings file, read by the resident as the part of the
// program that reads each has it: a history limit beyond what a 32-bit number holds reads as the
// largest limit and the next copy keeps every item the history already held (read as a 32-bit
// number it would be a limit of 1 and delete them); a selection frame beyond its range reads as
// its bound, a word as its key says, each logged once with what is used.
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
                                            "0 to 2147483647; the nearer bound 2147483647 is used instead")))
        << log.right(4000).toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("History limit set to: 1\n"))) << log.right(4000).toStdString();
    // The file keeps what the user wrote; only the reading replaces it.
    QSettings after(sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"), QSettings::IniFormat);
    EXPECT_EQ(after.value(QStringLiteral("clipboard/history_limit")).toString(), QStringLiteral("4294967297"));
    ASSERT_NO_FATAL_FAILURE(end_resident());
}

// The keys the resident reads as it starts, each with a value below, above or beside its range,
// and the log line that says what the reading made of it.
TEST_F(SettingsRangeProcess, HandWrittenNumbersReadAsTheirReadersHaveThem)
{
    struct Case {
        const char* path;
        const char* written;
        const char* logged; // empty: read as written, nothing logged
    };
    const Case cases[] = {
        {"app/selection_border_width", "15", "outside 1 to 10; the nearer bound 10 is used instead"},
        {"app/log_retention_days", "many", "which is not a number; 7 is used instead"},
        {"clipboard/history_limit", "nan", "which is not a number; 0 is used instead"},
        {"clipboard/window_opacity", "30", ""},
    };
    {
        QSettings stored(sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"), QSettings::IniFormat);
        for (const Case& c : cases)
            stored.setValue(QString::fromLatin1(c.path), QString::fromLatin1(c.written));
    }
    ASSERT_NO_FATAL_FAILURE(start_resident());
    const QString log = log_text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString line = QStringLiteral("Setting %1 has the value %2, ").arg(c.path, c.written);
        if (*c.logged == 0) {
            EXPECT_FALSE(log.contains(line)) << log.right(4000).toStdString();
            continue;
        }
        EXPECT_EQ(log.count(line + QString::fromLatin1(c.logged)), 1) << log.right(4000).toStdString();
    }
    // No word is said to lie outside a range.
    EXPECT_FALSE(log.contains(QStringLiteral("has the value many, outside"))) << log.right(4000).toStdString();
    ASSERT_NO_FATAL_FAILURE(end_resident());
}

} // namespace
} // namespace velqa
