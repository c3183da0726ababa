// The version rules, the reading of the helper's answer to "check", and the checker that runs a
// staged helper for it.
#include "core/global_constants.h"
#include "tests/support/print_qstring.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/update/scripted_helper.h"
#include "update/release_checker.h"
#include "update/updater_cache.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <memory>

namespace velqa::test {
namespace {

// Gives the message of the UpdateCheckError, or an empty string when the output parses. An
// exception of another type is not caught here and fails the test that called.
QString error_of_parse(const QByteArray& output, int exit_code)
{
    try {
        parse_check_output(output, exit_code);
    } catch (const UpdateCheckError& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// Builds one complete event line. The fields argument is the inside of the data object without its
// braces, and it replaces the default fields as a whole, so a test that leaves one out really gets
// a release without it. Empty fields mean the defaults, not an empty object.
QByteArray release_line(const char* event, const QByteArray& fields = {})
{
    const QByteArray data =
        fields.isEmpty() ? QByteArray(R"("tag_name":"v2.3.0","title":"Velqa 2.3","notes":"Faster.",)"
                                      R"("url":"https://example.test/r","asset_name":"velqa_lite-v2.3.0-x64.zip",)"
                                      R"("arch":"x64","artifact":{"size":5},"published_at":"2026-12-01T10:00:00Z")")
                         : fields;
    return QByteArray(R"({"protocol":1,"event":")") + event + R"(","transaction":"t","data":{)" + data + "}}\n";
}

// The message is not ASCII, so a test that compares it also checks that the helper's text is read
// as UTF-8.
const QByteArray kError =
    R"({"protocol":1,"event":"error","transaction":"t","data":{"code":"network","message":"连接失败"}})"
    "\n";

TEST(ReleaseVersions, CompareByTheirFirstNumberRun)
{
    struct Case {
        const char* a;
        const char* b;
        bool newer;
    };
    const Case cases[] = {
        {"v2.3.0", "2.2.5", true},      {"2.2.5", "v2.2.5", false},       {"2.10", "2.9", true},
        {"2.9", "2.10", false},         {"2.3.0-beta.1", "2.3.0", false}, {"2.3.0", "2.3.0-beta.1", false},
        {"1.2", "1.2.0.0", false},      {"1.2.0.1", "1.2", true},         {"release 3", "v2.99.99", true},
        {"1.2.3.4.5", "2.3.4.4", true}, {"99999999999.1", "0.2", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_newer_version(c.a, c.b), c.newer) << c.a << " vs " << c.b;
    EXPECT_EQ(parse_version("1.2.3.4.5"), (std::array<int, 4>{2, 3, 4, 5}));
    EXPECT_EQ(version_text("v2.3.0"), "2.3.0");
    // A text without a version comes back unchanged instead of raising an error, unlike
    // parse_version.
    EXPECT_EQ(version_text("nightly"), "nightly");
}

TEST(ReleaseVersions, TextsWithoutANumberAreRefused)
{
    // "v1." holds a digit but is refused as well, because of the dot that nothing follows.
    for (const char* text : {"abc", "v1.", ""}) {
        try {
            parse_version(text);
            ADD_FAILURE() << text;
        } catch (const UpdateCheckError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("Invalid release version: '%1'").arg(text));
        }
        // The nothrow form answers false whichever side is unreadable, so a bad text never counts
        // as an update.
        EXPECT_FALSE(is_newer_version_nothrow(text, "1.0"));
        EXPECT_FALSE(is_newer_version_nothrow("1.0", text));
    }
    // With both sides unreadable the error names the second argument, which fixes the order in
    // which the two are parsed.
    try {
        is_newer_version("abc", "xyz");
        ADD_FAILURE();
    } catch (const UpdateCheckError& error) {
        EXPECT_STREQ(error.what(), "Invalid release version: 'xyz'");
    }
}

TEST(ReleaseRecord, RoundTripsThroughItsJsonForm)
{
    ReleaseInfo release = parse_check_output(release_line("available"), 0);
    EXPECT_EQ(release_info_from_json(release_info_to_json(release)), release);
    // Two releases can share their asset and still differ: changed notes break equality only,
    // while a changed arch breaks both comparisons.
    ReleaseInfo other = release;
    other.notes = "Other notes.";
    EXPECT_TRUE(same_release_asset(release, other));
    EXPECT_FALSE(release == other);
    other.arch = "arm64";
    EXPECT_FALSE(same_release_asset(release, other));
    // Reading a stored record is lenient where reading helper output is strict. A value of the
    // wrong type becomes empty, and a missing update_available reads as true.
    const ReleaseInfo sparse = release_info_from_json(QJsonObject{{"tag_name", 3}, {"artifact", "x"}});
    EXPECT_TRUE(sparse.tag_name.isEmpty());
    EXPECT_TRUE(sparse.artifact.isEmpty());
    EXPECT_EQ(sparse.update_available, std::optional<bool>(true));
}

TEST(CheckOutput, FirstDecidingEventWins)
{
    // Blank lines before and after the event are skipped.
    const ReleaseInfo up_to_date = parse_check_output("\n" + release_line("up_to_date") + "\n\n", 0);
    EXPECT_EQ(up_to_date.update_available, std::optional<bool>(false));
    EXPECT_EQ(up_to_date.tag_name, "v2.3.0");
    EXPECT_EQ(up_to_date.published_at, "2026-12-01T10:00:00Z");
    EXPECT_EQ(up_to_date.artifact.value("size").toInt(), 5);
    // The started event decides nothing, the release after it does, and the error that follows no
    // longer changes the result.
    const ReleaseInfo available = parse_check_output(R"({"protocol":1,"event":"started","transaction":"t","data":{}})"
                                                     "\n" +
                                                         release_line("available") + kError,
                                                     0);
    EXPECT_EQ(available.update_available, std::optional<bool>(true));
    EXPECT_EQ(available.notes, "Faster.");
}

TEST(CheckOutput, FailuresNameTheirCause)
{
    struct Case {
        const char* name;
        QByteArray output;
        int exit_code;
        QString error;
    };
    // An error event that comes first beats a later release and passes its own message on, with a
    // general text when it has none. A release counts only with exit code 0, so codes 3 and -1
    // both discard it. Required fields may be empty but not absent: with url and arch both missing
    // only url is named. An artifact that is an array is treated as missing.
    const Case cases[] = {
        {"error before release", kError + release_line("available"), 1, QString::fromUtf8("连接失败")},
        {"error without message", R"({"protocol":1,"event":"error","transaction":"t","data":{}})", 1,
         "Update check failed"},
        {"release with exit code 3", release_line("available"), 3, "Updater returned no release"},
        {"crash", release_line("available"), -1, "Updater returned no release"},
        {"empty output", "", 0, "Updater returned no release"},
        {"other protocol", R"({"protocol":2,"event":"available","data":{}})", 0, "Invalid updater protocol"},
        {"missing url and arch",
         release_line("available", R"("tag_name":"v2","title":"","notes":"","asset_name":"a","artifact":{})"), 0,
         "Missing release field: url"},
        {"artifact not an object",
         release_line("available",
                      R"("tag_name":"v2","title":"","notes":"","url":"","asset_name":"a","arch":"x64","artifact":[])"),
         0, "Missing release field: artifact"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error_of_parse(c.output, c.exit_code), c.error) << c.name;
    // One malformed line anywhere fails the check, even after a release.
    EXPECT_FALSE(error_of_parse(release_line("available") + "{oops\n", 0).isEmpty());
    // Valid JSON is not enough: each line has to be an object.
    EXPECT_FALSE(error_of_parse("[1]\n", 0).isEmpty());
}

// Holds the spies by pointer because a QSignalSpy cannot be copied. done() reads both pointers, so
// a result has to come from watch().
struct CheckResult {
    std::unique_ptr<QSignalSpy> found;
    std::unique_ptr<QSignalSpy> failed;
    bool done() const { return found->size() + failed->size() > 0; }
};

// Call this before check(), since a spy records only what is emitted after it is connected.
CheckResult watch(GitHubReleaseChecker& checker)
{
    return {std::make_unique<QSignalSpy>(&checker, &GitHubReleaseChecker::release_found),
            std::make_unique<QSignalSpy>(&checker, &GitHubReleaseChecker::failed)};
}

TEST(ReleaseChecker, RunsOneStagedHelperPerCheckAndCleansUp)
{
    Sandbox sandbox;
    // The script records its arguments one per line and then blocks on read, which keeps the
    // helper running while the test looks at the record, the staged copy and the refused second
    // check.
    ScriptedHelper helper("printf '%s\\n' \"$@\" >> \"$VELQA_HELPER_RECORD\"\n"
                          "read line\n" // the test lets it answer
                          "printf '%s' '" +
                          release_line("available").trimmed() + "'\n");
    GitHubReleaseChecker checker(nullptr, 10000);
    CheckResult result = watch(checker);
    ASSERT_TRUE(checker.check());
    EXPECT_FALSE(checker.check());
    // The nine newlines are the command plus four options with their values. Waiting for the last
    // one avoids comparing a half-written record.
    ASSERT_TRUE(wait_until([&] { return helper.record().count('\n') >= 9; }));
    EXPECT_EQ(helper.record(), "check\n--install-exe\n" + QCoreApplication::applicationFilePath().toUtf8() +
                                   "\n--current-version\n" + APP_VERSION.toUtf8() + "\n--variant\nlite\n--language\n" +
                                   current_language_code().toUtf8() + "\n");
    EXPECT_EQ(helper_copies().size(), 1);
    // The checker never writes to the helper: the answer comes once its input is closed.
    const QStringList copies = helper_copies();
    helper.set("");
    // Closing the write channel ends the script's read with end of file, and only then is the
    // release printed. The process is found among the checker's direct children, so the test
    // depends on that parentage.
    for (QObject* child : checker.children()) {
        if (auto* process = qobject_cast<QProcess*>(child))
            process->closeWriteChannel();
    }
    ASSERT_TRUE(wait_until([&] { return result.done(); }));
    ASSERT_EQ(result.found->size(), 1);
    EXPECT_EQ(result.found->at(0).at(0).value<ReleaseInfo>().tag_name, "v2.3.0");
    // Waits, because the copy may be removed after the signal was delivered.
    EXPECT_TRUE(wait_until([] { return helper_copies().isEmpty(); }));
    EXPECT_EQ(helper.record().count("check\n"), 1);
}

TEST(ReleaseChecker, ReportsExitsTimeOutsAndSilentEnds)
{
    Sandbox sandbox;
    {
        // The release itself is well formed; the exit code alone turns it into a failure.
        ScriptedHelper helper("echo '" + release_line("available").trimmed() + "'\nexit 3\n");
        GitHubReleaseChecker checker;
        CheckResult result = watch(checker);
        ASSERT_TRUE(checker.check());
        ASSERT_TRUE(wait_until([&] { return result.done(); }));
        ASSERT_EQ(result.failed->size(), 1);
        EXPECT_EQ(result.failed->at(0).at(0).toString(), "Updater returned no release");
    }
    {
        // With exec the sleep takes the shell's place, so ending the helper's process ends the
        // sleep too and leaves no child behind.
        ScriptedHelper helper("exec sleep 60\n");
        GitHubReleaseChecker checker(nullptr, 200);
        CheckResult result = watch(checker);
        ASSERT_TRUE(checker.check());
        ASSERT_TRUE(wait_until([&] { return result.done(); }));
        ASSERT_EQ(result.failed->size(), 1);
        EXPECT_EQ(result.failed->at(0).at(0).toString(), "Update check timed out");
        // Checked without waiting: the copy has to be gone once the time-out is reported.
        EXPECT_TRUE(helper_copies().isEmpty());
    }
    {
        ScriptedHelper helper("exec sleep 60\n");
        // Held by pointer so that the checker can be destroyed in the middle of a check while the
        // spies live on.
        auto checker = std::make_unique<GitHubReleaseChecker>();
        CheckResult result = watch(*checker);
        ASSERT_TRUE(checker->check());
        ASSERT_TRUE(wait_until([] { return !helper_copies().isEmpty(); }));
        checker.reset();
        // Lets events that were already queued run, so a late signal would still be counted.
        // Destruction has to end the check silently and take the copy with it.
        QCoreApplication::processEvents();
        EXPECT_EQ(result.found->size() + result.failed->size(), 0);
        EXPECT_TRUE(helper_copies().isEmpty());
    }
}

} // namespace
} // namespace velqa::test
