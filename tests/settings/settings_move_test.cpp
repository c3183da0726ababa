// Moving the settings file between the program folder and the roaming folder, and the start-up
// reconciliation of the start-at-sign-in settings.
#include "settings/data_location.h"
#include "settings/startup_notices.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace velqa {
namespace {

// Mode 0500 still lets the owner list and enter the folder, so files in it stay readable, but none
// can be created, renamed or removed there. That is the refusal a move has to cope with.
void set_writable(const QString& dir, bool writable)
{
    ::chmod(QFile::encodeName(dir).constData(), writable ? 0700 : 0500);
}

// Changes the links themselves, not what they point to, so nothing outside the tree changes owner.
// The root gets its own call because the iterator yields just what lies below it.
void chown_tree(const QString& root, uid_t uid, gid_t gid)
{
    ::lchown(QFile::encodeName(root).constData(), uid, gid);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ::lchown(QFile::encodeName(it.next()).constData(), uid, gid);
}

// Folder permissions do not bind root; as root the body runs in a child process as "nobody",
// owning the sandbox.
void as_unprivileged_user(const QString& sandbox, const std::function<void()>& body)
{
    // Without root the permissions already bind, so the body runs in this process and its failures
    // count directly.
    if (::geteuid() != 0) {
        body();
        return;
    }
    constexpr uid_t kNobody = 65534;
    // The group is changed before the user, since setgid is no longer allowed once root is given
    // up. Failed expectations in the child don't reach the parent, so they travel as exit code 1,
    // and a failed switch of user as 2. _exit skips destructors, which leaves the sandbox for the
    // parent to remove. What the body changes in memory is lost with the child; what it changes on
    // disk stays.
    EXPECT_EXIT(
        {
            chown_tree(sandbox, kNobody, kNobody);
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(2);
            body();
            ::_exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Each test starts with the settings in the roaming folder and one value set but not yet synced,
// and calls move() to carry them over or back. The data location is state of the whole process, so
// it is saved before and restored after. Tests that need the file on disk beforehand sync the
// store first.
class SettingsMoveTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        saved_location = data_location();
        QDir().mkpath(roaming_dir);
        store = std::make_unique<QSettings>(roaming_file, QSettings::IniFormat);
        manager = std::make_unique<ToolSettingsManager>(store.get(), nullptr);
        store->setValue("app/hotkey", "ctrl+6");
    }

    void TearDown() override
    {
        // The sandbox is removed after TearDown, when its members are destroyed, and a folder left
        // at 0500 could not be emptied. A folder that was not created makes chmod fail, which does
        // no harm here.
        set_writable(roaming_dir, true);
        set_writable(program_dir, true);
        set_data_location(saved_location);
    }

    // An empty string means success; otherwise the result is the native path of the folder or file
    // that stopped the move.
    QString move(bool to_program) { return manager->relocate_settings_file(to_program, program_dir, roaming_base); }

    // Declaration order matters: the paths below are built from the sandbox, and the manager holds
    // a plain pointer to the store, so it must be destroyed before the store, and the sandbox
    // last.
    test::Sandbox sandbox;
    QString program_dir = sandbox.path() + "/program";
    QString roaming_base = sandbox.path() + "/roaming";
    QString roaming_dir = roaming_base + "/Velqa";
    QString roaming_file = roaming_dir + "/settings.ini";
    QString program_file = program_dir + "/settings.ini";
    DataLocation saved_location;
    std::unique_ptr<QSettings> store;
    std::unique_ptr<ToolSettingsManager> manager;
};

TEST_F(SettingsMoveTest, MovesTheFileAndSwitchesTheStore)
{
    // The hotkey from SetUp has not been synced by the test, so finding it after the move shows
    // that pending values go along.
    ASSERT_EQ(move(true), QString());
    EXPECT_FALSE(QFileInfo::exists(roaming_file));
    EXPECT_FALSE(QFileInfo::exists(program_file + ".part"));
    EXPECT_EQ(manager->store()->fileName(), program_file);
    EXPECT_EQ(manager->read_key("hotkey"), QVariant(QString("ctrl+6")));
    EXPECT_EQ(data_location().dir, program_dir);
    EXPECT_TRUE(data_location().in_program_folder);

    ASSERT_EQ(move(false), QString());
    EXPECT_FALSE(QFileInfo::exists(program_file));
    EXPECT_EQ(manager->store()->fileName(), roaming_file);
    EXPECT_EQ(QSettings(roaming_file, QSettings::IniFormat).value("app/hotkey").toString(), "ctrl+6");
    EXPECT_FALSE(data_location().in_program_folder);
}

TEST_F(SettingsMoveTest, MoveToTheFolderThatHoldsTheFileTouchesNothing)
{
    store->sync();
    const QDateTime modified = QFileInfo(roaming_file).lastModified();
    EXPECT_EQ(move(false), QString());
    EXPECT_EQ(QFileInfo(roaming_file).lastModified(), modified);
    // The same pointer, not just the same file name: the store was not reopened.
    EXPECT_EQ(manager->store(), store.get());
    EXPECT_EQ(data_location().dir, roaming_dir);
}

TEST_F(SettingsMoveTest, MissingCurrentFileGivesAnEmptyTargetAndAStalePartGoes)
{
    // The removal is synced before the file is deleted, so no pending change is left that could
    // write the file again during the move.
    store->remove("app/hotkey");
    store->sync();
    QFile::remove(roaming_file);
    QDir().mkpath(program_dir);
    QFile stale(program_file + ".part");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("[app]\nhotkey=stale\n");
    stale.close();

    ASSERT_EQ(move(true), QString());
    EXPECT_TRUE(QFileInfo(program_file).isFile());
    // Size 0 shows that the text of the stale part file did not end up in the target.
    EXPECT_EQ(QFileInfo(program_file).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(program_file + ".part"));
}

TEST_F(SettingsMoveTest, UnwritableTargetFailsWithTheFolderAndChangesNothing)
{
    QFile blocker(program_dir); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    store->sync();
    const DataLocation before = data_location();

    EXPECT_EQ(move(true), QDir::toNativeSeparators(program_dir));
    EXPECT_EQ(manager->store(), store.get());
    EXPECT_EQ(data_location().dir, before.dir);
    EXPECT_TRUE(QFileInfo::exists(roaming_file));
}

TEST_F(SettingsMoveTest, OldRoamingFileThatCannotGoDoesNotStopAMoveToTheProgramFolder)
{
    // Written out now, while the folder still accepts writes, so that the move has nothing left to
    // save there.
    store->sync();
    as_unprivileged_user(sandbox.path(), [&] {
        set_writable(roaming_dir, false);
        EXPECT_EQ(move(true), QString());
        EXPECT_TRUE(QFileInfo::exists(roaming_file));
        EXPECT_TRUE(QFileInfo::exists(program_file));
        EXPECT_EQ(manager->store()->fileName(), program_file);
    });
}

// The two directions differ. A roaming file that stays behind is accepted, but a program file that
// stays behind fails the move, and then no target or part file may remain and the store keeps its
// old place.
TEST_F(SettingsMoveTest, OldProgramFileThatCannotGoFailsAMoveToTheRoamingFolder)
{
    // Done before the switch of user, so the body starts out with the store already in the program
    // folder.
    ASSERT_EQ(move(true), QString());
    as_unprivileged_user(sandbox.path(), [&] {
        set_writable(program_dir, false);
        EXPECT_EQ(move(false), QDir::toNativeSeparators(program_file));
        EXPECT_TRUE(QFileInfo::exists(program_file));
        EXPECT_FALSE(QFileInfo::exists(roaming_file));
        EXPECT_FALSE(QFileInfo::exists(roaming_file + ".part"));
        EXPECT_EQ(manager->store()->fileName(), program_file);
        EXPECT_TRUE(data_location().in_program_folder);
    });
}

// Reconciliation of "autostart_enabled" and "run_as_admin" with what the system holds.
struct ReconcileCase {
    // Becomes part of the test's name, so it must be unique and hold just letters, digits and
    // underscores.
    const char* name;
    std::optional<bool> autostart; // stored value; absent: nothing stored
    bool admin;
    // "OTHER" stands for a different program that exists; any other text is used as the path
    // itself.
    std::optional<QString> entry; // "SELF" stands for the running program
    bool task;
    // The arguments passed to the enable callback, in order; empty means it must not be called.
    std::vector<bool> expected_calls;
    bool expected_admin;
    QStringList expected_notices;
};

class ReconcileTest : public ::testing::TestWithParam<ReconcileCase> {};

// Feeds the reconciliation a made-up system through two callbacks, one reporting the entry and
// task, one recording requests to switch the entry on or off.
TEST_P(ReconcileTest, FollowsWhatTheSystemHolds)
{
    const ReconcileCase& c = GetParam();
    test::Sandbox sandbox;
    const QString self = sandbox.path() + "/velqa";
    const QString other = sandbox.path() + "/other";
    // Opening for writing creates the file, which sets "OTHER" apart from the vanished program.
    // The file for self is not created.
    QFile(other).open(QIODevice::WriteOnly);
    QSettings store(sandbox.path() + "/settings.ini", QSettings::IniFormat);
    QSettings machine(sandbox.path() + "/machine.ini", QSettings::IniFormat);
    if (c.autostart)
        machine.setValue("app/autostart_enabled", *c.autostart);
    machine.setValue("app/run_as_admin", c.admin);
    ToolSettingsManager manager(&store, &machine);

    std::optional<QString> entry = c.entry;
    if (entry && *entry == "SELF")
        entry = self;
    else if (entry && *entry == "OTHER")
        entry = other;
    std::vector<bool> calls;
    std::vector<bool> probes;
    // The queue is shared by the process and may hold notices from earlier tests, so just those
    // added from here on are compared.
    const size_t notices_before = startup_notices().size();
    manager.reconcile_autostart(
        self,
        [&](bool check_task) {
            probes.push_back(check_task);
            return AutostartState{entry, c.task ? std::optional<QString>("task") : std::nullopt};
        },
        [&](bool enable) { calls.push_back(enable); });

    EXPECT_EQ(calls, c.expected_calls);
    EXPECT_EQ(manager.run_as_admin(), c.expected_admin);
    // Both settings belong to the machine store, so nothing may leak into the main one.
    EXPECT_TRUE(store.allKeys().isEmpty());
    QStringList notices;
    for (size_t i = notices_before; i < startup_notices().size(); ++i)
        notices << startup_notices()[i].message.text;
    EXPECT_EQ(notices, c.expected_notices);
    if (c.autostart) {
        // One probe, which asks for the task just when both settings are on: autostart on without
        // admin gives {false}, both on gives {true}.
        EXPECT_EQ(probes, std::vector<bool>{*c.autostart && c.admin});
    }
}

const QString kRemoved = "开机自启已关闭，已删除启动项";
const QString kNoTask = "这台电脑上没有管理员启动的计划任务，管理员启动已关闭";
const QString kRecreated = "开机自启已改为启动当前位置的程序";

// In on_admin_without_task both settings are on but the system has neither task nor entry: admin
// is switched off with the first notice, then the entry is made by enable(true) with the second.
// An empty program path counts as an entry and is left alone, unlike a path whose program is gone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReconcileTest,
    ::testing::Values(
        ReconcileCase{"nothing_stored", std::nullopt, false, std::nullopt, false, {}, false, {}},
        ReconcileCase{"off_removes_own_entry", false, false, "SELF", false, {false}, false, {kRemoved}},
        ReconcileCase{"off_keeps_other_entry", false, false, "OTHER", false, {}, false, {}},
        ReconcileCase{"on_with_admin_and_task", true, true, std::nullopt, true, {}, true, {}},
        ReconcileCase{"on_admin_without_task", true, true, std::nullopt, false, {true}, false, {kNoTask, kRecreated}},
        ReconcileCase{"on_without_entry", true, false, std::nullopt, false, {true}, false, {kRecreated}},
        ReconcileCase{"on_with_own_entry", true, false, "SELF", false, {}, false, {}},
        ReconcileCase{"on_with_vanished_program", true, false, "/gone/velqa", false, {true}, false, {kRecreated}},
        ReconcileCase{"on_with_other_existing_program", true, false, "OTHER", false, {}, false, {}},
        ReconcileCase{"on_with_empty_program", true, false, "", false, {}, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velqa

namespace velqa {
namespace {

struct InterruptedMoveCase {
    bool to_program;
    MoveStep stop_at;
};

// The fixture is already a Test, so the parameter comes from WithParamInterface; TestWithParam
// would bring in a second Test base.
class InterruptedMove : public SettingsMoveTest, public ::testing::WithParamInterface<InterruptedMoveCase> {};

TEST_P(InterruptedMove, NextStartFindsACompleteSettingsFile)
{
    const auto [to_program, stop_at] = GetParam();
    if (!to_program) {
        // Runs before the hook is set, so the kill hits the move under test and not this
        // preparation.
        ASSERT_EQ(move(true), QString());
    }
    store->sync();
    // The copy in the capture is needed because a structured binding cannot be captured by name
    // before C++20. SIGKILL cannot be handled, so no destructor or late sync can tidy up after the
    // chosen step.
    manager->set_move_step_hook([stop_at = stop_at](MoveStep step) {
        if (step == stop_at)
            ::raise(SIGKILL);
    });
    // The move runs in a child, so this process survives and looks at the disk as the kill left
    // it.
    EXPECT_EXIT(move(to_program), ::testing::KilledBySignal(SIGKILL), "");

    // What the next start chooses holds everything that was saved.
    const DataLocation next = choose_data_location(program_dir, roaming_base);
    EXPECT_EQ(QSettings(settings_file_path(next), QSettings::IniFormat).value("app/hotkey").toString(), "ctrl+6");
}

// Both directions are paired with the same four steps; a step added to the move needs a row for
// each direction.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, InterruptedMove,
    ::testing::Values(InterruptedMoveCase{true, MoveStep::synced}, InterruptedMoveCase{true, MoveStep::copied},
                      InterruptedMoveCase{true, MoveStep::replaced}, InterruptedMoveCase{true, MoveStep::old_removed},
                      InterruptedMoveCase{false, MoveStep::synced}, InterruptedMoveCase{false, MoveStep::copied},
                      InterruptedMoveCase{false, MoveStep::replaced},
                      InterruptedMoveCase{false, MoveStep::old_removed}));

TEST(StartupNotices, FlushWritesTheQueueOnceInOrder)
{
    // Drops what earlier tests queued, so that the count below is exact.
    flush_startup_notices();
    queue_startup_notice(20, {"第一 {n}", {{"n", 1}}});
    queue_startup_notice(30, {"第二"});
    ASSERT_EQ(startup_notices().size(), 2u);
    EXPECT_EQ(startup_notices()[1].level, 30);
    flush_startup_notices();
    EXPECT_TRUE(startup_notices().empty());
}

TEST(ProbeAutostartState, AsksForTheElevatedTaskOnlyWhenTold)
{
    test::Sandbox sandbox;
    int queries = 0;
    const auto query = [&queries]() -> std::optional<QString> {
        ++queries;
        return QString("velqa --elevated");
    };
    EXPECT_FALSE(probe_autostart_state(false, query).elevated_task.has_value());
    EXPECT_EQ(queries, 0);
    EXPECT_EQ(probe_autostart_state(true, query).elevated_task, std::optional<QString>("velqa --elevated"));
    EXPECT_EQ(queries, 1);
    // Told to ask but given no query, it reports no task.
    EXPECT_FALSE(probe_autostart_state(true, {}).elevated_task.has_value());
}

TEST(ToolSettingsManagerThreads, StoreAccessFromAnotherThreadIsCaught)
{
#ifdef QT_NO_DEBUG
    GTEST_SKIP() << "the check is a debug assertion";
#else
    test::Sandbox sandbox;
    QSettings store(sandbox.path() + "/settings.ini", QSettings::IniFormat);
    ToolSettingsManager manager(&store, nullptr);
    // The thread is started inside the death statement, so it and the failed assertion stay in the
    // child process.
    EXPECT_DEATH(std::thread([&] { manager.store_for_path("app/hotkey"); }).join(), "");
#endif
}

} // namespace
} // namespace velqa
