// The settings phase of a start as the start-up sequence runs it: location, migration, the
// process-wide manager and the machine store. Each start runs in a child process of its own,
// since the location and the manager are chosen once per process: a child started afresh, not
// forked, so that a choice an earlier test of this process made is not inherited.
#include "settings/data_location.h"
#include "settings/legacy_settings.h"
#include "settings/startup_notices.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/test_env.h"

#include "platform/base/machine_store.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velqa {
namespace {

void start_settings_phase()
{
    const DataLocation location = data_location();
    migrate_legacy_settings(location, legacy_settings_sources(location));
}

// Ends the child; it removes the folder it worked in first, since it leaves without running
// the destructors of its test (a child started afresh made that folder itself).
void exit_with_result(const QString& folder)
{
    QDir(folder).removeRecursively();
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(SettingsStart, FreshSandboxStartWritesNothingButWhatItIsAskedTo)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::Sandbox sandbox;
    EXPECT_EXIT(
        {
            qunsetenv("APPDATA");
            start_settings_phase();
            const QString expected_dir = sandbox.path() + "/roaming/Velqa";
            EXPECT_EQ(data_location().dir, expected_dir);
            EXPECT_FALSE(data_location().in_program_folder);

            ToolSettingsManager* manager = ToolSettingsManager::instance();
            EXPECT_EQ(manager, ToolSettingsManager::instance());
            EXPECT_EQ(manager->store()->fileName(), expected_dir + "/settings.ini");
            // The machine store is the platform's, in the sandbox's folders.
            ASSERT_NE(manager->machine_store(), nullptr);
            EXPECT_NE(manager->machine_store(), manager->store());
            EXPECT_TRUE(manager->machine_store()->fileName().startsWith(sandbox.path() + "/"));
            EXPECT_EQ(manager->read_key("has_run_before"), QVariant(false));
            manager->sync();
            EXPECT_FALSE(QFileInfo::exists(expected_dir + "/settings.ini")); // nothing was written
            EXPECT_TRUE(QDir(expected_dir).entryList(QDir::Files | QDir::Hidden).isEmpty());

            manager->store_for_path("app/has_run_before")->setValue("app/has_run_before", true);
            manager->sync();
            EXPECT_EQ(open_machine_store()->value("app/has_run_before").toString(), "true");
            EXPECT_TRUE(startup_notices().empty());
            exit_with_result(sandbox.path());
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SettingsStart, InstalledStartMigratesTheOlderStoreOnceAndKeepsMachineKeysThere)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir home;
    EXPECT_EXIT(
        {
            qunsetenv("VELQA_TEST_SANDBOX");
            qunsetenv("APPDATA");
            qputenv("HOME", home.path().toUtf8());
            qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
            qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());

            const platform::MachineStore machine;
            EXPECT_TRUE(machine.file_for_key("Software").startsWith(home.path() + "/config/"));
            auto old = machine.open_key("Software\\Velqa\\ToolSettings");
            old->setValue("app/hotkey", "ctrl+8");
            old->setValue("app/autostart_enabled", false);
            old->setValue("app/run_as_admin", true);
            old->sync();

            start_settings_phase();
            const QString settings_file = home.path() + "/config/Velqa/settings.ini";
            EXPECT_EQ(settings_file_path(data_location()), settings_file);
            QSettings copied(settings_file, QSettings::IniFormat);
            EXPECT_EQ(copied.allKeys(), QStringList{"app/hotkey"});
            EXPECT_TRUE(hkcu_key_exists("HKEY_CURRENT_USER\\Software\\Velqa\\Migrated"));
            EXPECT_FALSE(QFileInfo::exists(settings_file + ".migrating"));
            EXPECT_EQ(startup_notices().size(), 1u);

            EXPECT_EQ(open_machine_store()->value("app/run_as_admin").toString(), "true");
            ToolSettingsManager* manager = ToolSettingsManager::instance();
            EXPECT_NE(manager->machine_store(), manager->store());
            EXPECT_EQ(manager->read_key("hotkey"), QVariant(QString("ctrl+8")));
            EXPECT_EQ(manager->read_key("autostart_enabled"), QVariant(false));
            EXPECT_EQ(manager->read_key("run_as_admin"), QVariant(true));

            // A second start finds the file filled and copies nothing again.
            start_settings_phase();
            EXPECT_EQ(startup_notices().size(), 1u);
            exit_with_result(home.path());
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace velqa
