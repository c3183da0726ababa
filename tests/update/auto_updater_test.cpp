// The automatic updater over a scripted helper that answers "check" with a release and
// "download" with a prepared package: the two-day rule on an injected clock, the version never
// tried again, the announcement of a ready download, retries, and the switch.
#include "core/global_constants.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/print_qstring.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/update/quiet_host.h"
#include "tests/update/scripted_helper.h"
#include "update/auto_updater.h"
#include "update/release_checker.h"
#include "update/update_controller.h"
#include "update/update_host.h"
#include "update/updater_process.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velqa::test {
namespace {

const QDateTime kPublished = QDateTime::fromString("2026-12-01T10:00:00Z", Qt::ISODate);

// "check" answers with the release of $VELQA_TEST_TAG (its asset and publication time changed by
// $VELQA_TEST_ASSET and $VELQA_TEST_PUBLISHED when set); "download" records itself and finishes.
const QByteArray kHelper =
    "for last in \"$@\"; do :; done\n"
    "if [ \"$1\" = check ]; then\n"
    "  [ -n \"$VELQA_TEST_CHECK_FAILS\" ] && { echo '{\"protocol\":1,\"event\":\"error\",\"transaction\":\"\",\"data\":"
    "{\"code\":\"network\",\"message\":\"offline\"}}'; exit 1; }\n"
    "  printf "
    "'{\"protocol\":1,\"event\":\"available\",\"transaction\":\"%s\",\"data\":{\"tag_name\":\"%s\",\"title\":\"\","
    "\"notes\":\"\",\"url\":\"\",\"asset_name\":\"%s\",\"arch\":\"x64\",\"artifact\":{},"
    "\"published_at\":\"%s\"}}\\n' \"$last\" \"$VELQA_TEST_TAG\" "
    "\"${VELQA_TEST_ASSET-velqa_lite-$VELQA_TEST_TAG-x64.zip}\" "
    "\"${VELQA_TEST_PUBLISHED-2026-12-01T10:00:00Z}\"\n"
    "  exit 0\n"
    "fi\n"
    "echo download >> \"$VELQA_HELPER_RECORD\"\n"
    "printf '{\"protocol\":1,\"event\":\"downloaded\",\"transaction\":\"%s\",\"data\":{}}\\n' \"$last\"\n";

class AutoUpdaterTest : public ::testing::Test {
  protected:
    AutoUpdaterTest()
    {
        updater.start_delay_ms = 0;
        updater.retry_interval_ms = 3600000;
        updater.check_interval_ms = 7200000;
        qputenv("VELQA_TEST_TAG", "v2.3.0");
    }
    ~AutoUpdaterTest() override
    {
        qunsetenv("VELQA_TEST_TAG");
        qunsetenv("VELQA_TEST_CHECK_FAILS");
        qunsetenv("VELQA_TEST_ASSET");
        qunsetenv("VELQA_TEST_PUBLISHED");
    }
    void at_age(qint64 hours)
    {
        updater.now = [hours] { return kPublished.addSecs(hours * 3600); };
    }
    // Starts the first check and waits until it has been answered and acted on.
    bool run_check()
    {
        const qsizetype before = answers.size() + failures.size();
        updater.start();
        return wait_until(
            [&] { return answers.size() + failures.size() > before && !controller.updater()->is_running(); });
    }

