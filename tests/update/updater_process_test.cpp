// The helper process driver against a scripted helper: the command line it starts, event lines
// as they arrive, the failures of a run (one each), control lines, and what it leaves behind.
#include "core/global_constants.h"
#include "tests/support/log_capture.h"
#include "tests/support/print_qstring.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/update/scripted_helper.h"
#include "update/updater_cache.h"
#include "update/updater_process.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velqa::test {
namespace {

// A fixed identifier of 32 hex digits, for the tests that write out the full command line or
// control line they expect. Tests that pass no transaction leave the process to draw one.
const QString kIdUpdaterProcess = QStringLiteral("0123456789abcdef0123456789abcdef");

// An event line of the run's transaction, which the script takes from its last argument.
QByteArray event(const char* name, const char* data = "{}")
{
    // Gives shell source, not the event itself. The JSON stands in double quotes so that the shell
    // fills in $last, which is why the quotes inside data get a backslash. event("ready") prints
    // {"protocol":1,"event":"ready","transaction":"<last>","data":{}}. The text goes through '%s',
    // so a percent sign in data is harmless, but a $ or a backquote would be expanded by the
    // shell.
    return QByteArray("printf '%s\\n' \"{\\\"protocol\\\":1,\\\"event\\\":\\\"") + name +
           "\\\",\\\"transaction\\\":\\\"$last\\\",\\\"data\\\":" + QByteArray(data).replace("\"", "\\\"") + "}\"\n";
}

// Leaves the last argument in $last, and has to stand before any event() text. It gives the
// transaction only because each run here either ends its arguments with one or has a drawn one
// appended.
const QByteArray kPrologue = "for last in \"$@\"; do :; done\n";

// Records the signals of one run. It must be built before start(), since a failed start reports
// its reason before start() returns. A second HelperRun on the same process counts from zero
// again.
struct HelperRun {
    explicit HelperRun(UpdaterProcess& process)
        : events(&process, &UpdaterProcess::event_received), failures(&process, &UpdaterProcess::failed),
          finished(&process, &UpdaterProcess::finished)
    {
    }
    bool wait()
    {
        // Waits for finished and not for a final event: a run can still fail after its last event,
        // and the tests read the failures as soon as this returns.
        return wait_until([this] { return finished.size() > 0; });
    }
    QStringList names() const
    {
        // The first argument of event_received is the event's name; the second is the transaction.
        QStringList list;
        for (const QList<QVariant>& e : events)
            list << e.at(0).toString();
        return list;
    }
    QStringList reasons() const
    {
        // Collects the text given with each failure, so a comparison with a list checks both the
        // wording and that no second failure followed.
        QStringList list;
        for (const QList<QVariant>& f : failures)
            list << f.at(0).toString();
        return list;
    }
    QSignalSpy events;
    QSignalSpy failures;
    QSignalSpy finished;
};

TEST(UpdaterProcessRuns, EndsWithOneVerdictEach)
{
    // The script runs after kPrologue. Events and failures are compared as whole lists, so an
    // extra, missing or reordered entry fails the row.
    struct Case {
        const char* name;
        QByteArray script;
        QStringList events;
        QStringList failures;
    };
    // A final event alone does not make a run good: "unterminated line" has its "downloaded" and
    // still fails over the leftover "{". Without a final event the reason is what the helper wrote
    // to stderr, or a fixed sentence if that is empty. The pause in the split row lets the first
    // half arrive alone. A bad line ends the reading, so the "downloaded" after a foreign
    // transaction is not reported. The 70000-byte row would sleep for a minute, so it ends in time
    // only if the driver stops it.
    const Case cases[] = {
        {"complete download",
         event("started") + event("progress", R"({"received":1,"total":2})") + event("downloaded"),
         {"started", "progress", "downloaded"},
         {}},
        {"line split over two writes",
         "printf '{\"protocol\":1,\"event\":\"up_'\nsleep 0.2\nprintf "
         "'to_date\",\"transaction\":\"%s\",\"data\":{}}\\n' "
         "\"$last\"\n",
         {"up_to_date"},
         {}},
        {"error and exit 1",
         event("started") + event("error", R"({"code":"busy","message":"锁被占用"})") + "exit 1\n",
         {"started", "error"},
         {"Another update or recovery is already running."}},
        {"signature code",
         event("error", R"({"code":"signature","message":"签名无效"})") + "exit 1\n",
         {"error"},
         {"The update could not be verified, so it was not installed."}},
        {"unknown code",
         event("error", R"({"code":"","message":"x"})") + "exit 1\n",
         {"error"},
         {"The updater stopped with an error (unknown)."}},
        {"ends without a final event",
         event("started") + event("progress") + "echo 'disk full' >&2\n",
         {"started", "progress"},
         {"disk full"}},
        {"silent end", event("started"), {"started"}, {"Updater exited without a complete response"}},
        {"unterminated line",
         event("downloaded") + "printf '{'\n",
         {"downloaded"},
         {"Updater exited without a complete response"}},
        {"other transaction",
         "printf '%s\\n' '{\"protocol\":1,\"event\":\"started\",\"transaction\":\"x\",\"data\":{}}'\n" +
             event("downloaded"),
         {},
         {"Invalid updater protocol"}},
        {"data not an object",
         "printf '{\"protocol\":1,\"event\":\"started\",\"transaction\":\"%s\",\"data\":3}\\n' \"$last\"\n",
         {},
         {"Invalid updater event"}},
        {"70000 bytes without a line end",
         "head -c 70000 /dev/zero | tr '\\0' 'a'\nexec sleep 60\n",
         {},
         {"Updater message too large"}},
        {"crash", event("started") + "kill -9 $$\n", {"started"}, {}},
    };
    Sandbox sandbox;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHelper helper(kPrologue + c.script);
        UpdaterProcess process;
        HelperRun run(process);
        // The release file does not exist; the script ignores its arguments except for the last.
        ASSERT_TRUE(process.start("download", {"--release-file", "r.json"}, 30000));
        EXPECT_TRUE(process.is_running());
        ASSERT_TRUE(run.wait());
        EXPECT_FALSE(process.is_running());
        EXPECT_EQ(run.names(), c.events);
        // The QByteArray makes this a comparison of characters, where two char pointers would
        // compare addresses. For a crash just the number of failures is fixed, not the wording.
        if (QByteArray(c.name) == "crash")
            EXPECT_EQ(run.failures.size(), 1);
        else
            EXPECT_EQ(run.reasons(), c.failures);
        // By the time finished arrives the helper's copy has to be gone, after a crash or a forced
        // stop as well.
        EXPECT_TRUE(helper_copies().isEmpty());
    }
}

