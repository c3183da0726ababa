// The settings file's own faults: a file that did not read whole is kept as it was beside the
// rewritten one, and a file that cannot be written makes sync say so, once per cause, until a
// write succeeds again.
#include "settings/settings_file_health.h"
#include "settings/startup_notices.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <vector>

namespace velqa {
namespace {

class SettingsFileHealth : public ::testing::Test {
  protected:
    SettingsFileHealth()
    {
        flush_startup_notices(); // what earlier cases queued: no logger runs here
        set_settings_notice_receiver([this](const SettingsFileNotice& notice) { told.push_back(notice); });
    }
    ~SettingsFileHealth() override
    {
        set_settings_notice_receiver({});
        flush_startup_notices();
    }

    void write_file(const QByteArray& bytes) const
    {
        QFile file(ini_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QStringList copies() const { return QDir(sandbox.path()).entryList({"settings.ini.damaged-*"}, QDir::Files); }
    bool logged(const char* template_text) const
    {
        for (const StartupNotice& notice : startup_notices())
            if (notice.message.text == QString::fromUtf8(template_text))
                return true;
        return false;
    }

    test::Sandbox sandbox;
    QString ini_path = sandbox.path() + "/settings.ini";
    std::vector<SettingsFileNotice> told;
};

// A damaged section header stops the reading: everything after it would be gone with the next
// write. The file as it was is kept beside it first, the user told which copy holds it.
TEST_F(SettingsFileHealth, AFileThatDidNotReadWholeIsKeptBesideTheRewrittenOne)
{
    const QByteArray damaged = "[app]\nlog_retention_days=30\n[clip\"oard]\nhistory_limit=5\n[pin]\nzoom_step=3\n";
    write_file(damaged);
    {
        QSettings store(ini_path, QSettings::IniFormat);
        ToolSettingsManager manager(&store, nullptr);
        ASSERT_EQ(copies().size(), 1);
        QFile copy(sandbox.path() + "/" + copies().front());
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), damaged);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].kind, SettingsFileNotice::Kind::kept_aside);
        EXPECT_EQ(told[0].file, QDir::toNativeSeparators(ini_path));
        EXPECT_EQ(told[0].copy, QDir::toNativeSeparators(copy.fileName()));
        EXPECT_TRUE(logged("设置文件 {file} 未能完整读取，原文件已保留为 {copy}，读不到的设置取默认值"));
        // What was read still reads; the rest takes its defaults.
        EXPECT_EQ(manager.log_retention_days(), 30);
        EXPECT_EQ(manager.pin_zoom_step(), 10);
        manager.set_log_retention_days(14);
        EXPECT_TRUE(manager.sync());
    }
    // The rewritten file reads whole: no second copy, nothing told.
    told.clear();
    QSettings again(ini_path, QSettings::IniFormat);
    ToolSettingsManager manager(&again, nullptr);
    EXPECT_EQ(copies().size(), 1);
    EXPECT_TRUE(told.empty());
}

TEST_F(SettingsFileHealth, AStartThatWroteNothingMakesNoSecondCopyOfTheSameDamage)
{
    write_file("[app]\nx=1\n[bro\"ken]\ny=2\n");
    for (int start = 0; start < 2; ++start) {
        QSettings store(ini_path, QSettings::IniFormat);
        ToolSettingsManager manager(&store, nullptr);
    }
    EXPECT_EQ(copies().size(), 1);
    EXPECT_EQ(told.size(), 1u);
    EXPECT_TRUE(logged("设置文件 {file} 未能完整读取，原文件此前已保留为 {copy}"));
}

TEST_F(SettingsFileHealth, AWholeFileIsLeftAlone)
{
    const QByteArray files[] = {"", "; a comment\n\n[app]\nx=1\n[General]\ny=2\n", "[tools]\npen\\width=3\n"};
    for (const QByteArray& bytes : files) {
        write_file(bytes);
        QSettings store(ini_path, QSettings::IniFormat);
        ToolSettingsManager manager(&store, nullptr);
    }
    EXPECT_TRUE(copies().isEmpty());
    EXPECT_TRUE(told.empty());
}

// A write that fails (here: past the process's file size limit, as on a full disk) is no save:
// sync says false, the reason is logged and told once however often it is tried, the file keeps
// what it held, and the change goes with the first sync that can write again.
TEST_F(SettingsFileHealth, ASettingThatCannotBeWrittenIsToldOnceAndSavedWhenItCanBe)
{
    write_file("[app]\nlog_retention_days=30\n");
    QSettings store(ini_path, QSettings::IniFormat);
    ToolSettingsManager manager(&store, nullptr);
    {
        const test::FileSizeLimit limit(64);
        ASSERT_TRUE(limit.active());
        for (int attempt = 0; attempt < 3; ++attempt) {
            manager.set_log_retention_days(40 + attempt);
            manager.set_value("clipboard_history_limit", QString(200, '9'));
            EXPECT_FALSE(manager.sync());
        }
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, SettingsFileNotice::Kind::not_saved);
    EXPECT_EQ(told[0].cause, SettingsFileNotice::Cause::disk_full);
    EXPECT_EQ(told[0].file, QDir::toNativeSeparators(ini_path));
    EXPECT_TRUE(logged("设置无法保存到 {file}: {reason}"));
    // The file's bytes: another QSettings of this process would share the unsaved values.
    const auto on_disk = [this] {
        QFile file(ini_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_EQ(on_disk(), "[app]\nlog_retention_days=30\n") << "the file stays as it was";
    EXPECT_TRUE(manager.sync());
    EXPECT_TRUE(on_disk().contains("log_retention_days=42")) << on_disk().constData();
    EXPECT_TRUE(logged("设置又能保存到 {file} 了"));
    EXPECT_EQ(told.size(), 1u);
}

// Said before the tray listens (the settings open first at a start): handed over when it does.
TEST(SettingsNotices, WhatIsToldBeforeAReceiverIsHandedToIt)
{
    set_settings_notice_receiver({});
    SettingsFileNotice notice;
    notice.file = "early";
    tell_settings_notice(notice);
    std::vector<QString> heard;
    set_settings_notice_receiver([&heard](const SettingsFileNotice& told) { heard.push_back(told.file); });
    tell_settings_notice(SettingsFileNotice{});
    set_settings_notice_receiver({});
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], "early");
}

} // namespace
} // namespace velqa
