/*
 * Exercises the environment helpers on a desktop-entry system: the program path inside a command,
 * the per-user folders, the autostart entry and the start-menu shortcut. Most tests hold a
 * test::Sandbox while they run, and the folder functions then resolve below its path. Autostart
 * entries are written through the platform functions, by hand or by set_startup_entry(), and read
 * back through read_startup_entry() and is_startup_entry_disabled(), so writer and reader are
 * checked against each other. Shortcuts go the same way through ensure_start_menu_shortcut() and
 * read_shortcut(). Tests that change environment variables save them first and put them back
 * before they end.
 */
#include "core/environment.h"
#include "core/global_constants.h"
#include "platform/base/desktop_entries.h"
#include "tests/support/desktop_entry_check.h"
#include "tests/support/log_capture.h"
#include "tests/support/print_qstring.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace velqa {
namespace {

// Creates the parent folders first, since QFile::open() does not, and truncates, so one path can
// be reused for case after case. ASSERT_TRUE needs a void function and returns only from this
// helper; the calling test goes on after a failure here.
void write_text(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// A file that cannot be opened gives a null string, so a contains() check on it simply fails.
QString environment_read_text(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(ProgramPath, OfCommand)
{
    // A closed pair of quotes ends the path and drops the arguments. An unquoted command is
    // returned whole, "--tray" included, and an opening quote without its partner is dropped with
    // the rest kept as path.
    const std::pair<QString, QString> cases[] = {
        {"\"C:\\Program Files\\Velqa\\velqa.exe\" --minimized", "C:\\Program Files\\Velqa\\velqa.exe"},
        {"  \"/opt/velqa/velqa\"  ", "/opt/velqa/velqa"},
        {"/opt/velqa/velqa --tray", "/opt/velqa/velqa --tray"},
        {"\"/opt/velqa/velqa --tray", "/opt/velqa/velqa --tray"},
        {"\"\"", ""},
        {"   ", ""},
    };
    for (const auto& [command, path] : cases) {
        SCOPED_TRACE(command.toStdString());
        EXPECT_EQ(program_path_of_command(command), path);
    }
}

TEST(EnvironmentFolders, FollowTheSandbox)
{
    const test::Sandbox sandbox;
    EXPECT_EQ(test_sandbox_variable(), sandbox.path());
    EXPECT_EQ(local_app_data_dir(), QDir(sandbox.path()).filePath("local/Velqa"));
    EXPECT_EQ(default_log_dir(), local_app_data_dir() + "/Logs");
    EXPECT_FALSE(QFileInfo::exists(local_app_data_dir())); // not created by asking
    EXPECT_FALSE(is_packaged_app());
}

// A child that ends with std::exit skips its frames' destructors; its process sandbox, with what
// was written into it, is still gone from the temporary folder afterwards.
TEST(EnvironmentFolders, TheProcessSandboxGoesWhenTheProcessExits)
{
    const QTemporaryDir temp;
    // An unset and an empty variable both read as an empty array here, so the restore below unsets
    // it in either case.
    const QByteArray saved_temp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toUtf8());
    // The block runs in a child process that inherits the TMPDIR set above. Its exit code carries
    // the verdict: 0 only if the sandbox lies in that folder, the variable names it and the file
    // was written. The parent can then look at what the child left behind.
    EXPECT_EXIT(
        {
            const QString sandbox = test::process_sandbox().path();
            QFile file(QDir(sandbox).filePath("settings.ini"));
            const bool written = sandbox.startsWith(temp.path() + "/") && test_sandbox_variable() == sandbox &&
                                 file.open(QIODevice::WriteOnly) && file.write("[app]\n") > 0 && file.flush();
            std::exit(written ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    if (saved_temp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", saved_temp);
    // Hidden entries are listed too, so a left-over dot file would also fail the comparison.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST(ChoiceLists, NormaliseStoredValues)
{
    // Case is ignored and the list's own spelling comes back. A value outside the list, or an
    // empty one, gives the fallback.
    EXPECT_EQ(normalized_choice("HDR", CAPTURE_ENGINES, "auto"), "hdr");
    EXPECT_EQ(normalized_choice("gdi", CAPTURE_ENGINES, "auto"), "auto");
    EXPECT_EQ(normalized_choice("", PNG_COMPRESSION_LEVELS, "medium"), "medium");
    EXPECT_EQ(current_language_code(), "ja"); // the start value, before any language switch
}

// ---- Autostart ----

class Autostart : public ::testing::Test {
  protected:
    // Asks for the folder at each call, while the fixture's sandbox is alive.
    QString entry_path() const { return QDir(platform::autostart_dir()).filePath(APP_NAME + ".desktop"); }
    // The fixture is built anew for each test, so no entry carries over from one test to the next.
    test::Sandbox sandbox;
};

TEST_F(Autostart, EntryIsWrittenReadTurnedOffAndRemoved)
{
    // Space, dollar, percent, quote and backslash all have a meaning in an Exec line. The writer
    // has to escape them and the reader has to undo it exactly for the two paths to compare equal.
    const QString program = "/opt/Velqa Apps/velqa $HOME 100% \"q\" back\\slash";
    EXPECT_TRUE(platform::autostart_dir().startsWith(sandbox.path()));
    ASSERT_EQ(platform::write_autostart_entry(APP_NAME, program), platform::EntryResult::done);
    EXPECT_EQ(test::desktop_entry_errors(entry_path()), QString());
    EXPECT_EQ(read_startup_entry(), program);
    EXPECT_FALSE(is_startup_entry_disabled());

    ASSERT_EQ(platform::set_autostart_entry_turned_off(APP_NAME, true), platform::EntryResult::done);
    // The newlines on both sides pin a whole line; a longer key that ends in "Hidden" would not
    // match.
    EXPECT_TRUE(environment_read_text(entry_path()).contains("\nHidden=true\n"));
    EXPECT_EQ(test::desktop_entry_errors(entry_path()), QString());
    EXPECT_TRUE(is_startup_entry_disabled());
    EXPECT_EQ(read_startup_entry(), program); // turned off is still an entry

    ASSERT_EQ(platform::set_autostart_entry_turned_off(APP_NAME, false), platform::EntryResult::done);
    EXPECT_FALSE(is_startup_entry_disabled());

    EXPECT_EQ(platform::remove_autostart_entry(APP_NAME), platform::EntryResult::done);
    EXPECT_FALSE(QFileInfo::exists(entry_path()));
    EXPECT_EQ(read_startup_entry(), std::nullopt);
    // Without an entry, removing and turning off both report not_found instead of done, and
    // turning off does not count as writing a new one.
    EXPECT_EQ(platform::remove_autostart_entry(APP_NAME), platform::EntryResult::not_found);
    EXPECT_EQ(platform::set_autostart_entry_turned_off(APP_NAME, true), platform::EntryResult::not_found);
}

TEST_F(Autostart, EntriesWrittenByOthersAreReadByTheirRules)
{
    struct Case {
        const char* name;
        QByteArray file;
        // nullopt stands for an entry that names no program to start.
        std::optional<QString> program;
        bool turned_off;
    };
    // An unquoted Exec is split here, unlike in program_path_of_command(): "/opt/velqa/velqa %U"
    // reads as "/opt/velqa/velqa". Exec counts only inside [Desktop Entry], and only when the type
    // is Application.
    const Case cases[] = {
        {"quoted program with an argument",
         "[Desktop Entry]\nType=Application\nName=Velqa\nExec=\"/opt/velqa/velqa\" --tray\n", "/opt/velqa/velqa",
         false},
        {"unquoted program with a field code", "[Desktop Entry]\nType=Application\nName=V\nExec=/opt/velqa/velqa %U\n",
         "/opt/velqa/velqa", false},
        {"switched off the session's way",
         "[Desktop Entry]\nType=Application\nName=V\nExec=velqa\nX-GNOME-Autostart-enabled=false\n", "velqa", true},
        {"no Exec", "[Desktop Entry]\nType=Application\nName=V\n", std::nullopt, false},
        {"not an application", "[Desktop Entry]\nType=Link\nName=V\nURL=file:///x\n", std::nullopt, false},
        {"keys outside the main group do not count",
         "[Other]\nExec=/bin/evil\n[Desktop Entry]\nType=Application\nName=V\nExec=/opt/v\n", "/opt/v", false},
        {"no main group", "Exec=/bin/sh\n", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_text(entry_path(), c.file);
        EXPECT_EQ(read_startup_entry(), c.program);
        // An entry without a readable program still counts as not turned off, so the two answers
        // are independent.
        EXPECT_EQ(is_startup_entry_disabled(), c.turned_off);
    }
}

// The sandbox moves where the entry is written, not whether: a start in it takes a user's road.
TEST_F(Autostart, WriterWritesIntoTheSandbox)
{
    const test::LogCapture log;
    set_startup_entry(true);
    // Gathered while the entry exists; the next call to the writer removes the file that both
    // reads need.
    const auto program = read_startup_entry();
    const QString errors = test::desktop_entry_errors(entry_path());
    set_startup_entry(false);
    const bool removed = !QFileInfo::exists(entry_path());
    EXPECT_TRUE(entry_path().startsWith(sandbox.path()));
    // An empty optional compares unequal to the path, so a missing entry fails the check without
    // being dereferenced.
    EXPECT_EQ(program, QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
    EXPECT_EQ(errors, QString());
    EXPECT_TRUE(removed);
    // The log tells what this system keeps: an entry, not a registry it does not have.
    const QString written = log.text();
    // The expected text has the opening quote but no closing one, which leaves open what follows
    // the program path in the log line.
    EXPECT_TRUE(written.contains(QStringLiteral("Autostart entry written: \"") +
                                 QDir::toNativeSeparators(QCoreApplication::applicationFilePath())))
        << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("Autostart entry removed"))) << written.toStdString();
    EXPECT_FALSE(written.contains(QStringLiteral("registry"), Qt::CaseInsensitive)) << written.toStdString();
}

// The writer outside the sandbox, pointed at a private configuration folder.
TEST(AutostartWriter, EntersAndRemovesTheRunningProgram)
{
    QTemporaryDir config;
    const QByteArray previous_config = qgetenv("XDG_CONFIG_HOME");
    const QByteArray previous_sandbox = qgetenv("VELQA_TEST_SANDBOX");
    // With this variable set, the writer would go to the sandbox and not to XDG_CONFIG_HOME.
    qunsetenv("VELQA_TEST_SANDBOX");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // Put together by hand instead of through platform::autostart_dir(), so the test also pins the
    // "autostart" subfolder.
    const QString entry = config.path() + "/autostart/" + APP_NAME + ".desktop";

    set_startup_entry(true);
    const auto program = read_startup_entry();
    set_startup_entry(false);
    set_startup_entry(false); // nothing left to remove: no failure
    // This would also hold if nothing had ever been written; the check of program below shows that
    // the entry was there.
    const bool removed = !QFileInfo::exists(entry);

    // The checks come after this restore, so a failing one cannot leave the changed variables to
    // later tests.
    qputenv("XDG_CONFIG_HOME", previous_config);
    if (previous_config.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    if (!previous_sandbox.isEmpty())
        qputenv("VELQA_TEST_SANDBOX", previous_sandbox);
    EXPECT_EQ(program, QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
    EXPECT_TRUE(removed);
}

// ---- Start-menu shortcut ----

class StartMenuShortcut : public ::testing::Test {
  protected:
    // The sandbox member is already built when SetUp() runs, so the folder lies inside it. Only
    // the path is formed: EmptyFolderOrNameDoesNothing relies on the folder not existing yet.
    void SetUp() override { folder = QDir(start_menu_programs_dir()).filePath("Velqa Tools"); }
    QString link(const QString& name) const { return QDir(folder).filePath(name + platform::shortcut_suffix()); }

    test::Sandbox sandbox;
    QString folder;
    const QString target = "/opt/velqa/bin/velqa";
    // The id decides ownership: a shortcut that carries it may be rewritten or removed, one with
    // another id is left alone.
    const QString app_id = "velqa.app";
};

TEST_F(StartMenuShortcut, IsCreatedReadBackAndValid)
{
    EXPECT_TRUE(start_menu_programs_dir().startsWith(sandbox.path()));
    ensure_start_menu_shortcut(folder, "Velqa", {}, target, app_id);
    const ShortcutInfo info = read_shortcut(link("Velqa"));
    EXPECT_EQ(info.target, target);
    EXPECT_EQ(info.app_id, app_id);
    EXPECT_EQ(test::desktop_entry_errors(link("Velqa")), QString());
    // The working folder is derived from the target: "/opt/velqa/bin/velqa" gives
    // "/opt/velqa/bin".
    EXPECT_TRUE(environment_read_text(link("Velqa")).contains("\nPath=/opt/velqa/bin\n"));
}

TEST_F(StartMenuShortcut, KeepsOthersShortcutsAndRefreshesItsOwn)
{
    // Under the current name: the user's own shortcut (another app id) stays as it is.
    ASSERT_TRUE(create_shortcut(link("Velqa"), "/usr/bin/other", "someone.else"));
    ensure_start_menu_shortcut(folder, "Velqa", {}, target, app_id);
    EXPECT_EQ(read_shortcut(link("Velqa")).target, "/usr/bin/other");

    // Ours with an old target is rewritten.
    ASSERT_TRUE(create_shortcut(link("Velqa"), "/old/velqa", app_id));
    ensure_start_menu_shortcut(folder, "Velqa", {}, target, app_id);
    EXPECT_EQ(read_shortcut(link("Velqa")).target, target);

    // Ours with the right target is not written again.
    write_text(link("Velqa"), environment_read_text(link("Velqa")).toUtf8() + "X-Marker=kept\n");
    ensure_start_menu_shortcut(folder, "Velqa", {}, target, app_id);
    // Writing the shortcut again would drop the added line, so its presence shows that the file
    // was not touched.
    EXPECT_TRUE(environment_read_text(link("Velqa")).contains("X-Marker=kept"));
}

TEST_F(StartMenuShortcut, RemovesOnlyItsOwnLegacyNames)
{
    ASSERT_TRUE(create_shortcut(link("Velqa Old"), "/old/velqa", app_id));
    ASSERT_TRUE(create_shortcut(link("Velqa Foreign"), "/old/velqa", "someone.else"));
    ASSERT_TRUE(create_shortcut(link("velqa"), "/old/velqa", app_id));
    // "Never There" has no file, and such a name is passed over without disturbing the others.
    ensure_start_menu_shortcut(folder, "Velqa", {"Velqa Old", "Velqa Foreign", "Never There", "velqa", "Velqa"}, target,
                               app_id);
    EXPECT_FALSE(QFileInfo::exists(link("Velqa Old")));
    // It has the same target as the removed "Velqa Old", so the app id alone made the difference.
    EXPECT_TRUE(QFileInfo::exists(link("Velqa Foreign")));
    // File names differ by case here, so "velqa" is a legacy file of its own; the current name
    // among the legacy names never deletes the current shortcut.
    EXPECT_FALSE(QFileInfo::exists(link("velqa")));
    EXPECT_EQ(read_shortcut(link("Velqa")).target, target);
}

TEST_F(StartMenuShortcut, EmptyFolderOrNameDoesNothing)
{
    ensure_start_menu_shortcut({}, "Velqa", {}, target, app_id);
    ensure_start_menu_shortcut(folder, {}, {}, target, app_id);
    // An empty name leaves no trace either: the folder is not created ahead of the shortcut.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(StartMenuShortcut, UnreadableShortcutHasEmptyFields)
{
    write_text(link("Broken"), "not a desktop file\n");
    const ShortcutInfo broken = read_shortcut(link("Broken"));
    EXPECT_TRUE(broken.target.isEmpty());
    EXPECT_TRUE(broken.app_id.isEmpty());
    // A missing file reads like a malformed one, so an empty target is the sign that there is no
    // usable shortcut.
    EXPECT_TRUE(read_shortcut(link("Missing")).target.isEmpty());
}

} // namespace
} // namespace velqa