// The helper writes its messages in Chinese; the English log has each one it is known to write in
// English, values and all, and keeps any other as it came.
TEST(UpdaterProcessRuns, TheLogGivesTheHelpersMessagesInItsOwnLanguage)
{
    // The part after the colon and names such as model.onnx must come through unchanged. The last
    // row has no English form, so the log line mixes the English prefix with the Chinese message.
    const struct {
        const char* message;
        const char* logged;
    } cases[] = {
        {"下载内容不完整", "Updater error network: The download is incomplete"},
        {"无法启动新版本: Permission denied", "Updater error network: Cannot start the new version: Permission denied"},
        {"原子替换 /opt/velqa: x: No space left on device",
         "Updater error network: Atomic replacement of /opt/velqa: x: No space left on device"},
        {"压缩包里的 model.onnx 不完整", "Updater error network: model.onnx in the archive is incomplete"},
        {"锁被占用", "Updater error network: 锁被占用"},
    };
    Sandbox sandbox;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Building the object with Qt leaves the JSON escaping to the library. The compact form
        // matters, because an event has to fit on one line.
        const QByteArray data = QJsonDocument(QJsonObject{{QStringLiteral("code"), QStringLiteral("network")},
                                                          {QStringLiteral("message"), QString::fromUtf8(c.message)}})
                                    .toJson(QJsonDocument::Compact);
        ScriptedHelper helper(kPrologue + event("error", data.constData()) + "exit 1\n");
        // Set up ahead of the process, so that what the run logs from its start on is captured.
        const LogCapture log;
        UpdaterProcess process;
        HelperRun run(process);
        ASSERT_TRUE(process.start("download", {"--release-file", "r.json"}, 30000));
        ASSERT_TRUE(run.wait());
        EXPECT_TRUE(log.text().contains(QString::fromUtf8(c.logged))) << log.text().toStdString();
    }
}