    Sandbox sandbox;
    ScriptedHelper helper{kHelper};
    QTemporaryDir dir;
    QSettings store{dir.filePath("settings.ini"), QSettings::IniFormat};
    ToolSettingsManager settings{&store, nullptr};
    QuietHost host;
    UpdateController controller{&host, nullptr};
    AutoUpdater updater{&settings, &controller};
    QSignalSpy ready{&updater, &AutoUpdater::update_ready};
    QSignalSpy answers{updater.checker(), &GitHubReleaseChecker::release_found};
    QSignalSpy failures{updater.checker(), &GitHubReleaseChecker::failed};
};

TEST_F(AutoUpdaterTest, AReleaseSettlesForTwoDaysBeforeItIsDownloaded)
{
    at_age(47);
    ASSERT_TRUE(run_check());
    EXPECT_EQ(updater.timer().interval(), updater.check_interval_ms);
    EXPECT_TRUE(helper.record().isEmpty());

    at_age(48);
    ASSERT_TRUE(run_check());
    ASSERT_TRUE(wait_until([&] { return ready.size() == 1; }));
    EXPECT_EQ(helper.record(), "download\n");
    EXPECT_EQ(ready.at(0).at(0).value<ReleaseInfo>().tag_name, "v2.3.0");
    EXPECT_FALSE(controller.transaction_id().isEmpty());

    // Found again with its package prepared: not downloaded twice, not announced twice.
    ASSERT_TRUE(run_check());
    EXPECT_EQ(helper.record(), "download\n");
    EXPECT_EQ(ready.size(), 1);
}

TEST_F(AutoUpdaterTest, AFailedVersionOrAnOlderOneIsNeverDownloaded)
{
    at_age(100);
    updater.mark_version_failed("v2.3.0", "previous attempt");
    EXPECT_EQ(settings.auto_update_failed_version(), "v2.3.0");
    ASSERT_TRUE(run_check());
    EXPECT_TRUE(helper.record().isEmpty());
    qputenv("VELQA_TEST_TAG", "v2.4.0");
    ASSERT_TRUE(run_check());
    ASSERT_TRUE(wait_until([&] { return ready.size() == 1; }));
    EXPECT_EQ(ready.at(0).at(0).value<ReleaseInfo>().tag_name, "v2.4.0");
}

TEST_F(AutoUpdaterTest, AReleaseWithoutAPackageOrAReadableDateIsNeverDownloaded)
{
    at_age(1000);
    struct Case {
        const char* name;
        const char* variable;
        const char* value;
    };
    const Case cases[] = {
        {"no package", "VELQA_TEST_ASSET", ""},
        {"no publication time", "VELQA_TEST_PUBLISHED", ""},
        {"a publication time that is no date", "VELQA_TEST_PUBLISHED", "last week"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qputenv(c.variable, c.value);
        ASSERT_TRUE(run_check());
        ASSERT_EQ(answers.size(), 1);
        EXPECT_EQ(updater.timer().interval(), updater.check_interval_ms) << "looked at again the next day";
        EXPECT_TRUE(helper.record().isEmpty());
        EXPECT_TRUE(ready.isEmpty());
        qunsetenv(c.variable);
        answers.clear();
    }
}

TEST_F(AutoUpdaterTest, AFailedCheckIsRetriedAndTheSwitchStopsChecking)
{
    qputenv("VELQA_TEST_CHECK_FAILS", "1");
    ASSERT_TRUE(run_check());
    EXPECT_EQ(updater.timer().interval(), updater.retry_interval_ms);
    updater.set_enabled(false);
    EXPECT_FALSE(updater.timer().isActive());
    updater.set_enabled(true);
    EXPECT_TRUE(updater.timer().isActive());
    EXPECT_EQ(updater.timer().interval(), updater.start_delay_ms);

    settings.store_value("app/auto_update", false);
    AutoUpdater off(&settings, &controller);
    off.start();
    EXPECT_FALSE(off.timer().isActive());
}

TEST_F(AutoUpdaterTest, TracksTheVersionThatRanBefore)
{
    struct Case {
        const char* stored;
        const char* updated_from;
    };
    const Case cases[] = {{"", ""}, {"2.2.0", "2.2.0"}, {"9.0.0", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        settings.store_value("app/last_run_version", QString(c.stored));
        AutoUpdater fresh(&settings, &controller);
        fresh.track_running_version();
        EXPECT_EQ(fresh.updated_from_version(), c.updated_from);
        EXPECT_EQ(settings.last_run_version(), APP_VERSION);
    }
}

} // namespace
} // namespace velqa::test
