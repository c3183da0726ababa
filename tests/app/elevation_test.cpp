// The administrator task: its definition, its command lines and the hand-over, through a
// scripted token and scheduler.
#include "app/elevation.h"
#include "app/instance_record.h"
#include "platform/fake/fake_elevation.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velqa;
using platform::FakeElevation;
using platform::ToolRun;

namespace {

QString from_task_file(const QByteArray& bytes)
{
    if (!bytes.startsWith("\xff\xfe"))
        return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

QByteArray task_query_output(const QString& command)
{
    return "<?xml version=\"1.0\"?><Task><Actions><Exec><Command>" + command.toUtf8() +
           "</Command></Exec></Actions></Task>";
}

// Answers of a scheduler that holds the given task (empty: none) and accepts every change.
std::function<ToolRun(const QStringList&, bool)> scheduler_with(const QString& command, int change_code = 0)
{
    return [command, change_code](const QStringList& args, bool) -> ToolRun {
        if (args[0] == "/Query")
            return command.isEmpty() ? ToolRun{1, "ERROR: not found"} : ToolRun{0, task_query_output(command)};
        return ToolRun{change_code, change_code ? QByteArray("  denied \r\n") : QByteArray()};
    };
}

} // namespace

TEST(AdminTaskText, DefinitionEscapesTheUserAndKeepsThePathUnquoted)
{
    const QString xml = admin_task_xml("PC\\Tom & <Jerry>", "C:\\Program Files\\velqa\\velqa.exe");
    EXPECT_EQ(xml.count("<UserId>PC\\Tom &amp; &lt;Jerry&gt;</UserId>"), 2);
    EXPECT_TRUE(xml.contains("<Command>C:\\Program Files\\velqa\\velqa.exe</Command>"));
    EXPECT_TRUE(xml.contains("<WorkingDirectory>C:\\Program Files\\velqa</WorkingDirectory>"));
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<Task version=\"1.3\""));
    EXPECT_TRUE(xml.contains("\n  <Settings>\n    <MultipleInstancesPolicy>Parallel</MultipleInstancesPolicy>\n"));
    EXPECT_FALSE(xml.contains('\r'));
    EXPECT_EQ(admin_task_name("PC\\Tom & Jerry"), "Velqa RunAsAdmin (Tom & Jerry)");

    const QByteArray file = admin_task_file_bytes("<é>");
    EXPECT_EQ(file, QByteArray("\xff\xfe<\0\xe9\0>\0", 8));
}

TEST(AdminTaskText, FoldersQuotingAndQueryReading)
{
    const struct {
        QString path;
        QString dir;
    } dirs[] = {
        {"C:\\Program Files\\velqa\\velqa.exe", "C:\\Program Files\\velqa"},
        {"C:\\velqa.exe", "C:\\"},
        {"C:velqa.exe", "C:"},
        {"velqa.exe", ""},
        {"D:\\a\\\\b.exe", "D:\\a"},
        {"/opt/velqa/velqa", "/opt/velqa"},
    };
    for (const auto& d : dirs)
        EXPECT_EQ(command_directory(d.path), d.dir) << d.path.toStdString();
    EXPECT_EQ(join_command_line("C:\\Windows\\System32\\schtasks.exe",
                                {"/Create", "/TN", "Velqa RunAsAdmin (u)", "/XML", "", "/F"}),
              "C:\\Windows\\System32\\schtasks.exe /Create /TN \"Velqa RunAsAdmin (u)\" /XML \"\" /F");
    EXPECT_EQ(parse_admin_task_query(task_query_output("\"C:\\a b\\velqa.exe\"")).command, "C:\\a b\\velqa.exe");
    const AdminTaskInfo without = parse_admin_task_query("<Task><Actions/></Task>");
    EXPECT_TRUE(without.exists);
    EXPECT_TRUE(without.command.isEmpty());
    EXPECT_TRUE(parse_admin_task_query("<Task><unclosed>").command.isEmpty());
}

TEST(AdminTask, CreateWritesAPrivateDefinitionAndRemovesItAfterwards)
{
    FakeElevation fake;
    fake.fake_state = ELEVATION_ELEVATED;
    fake.fake_user = "PC\\a&b";
    fake.answer = scheduler_with({});
    AdminTask task(fake);
    EXPECT_TRUE(task.create());
    ASSERT_EQ(fake.calls.size(), 1u);
    const auto& call = fake.calls[0];
    EXPECT_FALSE(call.elevated); // an elevated process registers silently
    EXPECT_EQ(call.args.mid(0, 3), (QStringList{"/Create", "/TN", "Velqa RunAsAdmin (a&b)"}));
    const QString file = call.args[4];
    EXPECT_FALSE(file.startsWith(QDir::tempPath() + "/velqa_task_")); // never a guessable shared name
    EXPECT_TRUE(from_task_file(call.task_file).contains("<UserId>PC\\a&amp;b</UserId>"));
    EXPECT_FALSE(QFile::exists(file));
}