// Every run tells the helper the interface language first; a drawn transaction comes last.
TEST(UpdaterProcessRuns, KeepsOrDrawsTheTransaction)
{
    Sandbox sandbox;
    // Taken from the program itself, so the expected command line holds whatever language the test
    // runs in.
    const QByteArray language = current_language_code().toUtf8();
    // Writes one argument per line. The single > empties the record first, so the second run's
    // record shows nothing of the first.
    ScriptedHelper helper(kPrologue + "printf '%s\\n' \"$@\" > \"$VELQA_HELPER_RECORD\"\n" + event("downloaded"));
    UpdaterProcess process;
    {
        HelperRun run(process);
        // The option is in capitals to show that it is recognised regardless of case: it is passed
        // on as written and no second transaction is added.
        ASSERT_TRUE(process.start("download", {"--release-file", "r.json", "--TRANSACTION", kIdUpdaterProcess}, 30000));
        // A start during a run is refused and must not disturb that run. The record below still
        // shows the first command line, and no failure is reported.
        EXPECT_FALSE(process.start("download", {}, 30000));
        ASSERT_TRUE(run.wait());
        EXPECT_EQ(process.transaction(), kIdUpdaterProcess);
        EXPECT_EQ(helper.record(), "download\n--language\n" + language + "\n--release-file\nr.json\n--TRANSACTION\n" +
                                       kIdUpdaterProcess.toUtf8() + "\n");
        EXPECT_EQ(run.failures.size(), 0);
    }
    {
        HelperRun run(process);
        ASSERT_TRUE(process.start("check", {"--variant", "lite"}, 30000));
        ASSERT_TRUE(run.wait());
        EXPECT_TRUE(is_update_identifier(process.transaction()));
        // The process object is reused, so this would catch a transaction kept from the run
        // before.
        EXPECT_NE(process.transaction(), kIdUpdaterProcess);
        EXPECT_EQ(helper.record(), "check\n--language\n" + language + "\n--variant\nlite\n--transaction\n" +
                                       process.transaction().toUtf8() + "\n");
        ASSERT_EQ(run.events.size(), 1);
        // The event carries the drawn identifier back, which ties the signal to the command line
        // recorded above.
        EXPECT_EQ(run.events.at(0).at(1).toString(), process.transaction());
    }
}

TEST(UpdaterProcessRuns, AFailedDownloadTakesItsTransactionFolderAlong)
{
    Sandbox sandbox;
    const QDir root(updater_cache_root());
    for (const bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds);
        // Both runs leave a file in the folder named after their transaction; they differ in
        // whether "downloaded" follows. No transaction is passed, so $last is the drawn one.
        ScriptedHelper helper(kPrologue +
                              "mkdir -p \"$VELQA_CACHE_ROOT/$last\"; : > \"$VELQA_CACHE_ROOT/$last/app.exe\"\n" +
                              (succeeds ? event("downloaded") : event("started")));
        // The helper inherits the environment as it is at start(), so the variable has to be set
        // before that.
        qputenv("VELQA_CACHE_ROOT", QFile::encodeName(root.path()));
        UpdaterProcess process;
        HelperRun run(process);
        ASSERT_TRUE(process.start("download", {}, 30000));
        ASSERT_TRUE(run.wait());
        EXPECT_EQ(process.downloaded(), succeeds);
        // After a success the file must still be there for the installation; after a failure it
        // must be gone.
        EXPECT_EQ(root.exists(process.transaction() + "/app.exe"), succeeds);
        qunsetenv("VELQA_CACHE_ROOT");
    }
}

