// The one-time copy of the older stores into an empty settings file, including a process killed
// between its steps.
#include "settings/legacy_settings.h"
#include "settings/startup_notices.h"
#include "tests/support/test_env.h"

#include "platform/base/machine_store.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace velqa {
namespace {

// The first two paths are the sources and the third is the key that marks them as copied. Values
// from the first keep their paths; those from the second gain a prefix, so geometry arrives as
// clipboard_window/geometry.
const QString kToolSettings = "HKEY_CURRENT_USER\\Software\\Velqa\\ToolSettings";
const QString kClipboardWindow = "HKEY_CURRENT_USER\\Software\\Velqa\\ClipboardWindow";
const QString kMigrated = "HKEY_CURRENT_USER\\Software\\Velqa\\Migrated";

// Members are built in the order they are declared: location takes its folder from sandbox and
// settings_file is derived from location, so this order must stay. Each test gets a new fixture
// object and with it a new sandbox.
class MigrationTest : public ::testing::Test {
  protected:
    // The list of notices outlives the single test and may already hold entries of earlier ones,
    // so its length is remembered and new_notices() looks only past it.
    void SetUp() override { notices_before = startup_notices().size(); }

    void fill_legacy_stores()
    {
        auto old = machine.open_key("Software\\Velqa\\ToolSettings");
        old->setValue("app/hotkey", "ctrl+8");
        old->setValue("pin/zoom_step", 15);
        old->setValue("custom/unknown", "kept");
        old->setValue("app/autostart_enabled", false); // machine-bound: stays where it is
        old->sync();
        auto clipboard = machine.open_key("Software\\Velqa\\ClipboardWindow");
        clipboard->setValue("geometry", "10,20");
        clipboard->sync();
    }

    QStringList new_notices() const
    {
        QStringList texts;
        // Each entry becomes level, space, text. The text is the unfilled template with its
        // {source} or {path} placeholders, so the expected strings need no sandbox paths.
        for (size_t i = notices_before; i < startup_notices().size(); ++i)
            texts << QString::number(startup_notices()[i].level) + " " + startup_notices()[i].message.text;
        return texts;
    }

    QStringList settings_keys() const
    {
        // A file that does not exist gives an empty list, which the tests take as the sign that
        // nothing was copied. Sorting makes the result comparable with kCopiedKeys.
        QStringList keys = QSettings(settings_file, QSettings::IniFormat).allKeys();
        keys.sort();
        return keys;
    }