TEST(AdminTask, FailuresAreReportedByExitCode)
{
    FakeElevation fake;
    fake.fake_state = ELEVATION_CAN_ELEVATE;
    fake.answer = scheduler_with("C:\\Program Files\\velqa\\velqa.exe", 5);
    AdminTask task(fake);
    EXPECT_FALSE(task.create());
    EXPECT_TRUE(fake.calls.back().elevated); // not elevated: through the consent prompt
    EXPECT_FALSE(task.remove());
    EXPECT_EQ(fake.calls.back().args.mid(0, 1), QStringList{"/Delete"});

    fake.tool.clear(); // no scheduler on this system
    fake.calls.clear();
    EXPECT_FALSE(task.create());
    EXPECT_TRUE(task.remove());
    EXPECT_TRUE(fake.calls.empty());
}

TEST(AdminTask, SandboxTouchesNothing)
{
    velqa::test::Sandbox sandbox;
    FakeElevation fake;
    fake.fake_state = ELEVATION_CAN_ELEVATE;
    fake.relaunch_succeeds = true;
    fake.answer = scheduler_with(fake.fake_executable);
    AdminTask task(fake);
    EXPECT_FALSE(task.create());
    EXPECT_TRUE(task.remove());
    EXPECT_FALSE(task.hand_over_to_elevated_instance(10, 100));
    EXPECT_FALSE(task.relaunch_elevated());
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(fake.relaunches, 0);
}

TEST(AdminTask, MatchingStaleAndRepair)
{
    QTemporaryDir other_copy;
    const QString existing = QDir::toNativeSeparators(other_copy.filePath("velqa.exe"));
    QFile(existing).open(QIODevice::WriteOnly);
    const struct {
        const char* name;
        QString command;
        bool matches;
        bool stale;
    } cases[] = {
        {"this program", "c:\\program files\\VELQA\\.\\velqa.exe", true, false},
        {"a copy that exists", existing, false, false},
        {"a copy that is gone", "C:\\Old\\velqa.exe", false, true},
        {"no command", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeElevation fake;
        fake.fake_state = ELEVATION_ELEVATED;
        fake.answer = scheduler_with(c.command);
        AdminTask task(fake);
        const AdminTaskInfo info = c.command.isEmpty() ? AdminTaskInfo{{}, true} : task.query();
        EXPECT_EQ(task.matches_executable(info), c.matches);
        EXPECT_EQ(task.is_stale(info), c.stale);
        EXPECT_EQ(task.repair(), c.stale && !c.command.isEmpty());
    }
    FakeElevation standard;
    standard.answer = scheduler_with("C:\\Old\\velqa.exe");
    EXPECT_FALSE(AdminTask(standard).repair());
    EXPECT_TRUE(standard.calls.empty());
}

TEST(AdminTask, HandOverWaitsForANewRecord)
{
    QTemporaryDir dir;
    const QString record = dir.filePath("velqa.pid");
    auto write_record = [&](const QByteArray& text) {
        QFile file(record);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
    };
    write_record("1234\n77\n");

    FakeElevation fake;
    fake.fake_state = ELEVATION_CAN_ELEVATE;
    fake.answer = [&](const QStringList& args, bool) -> ToolRun {
        if (args[0] == "/Query")
            return {0, task_query_output(fake.fake_executable)};
        write_record("5678\n99\n"); // the elevated copy claims the record
        return {0, {}};
    };
    AdminTask task(fake);
    EXPECT_TRUE(task.hand_over_to_elevated_instance(10, 2000, record));
    EXPECT_EQ(fake.calls.back().args, (QStringList{"/Run", "/TN", "Velqa RunAsAdmin (user)"}));

    // Nobody arrives: the start goes on without rights.
    fake.answer = scheduler_with(fake.fake_executable);
    EXPECT_FALSE(task.hand_over_to_elevated_instance(10, 100, record));

    // Only "can_elevate" hands over.
    for (const QString& state : {ELEVATION_ELEVATED, ELEVATION_STANDARD, QStringLiteral("odd")}) {
        fake.fake_state = state;
        fake.calls.clear();
        EXPECT_FALSE(task.hand_over_to_elevated_instance(10, 100, record));
        EXPECT_TRUE(fake.calls.empty());
    }
}

TEST(AdminTask, StaleTaskRelaunchesAndRefusalFallsBack)
{
    QTemporaryDir dir;
    const QString record = dir.filePath("velqa.pid");
    FakeElevation fake;
    fake.fake_state = ELEVATION_CAN_ELEVATE;
    fake.answer = scheduler_with("C:\\Gone\\velqa.exe");
    AdminTask task(fake);
    EXPECT_FALSE(task.hand_over_to_elevated_instance(10, 100, record)); // prompt declined
    EXPECT_EQ(fake.relaunches, 1);

    fake.relaunch_succeeds = true;
    fake.on_relaunch = [&] {
        QFile file(record);
        file.open(QIODevice::WriteOnly);
        file.write("4321\n");
    };
    EXPECT_TRUE(task.hand_over_to_elevated_instance(10, 2000, record));
}