TEST(UpdaterProcessControl, WritesControlLinesUntilTheHandOver)
{
    Sandbox sandbox;
    // The helper echoes each control line to its record and answers the first with "handed_off".
    ScriptedHelper helper(kPrologue + event("ready") +
                          "read line; printf '%s\\n' \"$line\" >> \"$VELQA_HELPER_RECORD\"\n" + event("handed_off") +
                          "while read line; do printf '%s\\n' \"$line\" >> \"$VELQA_HELPER_RECORD\"; done\n");
    UpdaterProcess process;
    HelperRun run(process);
    // With no helper running there is no input to write to, so the command is refused.
    EXPECT_FALSE(process.send_command("go"));
    ASSERT_TRUE(process.start("apply", {"--transaction", kIdUpdaterProcess}, 30000));
    // Waiting for "ready" keeps the order plain: the helper is up and about to read when "go" is
    // sent.
    ASSERT_TRUE(wait_until([&] { return run.events.size() == 1; }));
    ASSERT_TRUE(process.send_command("go"));
    ASSERT_TRUE(wait_until([&] { return run.events.size() == 2; }));
    EXPECT_TRUE(process.handed_over());
    process.cancel(); // sends nothing and leaves the input open
    process.stop();   // the helper does not end by itself: it is killed
    ASSERT_TRUE(run.wait());
    // One line only: the script records whatever else it reads, so a "cancel" sent after the
    // hand-over would show here. The keys are in alphabetical order because QJsonObject sorts
    // them.
    EXPECT_EQ(helper.record(),
              "{\"command\":\"go\",\"protocol\":1,\"transaction\":\"" + kIdUpdaterProcess.toUtf8() + "\"}\n");
}

TEST(UpdaterProcessControl, CancelSendsCancelAndClosesTheInput)
{
    Sandbox sandbox;
    // The loop ends only at the end of the input, so the error event is reached only if cancel()
    // closes the channel after writing its line.
    ScriptedHelper helper(kPrologue + event("started") +
                          "while read line; do printf '%s\\n' \"$line\" >> \"$VELQA_HELPER_RECORD\"; done\n" +
                          event("error", R"({"code":"cancelled","message":"控制通道已关闭"})") + "exit 1\n");
    UpdaterProcess process;
    HelperRun run(process);
    ASSERT_TRUE(process.start("download", {"--transaction", kIdUpdaterProcess}, 30000));
    ASSERT_TRUE(wait_until([&] { return run.events.size() == 1; }));
    process.cancel();
    ASSERT_TRUE(run.wait());
    EXPECT_EQ(helper.record(),
              "{\"command\":\"cancel\",\"protocol\":1,\"transaction\":\"" + kIdUpdaterProcess.toUtf8() + "\"}\n");
    // The reason comes from the code "cancelled", not from the Chinese message beside it.
    EXPECT_EQ(run.reasons(), QStringList{"The update was cancelled."});
}

TEST(UpdaterProcessControl, TimeLimitEndsTheRun)
{
    Sandbox sandbox;
    // With exec the sleep takes the shell's place, so stopping the helper's process stops the
    // sleep itself and no child is left over.
    ScriptedHelper helper(kPrologue + event("started") + "exec sleep 60\n");
    UpdaterProcess process;
    HelperRun run(process);
    // 300 ms against a sleep of 60 seconds: the limit is what ends this run.
    ASSERT_TRUE(process.start("download", {}, 300));
    ASSERT_TRUE(run.wait());
    EXPECT_EQ(run.reasons(), QStringList{"Update process timed out"});
}

TEST(UpdaterProcessStaging, AFailedStagingReportsWithoutFinishing)
{
    Sandbox sandbox;
    QDir().mkpath(QDir(sandbox.path()).filePath("local/velqa"));
    // Puts a link where the updater's cache folder belongs. Its parent has to be made first, since
    // link() creates no folders.
    QFile::link(sandbox.path(), QDir(sandbox.path()).filePath("local/velqa/updater"));
    UpdaterProcess process;
    HelperRun run(process);
    EXPECT_FALSE(process.start("download", {}, 1000));
    EXPECT_EQ(run.reasons(), QStringList{"Updater cache must not be a link or junction"});
    EXPECT_FALSE(process.is_running());
    // A start that returns false gives a reason but no finished signal, so a caller must not wait
    // for one.
    EXPECT_EQ(run.finished.size(), 0);
}

} // namespace
} // namespace velqa::test
