// The automatic updater over a scripted helper that answers "check" with a release, "download"
// with a prepared package and "apply" with a failure: the two-day rule on an injected clock, the
// version never tried again, the announcement of a ready download, retries, the switch, and the
// installation at start of the newest prepared download.
#include "core/global_constants.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/print_qstring.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/update/quiet_host.h"
#include "tests/update/scripted_helper.h"
#include "update/auto_updater.h"
#include "update/prepared_update.h"
#include "update/release_checker.h"
#include "update/update_controller.h"
#include "update/update_host.h"
#include "update/updater_cache.h"
#include "update/updater_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velqa::test {
namespace {

struct PreparedFolder {
    QString name;
    QString tag;
    QString current_version = APP_VERSION;
    QString executable = QCoreApplication::applicationFilePath();
    QString asset = "velqa_lite-" + tag + "-x64.zip";
    bool program = true; // "app.exe" present
};

// Writes a prepared download into the updater cache as the helper leaves it; its folder.
QString write_prepared(const PreparedFolder& folder)
{
    const QDir root(updater_cache_root());
    root.mkpath(folder.name);
    const QString path = root.filePath(folder.name);
    if (folder.program)
        QFile(path + "/app.exe").open(QIODevice::WriteOnly);
    const QJsonObject release{{"tag_name", folder.tag}, {"asset_name", folder.asset}, {"arch", "x64"}};
    QFile file(path + "/prepared.json");
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(QJsonObject{{"release", release},
                                             {"current_version", folder.current_version},
                                             {"executable", folder.executable}})
                       .toJson());
    return path;
}

QString identifier(char digit)
{
    return QString(32, QLatin1Char(digit));
}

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
    "if [ \"$1\" = apply ]; then\n"
    "  tx=; prev=; for a in \"$@\"; do [ \"$prev\" = --transaction ] && tx=$a; prev=$a; done\n"
    "  echo \"apply $tx\" >> \"$VELQA_HELPER_RECORD\"\n"
    "  printf '{\"protocol\":1,\"event\":\"error\",\"transaction\":\"%s\",\"data\":{\"code\":\"busy\","
    "\"message\":\"x\"}}\\n' \"$tx\"\n"
    "  exit 1\n"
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

TEST(PreparedUpdateTest, TheNewestDownloadForThisProgramAndVersionIsFound)
{
    Sandbox sandbox;
    const PreparedFolder folders[] = {
        {identifier('1'), "v2.3.0"},
        {identifier('2'), "v2.4.0"},
        {identifier('3'), "v2.4.0"}, // equal to one found before it, or after: one of the two
        {identifier('A'), "v2.9.0"},
        {identifier('4'), "v2.8.0", "2.2.4"},
        {identifier('5'), "v2.7.0", APP_VERSION, "/opt/other/velqa"},
        {identifier('6'), "v2.6.0", APP_VERSION, QCoreApplication::applicationFilePath(), ""},
        {identifier('7'), "v2.5.5", APP_VERSION, QCoreApplication::applicationFilePath(), "a.zip", false},
        {identifier('8'), "v2.2.5"},
        {"transaction", "v2.9.9"},
    };
    for (const PreparedFolder& folder : folders)
        write_prepared(folder);
    // A link to a folder that would be accepted is passed over.
    const QString target = write_prepared({"linked-target", "v3.0.0"});
    ASSERT_TRUE(QFile::link(target, QDir(updater_cache_root()).filePath(identifier('9'))));

    const auto found = find_prepared_update(updater_cache_root(), QCoreApplication::applicationFilePath(), APP_VERSION);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->release.tag_name, "v2.4.0");
    EXPECT_TRUE(found->id == identifier('2') || found->id == identifier('3')) << found->id.toStdString();
    EXPECT_EQ(found->directory, QDir(updater_cache_root()).filePath(found->id));
    EXPECT_EQ(find_prepared_update(updater_cache_root(), "/opt/other/velqa", APP_VERSION)->id, identifier('5'));
    EXPECT_FALSE(find_prepared_update(updater_cache_root(), "/opt/third/velqa", APP_VERSION));
}

TEST_F(AutoUpdaterTest, APreparedUpdateIsInstalledAtStartAndNeverTriedTwice)
{
    settings.store_value("app/last_run_version", QString("2.2.4"));
    const QString first = write_prepared({identifier('1'), "v2.3.0"});
    const QString newest = write_prepared({identifier('2'), "v2.4.0"});
    int failed_calls = 0;
    ASSERT_TRUE(updater.install_prepared_update([&] { ++failed_calls; }));
    EXPECT_EQ(updater.updated_from_version(), "2.2.4");
    EXPECT_TRUE(QFile::exists(newest + "/auto_install"));
    ASSERT_TRUE(wait_until([&] { return failed_calls == 1; }));
    EXPECT_EQ(helper.record(), "apply " + identifier('2').toUtf8() + "\n");
    EXPECT_EQ(settings.auto_update_failed_version(), "v2.4.0");
    EXPECT_FALSE(QFile::exists(newest));
    EXPECT_TRUE(QFile::exists(first));
    QDir(first).removeRecursively();

    struct Case {
        const char* name;
        bool marker;
        const char* failed_version;
    };
    const Case cases[] = {
        {"attempted before", true, ""},
        {"failed before", false, "v2.3.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.store_value("app/auto_update_failed_version", QString(c.failed_version));
        const QString folder = write_prepared({identifier('3'), "v2.3.0"});
        if (c.marker)
            QFile(folder + "/auto_install").open(QIODevice::WriteOnly);
        AutoUpdater next(&settings, &controller);
        EXPECT_FALSE(next.install_prepared_update([&] { ++failed_calls; }));
        EXPECT_FALSE(QFile::exists(folder));
        EXPECT_EQ(settings.auto_update_failed_version(), "v2.3.0");
    }
    EXPECT_EQ(helper.record(), "apply " + identifier('2').toUtf8() + "\n");
    EXPECT_EQ(failed_calls, 1);
}

TEST_F(AutoUpdaterTest, NothingIsInstalledAtStartWhenRefusedOrSwitchedOff)
{
    const QString folder = write_prepared({identifier('1'), "v2.3.0"});
    settings.store_value("app/auto_update", false);
    EXPECT_FALSE(updater.install_prepared_update({}));
    EXPECT_TRUE(QFile::exists(folder + "/app.exe"));
    EXPECT_FALSE(QFile::exists(folder + "/auto_install"));
    EXPECT_EQ(settings.last_run_version(), APP_VERSION);

    // The application refuses (an export runs): the version is not tried again.
    struct ExportingHost : QuietHost {
        QString update_blocker() override { return "Finish exporting before updating. The download has been kept."; }
    } exporting;
    settings.store_value("app/auto_update", true);
    UpdateController refusing(&exporting, nullptr);
    AutoUpdater next(&settings, &refusing);
    EXPECT_FALSE(next.install_prepared_update({}));
    EXPECT_EQ(settings.auto_update_failed_version(), "v2.3.0");
    EXPECT_FALSE(QFile::exists(folder));
    EXPECT_TRUE(helper.record().isEmpty());
}

} // namespace
} // namespace velqa::test