    test::Sandbox sandbox;
    platform::MachineStore machine;
    DataLocation location{sandbox.path() + "/roaming/Velqa", false};
    QString settings_file = settings_file_path(location);
    std::vector<LegacySettingsSource> sources{{kToolSettings, kClipboardWindow, kMigrated}};
    size_t notices_before = 0;
};

// Kept in sorted order because settings_keys() sorts. These are three of the four tool settings
// plus the clipboard geometry; app/autostart_enabled is absent since machine-bound keys are not
// copied.
const QStringList kCopiedKeys = {"app/hotkey", "clipboard_window/geometry", "custom/unknown", "pin/zoom_step"};

TEST_F(MigrationTest, CopiesOrdinaryKeysOnceAndMarksTheSource)
{
    fill_legacy_stores();
    migrate_legacy_settings(location, sources);

    EXPECT_EQ(settings_keys(), kCopiedKeys);
    QSettings copied(settings_file, QSettings::IniFormat);
    EXPECT_EQ(copied.value("app/hotkey").toString(), "ctrl+8");
    EXPECT_EQ(copied.value("clipboard_window/geometry").toString(), "10,20");
    EXPECT_TRUE(hkcu_key_exists(kMigrated));
    EXPECT_EQ(machine.open_key("Software\\Velqa\\Migrated")->value("settings_file").toString(),
              QDir::toNativeSeparators(settings_file));
    EXPECT_FALSE(QFileInfo::exists(settings_file + ".migrating"));
    EXPECT_EQ(machine.open_key("Software\\Velqa\\ToolSettings")->allKeys().size(), 4); // source untouched
    EXPECT_EQ(new_notices(), QStringList{"20 已复制设置: {source} → {target}"});

    // A later start that finds the file emptied again only says so.
    QFile::remove(settings_file);
    // The mark of the first run still exists and outweighs the missing file: nothing is copied
    // again, so settings removed by the user do not come back.
    migrate_legacy_settings(location, sources);
    EXPECT_FALSE(QFileInfo::exists(settings_file));
    EXPECT_EQ(new_notices().last(), "20 旧设置已迁移过，不再复制: {source}");
}

TEST_F(MigrationTest, NeverWritesOverASettingsFileThatHoldsAKey)
{
    fill_legacy_stores();
    QSettings existing(settings_file, QSettings::IniFormat);
    existing.setValue("app/language", "de");
    existing.sync();

    migrate_legacy_settings(location, sources);
    EXPECT_EQ(settings_keys(), QStringList{"app/language"});
    EXPECT_FALSE(hkcu_key_exists(kMigrated));
    EXPECT_TRUE(new_notices().isEmpty());
}

TEST_F(MigrationTest, SkipsSourcesThatAreMissingOrHoldOnlyMachineBoundKeys)
{
    auto old = machine.open_key("Software\\Velqa\\ToolSettings");
    old->setValue("app/run_as_admin", true);
    old->setValue("clipboard/db_path", "/x");
    old->sync();
    // Three ways for a source to yield nothing: a key that does not exist, an INI file that does
    // not exist, and a key whose two values are both machine-bound. Even the last one must not be
    // marked.
    const std::vector<LegacySettingsSource> with_missing{{"HKEY_CURRENT_USER\\Software\\Absent", "", kMigrated},
                                                         {sandbox.path() + "/absent.ini", "", ""},
                                                         {kToolSettings, kClipboardWindow, kMigrated}};

    migrate_legacy_settings(location, with_missing);
    EXPECT_TRUE(settings_keys().isEmpty());
    EXPECT_FALSE(hkcu_key_exists(kMigrated));
    EXPECT_TRUE(new_notices().isEmpty());
}

TEST_F(MigrationTest, AnUnwritableSettingsFileLeavesTheSourceUnmarked)
{
    fill_legacy_stores();
    // A file where the settings folder should be: nothing can be written below it, root or not.
    QDir().mkpath(QFileInfo(location.dir).path());
    QFile blocker(location.dir);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    migrate_legacy_settings(location, sources);

    EXPECT_FALSE(QFileInfo::exists(settings_file));
    // The mark may only follow a successful write; set earlier, it would stop later starts from
    // copying settings that never arrived.
    EXPECT_FALSE(hkcu_key_exists(kMigrated));
    EXPECT_EQ(new_notices(), QStringList{"30 无法写入设置文件: {path}"});
}

TEST_F(MigrationTest, IniSpecsAndRegistryPathsOutsideTheUserHiveAreHandled)
{
    EXPECT_FALSE(hkcu_key_exists("HKEY_LOCAL_MACHINE\\Software\\Velqa\\ToolSettings"));
    EXPECT_FALSE(hkcu_key_exists("hkey_current_user\\..\\..\\etc"));
    EXPECT_EQ(open_legacy_store(QString()), nullptr);
    EXPECT_EQ(open_legacy_store(sandbox.path()), nullptr); // a folder is no INI file

    const QString old_ini = sandbox.path() + "/old.ini";
    // The temporary QSettings is destroyed at the end of this statement, which writes the file
    // before the migration opens it.
    QSettings(old_ini, QSettings::IniFormat).setValue("app/theme_color", "#000000");
    migrate_legacy_settings(location, {{old_ini, "", ""}});
    EXPECT_EQ(settings_keys(), QStringList{"app/theme_color"});
}

class InterruptedMigration : public MigrationTest, public ::testing::WithParamInterface<MigrationStep> {};

TEST_P(InterruptedMigration, LeavesTheOldOrTheNewStoreComplete)
{
    fill_legacy_stores();
    const MigrationStep stop_at = GetParam();
    // EXPECT_EXIT runs the call in a child process, and SIGKILL ends it without destructors or
    // handlers. The parent keeps its own memory and sees only what the child had put on disk by
    // then.
    EXPECT_EXIT(migrate_legacy_settings(location, sources,
                                        [stop_at](MigrationStep step) {
                                            if (step == stop_at)
                                                ::raise(SIGKILL);
                                        }),
                ::testing::KilledBySignal(SIGKILL), "");

    const QStringList after_kill = settings_keys();
    // Both outcomes are allowed, since the kill may come before or after the keys reach the file;
    // a part of them, such as three of the four, is not.
    EXPECT_TRUE(after_kill.isEmpty() || after_kill == kCopiedKeys) << after_kill.join(",").toStdString();
    EXPECT_EQ(machine.open_key("Software\\Velqa\\ToolSettings")->allKeys().size(), 4);

    // The next start completes the copy; a lock left by the killed process does not hold it up.
    migrate_legacy_settings(location, sources);
    EXPECT_EQ(settings_keys(), kCopiedKeys);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, InterruptedMigration,
                         ::testing::Values(MigrationStep::lock_taken, MigrationStep::keys_written,
                                           MigrationStep::settings_synced, MigrationStep::marker_written));

TEST(MachineStore, KeysMapToFilesInsideTheRootOnly)
{
    const platform::MachineStore store("/root-of-keys");
    // Backslashes become folders, letters become lower case and .ini is added. Folding the case
    // gives two spellings of one key the same file, as registry key names ignore case.
    EXPECT_EQ(store.file_for_key("Software\\Velqa\\ToolSettings"), "/root-of-keys/software/velqa/toolsettings.ini");
    EXPECT_EQ(store.file_for_key("SOFTWARE\\velqa\\TOOLSETTINGS"), store.file_for_key("Software\\Velqa\\ToolSettings"));
    // None of these may become a path: no name at all, a lone separator, a part that is .. or .
    // and could lead elsewhere, and a slash hidden inside a part.
    for (const char* bad : {"", "\\", "Software\\..\\..\\x", "Software\\.\\x", "Software\\a/b"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(store.file_for_key(bad).isEmpty());
        EXPECT_EQ(store.open_key(bad), nullptr);
    }
}

// A key holds what the settings file holds: its file is the owner's alone (0600) from its first
// value on, and stays so when the store writes it again.
TEST(MachineStore, KeyFilesAreTheOwnersAlone)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const platform::MachineStore store(root.path());
    const QString key = QStringLiteral("Software\\Velqa\\ToolSettings");
    const QString file = store.file_for_key(key);
    const QFileDevice::Permissions owner_only = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // On Unix, Qt also reports the rights of the current user in the User bits. Masking them
    // leaves owner, group and others, so a file of mode 0600 compares equal to owner_only.
    const auto mode = [&] {
        return QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    };
    {
        const std::unique_ptr<QSettings> opened = store.open_key(key);
        ASSERT_TRUE(opened);
        EXPECT_FALSE(store.key_exists(key)) << "a key without a value is none yet";
        opened->setValue(QStringLiteral("app/autostart_enabled"), true);
        opened->sync();
    }
    EXPECT_TRUE(store.key_exists(key));
    EXPECT_EQ(mode(), owner_only);
    {
        const std::unique_ptr<QSettings> again = store.open_key(key);
        again->setValue(QStringLiteral("app/language"), QStringLiteral("en"));
        again->sync();
    }
    EXPECT_EQ(mode(), owner_only);
    // A key file an older build left open to others is tightened when the key is opened.
    ASSERT_TRUE(QFile::setPermissions(file, owner_only | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // Only a read follows the opening, so the change from 0644 back to 0600 comes from open_key()
    // and not from a write.
    EXPECT_EQ(store.open_key(key)->value(QStringLiteral("app/language")).toString(), QStringLiteral("en"));
    EXPECT_EQ(mode(), owner_only);
}

} // namespace
} // namespace velqa
