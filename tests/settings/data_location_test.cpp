// Where the settings file lives and the path helpers the move relies on.
#include "settings/data_location.h"
#include "settings/legacy_settings.h"
#include "tests/support/test_env.h"

#include "platform/base/user_folders.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace velqa {
namespace {

class DataLocationTest : public ::testing::Test {
  protected:
    // Creates the parent folders and an empty file. A failed ASSERT returns from this helper only,
    // so the calling test carries on.
    void make_file(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Must stay the first member: members are initialised in order of declaration, and both paths
    // below are built from it.
    test::Sandbox sandbox;
    QString program = sandbox.path() + "/app";
    QString roaming = sandbox.path() + "/roam";
};

// Starts with neither folder present, which selects the roaming side with "/Velqa" appended. Only
// the file check can turn that round.
TEST_F(DataLocationTest, ProgramFolderWinsOnlyWithARegularSettingsFile)
{
    EXPECT_EQ(choose_data_location(program, roaming).dir, roaming + "/Velqa");
    EXPECT_FALSE(choose_data_location(program, roaming).in_program_folder);

    QDir().mkpath(program + "/settings.ini"); // a folder of that name does not count
    EXPECT_FALSE(choose_data_location(program, roaming).in_program_folder);
    // The folder has to go before the next step, because a file of the same name could not be
    // created beside it.
    QDir(program).rmdir("settings.ini");

    make_file(program + "/settings.ini"); // empty, and still portable
    // The folder "sub" does not exist. The path is cleaned as text, so the result is the plain
    // program folder without a trailing slash.
    const DataLocation portable = choose_data_location(program + "/./sub/../", roaming);
    EXPECT_TRUE(portable.in_program_folder);
    EXPECT_EQ(portable.dir, program);
    EXPECT_EQ(settings_file_path(portable), program + "/settings.ini");

    EXPECT_FALSE(choose_data_location(QString(), roaming).in_program_folder);
}

// An empty APPDATA is treated like an unset one. Taking it literally would give an empty base
// folder.
TEST_F(DataLocationTest, RoamingBaseIsAppDataOrTheConfigFolder)
{
    // The environment belongs to the whole process, so the old value is put back at the end.
    const QByteArray previous = qgetenv("APPDATA");
    qputenv("APPDATA", roaming.toUtf8());
    EXPECT_EQ(roaming_base_dir(), roaming);
    qputenv("APPDATA", "");
    EXPECT_EQ(roaming_base_dir(), platform::roaming_app_data_dir());
    qunsetenv("APPDATA");
    EXPECT_EQ(roaming_base_dir(), platform::roaming_app_data_dir());
    // qgetenv returns an empty array for both an unset and an empty variable, so in either case
    // the variable simply stays unset.
    if (!previous.isEmpty())
        qputenv("APPDATA", previous);
}

// The sandbox stands in for the program's folder and the machine store; the migration reads its keys.
TEST_F(DataLocationTest, SandboxMovesTheProgramFolderAndMigratesFromItsOwnStore)
{
    EXPECT_FALSE(data_location().in_program_folder);
    // The braces build a location from its folder and the flag for the program folder. The size is
    // asserted first because the element is then read by index.
    const auto sources = legacy_settings_sources({roaming, false});
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].settings_spec, "HKEY_CURRENT_USER\\Software\\Velqa\\ToolSettings");
    EXPECT_EQ(program_settings_dir(), sandbox.path() + "/program");
    EXPECT_EQ(move_roaming_base_dir(), sandbox.path() + "/roaming");

    // A location in the program folder owns no registry keys, while the roaming one owns a single
    // group of three.
    EXPECT_TRUE(owned_registry_keys({program, true}).empty());
    const auto owned = owned_registry_keys({roaming, false});
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_EQ(owned[0].settings_spec, "HKEY_CURRENT_USER\\Software\\Velqa\\ToolSettings");
    EXPECT_EQ(owned[0].clipboard_window_spec, "HKEY_CURRENT_USER\\Software\\Velqa\\ClipboardWindow");
    EXPECT_EQ(owned[0].marker_spec, "HKEY_CURRENT_USER\\Software\\Velqa\\Migrated");
}

// Paths are compared after textual cleaning, without asking the file system, so none of these
// files need exist. Two empty paths count as different: no path is not the same file as no path.
TEST(SameFilePath, ComparesCleanedPathsAsThisPlatformDoes)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"", "", false},
        {"/x/settings.ini", "/x/settings.ini", true},
        {"/x/./y/../settings.ini", "/x/settings.ini", true},
        {"/x//settings.ini", "/x/settings.ini", true},
        {"\\x\\settings.ini", "/x/settings.ini", false}, // a backslash is a file-name character here
        {"/x/", "/x", true},
        {"/x/Settings.ini", "/x/settings.ini", false}, // file names compare with case here
        {"x/settings.ini", "/x/settings.ini", false},  // never made absolute
    };
    for (const Case& c : cases) {
        // The first operand is made a std::string because two char pointers cannot be added.
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(same_file_path(c.a, c.b), c.same);
    }
}

// Asking whether a folder is writable creates it along with its missing parents, so the call has a
// lasting effect. The probe file itself must be gone afterwards.
TEST_F(DataLocationTest, WritableProbeCreatesTheFolderAndLeavesNoFile)
{
    EXPECT_FALSE(is_dir_writable(QString()));
    const QString nested = sandbox.path() + "/a/b/c";
    EXPECT_TRUE(is_dir_writable(nested));
    EXPECT_TRUE(QDir(nested).isEmpty());
    // A regular file is not a folder, and no folder can be created beneath it either.
    make_file(sandbox.path() + "/plain");
    EXPECT_FALSE(is_dir_writable(sandbox.path() + "/plain"));
    EXPECT_FALSE(is_dir_writable(sandbox.path() + "/plain/child"));

    // Root may write regardless of mode bits, so the checks below would fail. Those above have
    // already run.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    // Mode 0500 lets the owner list and enter the folder but create nothing in it. The last step
    // gives write permission back, so the folder can be changed and removed again.
    const QString locked = sandbox.path() + "/locked";
    QDir().mkpath(locked);
    ::chmod(QFile::encodeName(locked).constData(), 0500);
    EXPECT_FALSE(is_dir_writable(locked));
    EXPECT_FALSE(is_dir_writable(locked + "/child"));
    ::chmod(QFile::encodeName(locked).constData(), 0700);
}

} // namespace
} // namespace velqa
