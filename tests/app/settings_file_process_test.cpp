// The resident over a settings folder of its own that it cannot write (a read-only folder, a full
// disk) and over a settings file that does not read whole. The user is told once, in words, why
// the settings cannot be saved or where the file as it was is kept; the log says the system's
// reason and never that the settings were saved; the file stays whole.
#include "tests/app/program_run.h"
#include "tests/support/accessible_controls.h"
#include "tests/support/print_qstring.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace velqa {
namespace {

using test::wait_until;

constexpr int kSettingsFileWaitMs = 30000;

class SettingsFileProcess : public ::testing::Test {
  protected:
    void SetUp() override
    {
        QSettings stored(settings_file(), QSettings::IniFormat);
        stored.setValue(QStringLiteral("app/log_level"), QStringLiteral("DEBUG"));
        // The tray's balloon is read back as a user's screen reader reads it.
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }
    void TearDown() override { qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"); }

    QString log_text() const { return test::sandbox_log_text(sandbox.path()); }
    QString settings_folder() const { return sandbox.path() + QStringLiteral("/roaming/Velqa"); }
    QString settings_file() const { return settings_folder() + QStringLiteral("/settings.ini"); }
    bool balloon_shown(const test::ProgramRun& run, const QString& text) const
    {
        return bool(test::shown_control(run.process.processId(), QStringLiteral("label"), text));
    }
    static QByteArray bytes_of(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unread");
    }
    QString not_saved_words(const QString& cause) const
    {
        return QStringLiteral("Settings cannot be saved to %1: %2. Changes made now are lost when the program ends "
                              "unless the file can be written again before.")
            .arg(QDir::toNativeSeparators(settings_file()), cause);
    }
    // Started over launcher, told words, the log's line of the failure naming reason once; the
    // settings file as the program sees it (through its root while it runs) held before.
    void expect_told_once(const QStringList& launcher, const QString& words, const char* reason)
    {
        const QByteArray before = bytes_of(settings_file());
        test::ProgramRun run({}, QProcess::MergedChannels, {}, launcher);
        ASSERT_TRUE(test::wait_for_start(run, sandbox.path(), kSettingsFileWaitMs)) << log_text().toStdString();
        EXPECT_TRUE(wait_until([&] { return balloon_shown(run, words); }, kSettingsFileWaitMs))
            << log_text().toStdString();
        const QString seen = QStringLiteral("/proc/%1/root%2").arg(run.process.processId()).arg(settings_file());
        EXPECT_EQ(bytes_of(seen), before) << "the file stays whole";
        run.process.terminate();
        EXPECT_EQ(run.finish(20000), 0);
        const QString text = log_text().mid(run.log_start);
        const QString logged = QStringLiteral("Settings cannot be saved to %1: ").arg(settings_file());
        EXPECT_EQ(text.count(logged), 1) << text.toStdString();
        const qsizetype line = text.indexOf(logged);
        EXPECT_TRUE(text.mid(line, text.indexOf('\n', line) - line).contains(QLatin1String(reason)))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Settings saved"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Program exited normally"))) << text.toStdString();
    }

    test::Sandbox sandbox;
};

TEST_F(SettingsFileProcess, AReadOnlySettingsFolderIsToldOnce)
{
    // chmod does not stop root: a read-only bind mount does, for the program alone.
    const QStringList launcher = test::in_private_mounts(
        QStringLiteral("mount --bind \"$1\" \"$1\" && mount -o remount,ro,bind \"$1\" \"$1\""), settings_folder());
    if (const QString refusal = test::private_mounts_refusal(launcher); !refusal.isEmpty())
        GTEST_SKIP() << refusal.toStdString();
    const QByteArray before = bytes_of(settings_file());
    const QStringList files = QDir(settings_folder()).entryList(QDir::Files | QDir::Hidden);
    expect_told_once(launcher, not_saved_words(QStringLiteral("its folder cannot be written")),
                     "Read-only file system");
    EXPECT_EQ(bytes_of(settings_file()), before);
    EXPECT_EQ(QDir(settings_folder()).entryList(QDir::Files | QDir::Hidden), files) << "nothing is written there";
}

TEST_F(SettingsFileProcess, AFullDiskIsToldOnce)
{
    // A small disk of its own holding the settings file, filled to the last byte before the start.
    const QString seed = sandbox.path() + QStringLiteral("/seed.ini");
    ASSERT_TRUE(QFile::copy(settings_file(), seed));
    const QStringList launcher = test::in_private_mounts(
        QStringLiteral("mount -t tmpfs -o size=256k,mode=0700 velqa-small-disk \"$1\" && cp \"%1\" \"$1/settings.ini\" "
                       "&& { dd if=/dev/zero of=\"$1/filler\" bs=4k 2>/dev/null; true; }")
            .arg(seed),
        settings_folder());
    if (const QString refusal = test::private_mounts_refusal(launcher); !refusal.isEmpty())
        GTEST_SKIP() << refusal.toStdString();
    expect_told_once(launcher, not_saved_words(QStringLiteral("the disk is full")), "No space left on device");
}

// A damaged section header: everything after it would go with the start's first write. The file
// as it was is kept beside the new one, the log and the user say where, and what it held before
// the damage still reads.
TEST_F(SettingsFileProcess, ADamagedFileIsKeptBesideTheNewOneAndToldOnce)
{
    const QByteArray damaged = bytes_of(settings_file()) + "\n[clip\"oard]\nhistory_limit=5\n[pin]\nzoom_step=30\n";
    {
        QFile file(settings_file());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(damaged), damaged.size());
    }
    test::ProgramRun run({});
    ASSERT_TRUE(test::wait_for_start(run, sandbox.path(), kSettingsFileWaitMs)) << log_text().toStdString();
    const QStringList copies = QDir(settings_folder()).entryList({"settings.ini.damaged-*"}, QDir::Files);
    ASSERT_EQ(copies.size(), 1) << log_text().toStdString();
    const QString copy = settings_folder() + QLatin1Char('/') + copies.front();
    EXPECT_EQ(bytes_of(copy), damaged);
    const QString words = QStringLiteral("The settings file %1 could not be read whole. The file as it was is kept as "
                                         "%2; the settings that could not be read take their defaults.")
                              .arg(QDir::toNativeSeparators(settings_file()), QDir::toNativeSeparators(copy));
    EXPECT_TRUE(wait_until([&] { return balloon_shown(run, words); }, kSettingsFileWaitMs)) << log_text().toStdString();
    run.process.terminate();
    EXPECT_EQ(run.finish(20000), 0);
    const QString text = log_text().mid(run.log_start);
    EXPECT_EQ(
        text.count(QStringLiteral("The settings file %1 could not be read whole; the file as it was is kept as %2")
                       .arg(QDir::toNativeSeparators(settings_file()), QDir::toNativeSeparators(copy))),
        1)
        << text.toStdString();
    // The next start finds a file that reads whole: nothing more is kept or told.
    test::ProgramRun again({});
    ASSERT_TRUE(test::wait_for_start(again, sandbox.path(), kSettingsFileWaitMs)) << log_text().toStdString();
    again.process.terminate();
    EXPECT_EQ(again.finish(20000), 0);
    EXPECT_EQ(QDir(settings_folder()).entryList({"settings.ini.damaged-*"}, QDir::Files), copies);
    EXPECT_FALSE(log_text().mid(again.log_start).contains(QStringLiteral("could not be read whole")));
}

} // namespace
} // namespace velqa
