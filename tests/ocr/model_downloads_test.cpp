// The model download client against a scripted stand-in for the update helper: the request file
// and command line it hands over, the helper's events turned into progress, speed and outcome,
// the runtime placed through the engine library, the runtime that follows a model, and the exit
// during a download.
#include "core/global_constants.h"
#include "ocr/download/model_downloads.h"
#include "ocr/model_download.h"
#include "ocr/model_locations.h"
#include "ocr/onnx_runtime_version.h"
#include "tests/support/print_qstring.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/update/scripted_helper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velqa::test {
namespace {

// Has to be an id the catalogue holds, since the tests look up its name and files there. It also
// names the model's staging folder under the models folder.
const QString kModelId = QStringLiteral("ppocr-v6-tiny");

// Records its arguments and the request file, and knows the models folder it was given.
const QByteArray kPrologue = R"(for last in "$@"; do :; done
printf '%s\n' "$@" > "$VELQA_HELPER_RECORD"
prev=""; for arg in "$@"; do
  case "$prev" in --models-dir) models="$arg";; --model-file) request="$arg";; esac; prev="$arg"
done
cat "$request" > "$VELQA_HELPER_RECORD.request"
)";

// Reads the copy the script made, because the request file itself is gone once the run has ended.
// Empty until the copy exists, so a test can poll it.
QByteArray read_request(const ScriptedHelper& helper)
{
    QFile file(helper.record_path() + ".request");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The real library for 64-bit Linux. The placement test counts on it matching the catalogue.
QString bundled_runtime()
{
    return third_party_dir() + "/onnxruntime-node/bin/napi-v6/linux/x64/libonnxruntime.so.1";
}

// Gives each test a models folder of its own. TearDown lifts the override while the temporary
// folder still exists; the folder is deleted afterwards with the fixture.
class ModelDownloadsTest : public ::testing::Test {
  protected:
    void SetUp() override { set_models_dir_override(models_.path()); }
    void TearDown() override { set_models_dir_override({}); }

    // Returns false on a timeout, so callers assert it before they read the outcome fields, which
    // are settled only when the run has ended.
    bool wait_stopped(ModelDownloads& downloads)
    {
        return wait_until([&] { return !downloads.download->is_running(); }, 30000);
    }

    Sandbox sandbox_;
    QTemporaryDir models_;
};

// A build downloads a model only with its download hosts configured and the helper embedded (the
// test build embeds it): without hosts nothing offers a download.
TEST_F(ModelDownloadsTest, DownloadsAreAvailableOnlyWithConfiguredHosts)
{
    for (const bool hosts : {false, true}) {
        SCOPED_TRACE(hosts);
        set_download_hosts_configured_override(hosts);
        EXPECT_EQ(ModelDownloads::available(), hosts);
    }
    // With the override lifted, available() has to agree with what this build offers by itself.
    set_download_hosts_configured_override({});
    EXPECT_EQ(ModelDownloads::available(), model_downloads_offered());
}

// The script blocks on its standard input after the prologue, which keeps the download active
// while the arguments and the request are examined. Once the read returns, it reports the
// cancellation and exits with 1.
TEST_F(ModelDownloadsTest, StartsOnlyWhatTheCatalogueHolds)
{
    ScriptedHelper helper(kPrologue + "read line\n" + helper_event_line("error", R"({"code":"cancelled"})") +
                          "exit 1\n");
    ModelDownloads downloads;
    QSignalSpy changed(&downloads, &ModelDownloads::changed);
    // An unknown id is refused before anything changes: no signal and no active id.
    EXPECT_FALSE(downloads.start("no-such-model"));
    EXPECT_EQ(changed.size(), 0);
    EXPECT_TRUE(downloads.active_id().isEmpty());

    ASSERT_TRUE(downloads.start(kModelId));
    EXPECT_EQ(downloads.active_id(), kModelId);
    EXPECT_EQ(downloads.label, find_catalog_model(kModelId)->value("name").toString());
    // One channel: a second start leaves the running download alone.
    EXPECT_FALSE(downloads.start("runtime"));
    EXPECT_EQ(downloads.active_id(), kModelId);

    // The script writes its arguments before it copies the request, so a copy with content means
    // the argument record is complete as well.
    ASSERT_TRUE(wait_until([&] { return !read_request(helper).isEmpty(); }));
    QStringList arguments = QString::fromUtf8(helper.record()).split('\n', Qt::SkipEmptyParts);
    // The subcommand and four option pairs make nine. The check comes first because the lines
    // below index into the list.
    ASSERT_GE(arguments.size(), 9);
    // The helper's messages speak the interface language.
    EXPECT_EQ(arguments.mid(0, 3), QStringList({"download-model", "--language", current_language_code()}));
    // Taking out the language pair moves the rest down by two: the request path goes from index 6
    // to index 4.
    arguments.remove(1, 2);
    EXPECT_EQ(arguments[1], "--install-exe");
    EXPECT_EQ(arguments[2], QCoreApplication::applicationFilePath());
    EXPECT_EQ(arguments[3], "--model-file");
    const QString request = arguments[4];
    EXPECT_TRUE(QFileInfo(request).fileName().startsWith("velqa-model-")) << request.toStdString();
    EXPECT_TRUE(QFileInfo(request).fileName().endsWith(".json")) << request.toStdString();
    // The request must not be readable by the group or by others.
    EXPECT_EQ(QFileInfo(request).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_EQ(arguments.mid(5, 2), QStringList({"--models-dir", models_.path()}));
    // Compared as parsed JSON, so key order and spacing do not matter. The files have to be the
    // catalogue's entry unchanged.
    const QJsonObject sent = QJsonDocument::fromJson(read_request(helper)).object();
    EXPECT_EQ(sent, (QJsonObject{{"staging", kModelId}, {"files", find_catalog_model(kModelId)->value("files")}}));

    downloads.cancel();
    ASSERT_TRUE(wait_stopped(downloads));
    EXPECT_EQ(downloads.error, "The download was cancelled.");
    EXPECT_FALSE(QFileInfo::exists(request)) << "the request file outlived the run";
}

// The table calls the text function directly, with false for a model and true for the runtime.
// Codes are case-sensitive: "network" has its own text, while "Network" falls through to the
// general one, which quotes the code. An empty code is shown as unknown.
TEST_F(ModelDownloadsTest, TurnsEachFailureCodeIntoItsText)
{
    struct Case {
        const char* code;
        const char* model;
        const char* runtime;
    };
    const Case cases[] = {
        {"network", "Could not download the model. Check your network connection and try again.",
         "Could not download ONNX Runtime. Check your network connection and try again."},
        {"source", "Could not download the model. Check your network connection and try again.",
         "Could not download ONNX Runtime. Check your network connection and try again."},
        {"hash", "The downloaded model file is damaged. Try again.",
         "The downloaded ONNX Runtime file is damaged. Try again."},
        {"size", "The downloaded model file is damaged. Try again.",
         "The downloaded ONNX Runtime file is damaged. Try again."},
        {"permission", "No permission to write to the models folder.", "No permission to write to the models folder."},
        {"cancelled", "The download was cancelled.", "The download was cancelled."},
        {"timeout", "The download was cancelled.", "The download was cancelled."},
        {"", "The model download stopped with an error (unknown).",
         "The ONNX Runtime download stopped with an error (unknown)."},
        {"archive", "The model download stopped with an error (archive).",
         "The ONNX Runtime download stopped with an error (archive)."},
        {"Network", "The model download stopped with an error (Network).",
         "The ONNX Runtime download stopped with an error (Network)."},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(model_download_error_text(row.code, false), row.model);
        EXPECT_EQ(model_download_error_text(row.code, true), row.runtime);
    }

    // Through a run: the first failure of a download is the one kept.
    ScriptedHelper helper(kPrologue + helper_event_line("error", R"({"code":"hash","message":"x"})") +
                          helper_event_line("error", R"({"code":"network","message":"y"})") + "exit 1\n");
    ModelDownloads downloads;
    ASSERT_TRUE(downloads.start("runtime"));
    ASSERT_TRUE(wait_stopped(downloads));
    // The script reports hash and then network; the damaged-file text shows that the second event
    // did not replace the first.
    EXPECT_EQ(downloads.error, "The downloaded ONNX Runtime file is damaged. Try again.");
    EXPECT_FALSE(downloads.succeeded);
}

// No helper runs here: the test emits the inner download's progress signal itself and sets the
// time through the replaceable clock, so the speeds are exact and nothing has to wait.
TEST_F(ModelDownloadsTest, ReportsSpeedOnceTheOldestSampleIsHalfASecondOld)
{
    ModelDownloads downloads;
    double now = 0;
    downloads.clock = [&now] { return now; };
    QSignalSpy progress(&downloads, &ModelDownloads::progress);
    struct Step {
        double seconds;
        qint64 received;
        qint64 total;
        bool reported;
        bool has_speed;
        double speed;
    };
    // Speed is the bytes gained since the oldest kept sample over the time since then. At 0.4 that
    // sample is too young. At 0.5 it gives (3000 - 1000) / 0.5 = 4000, and at 2.0 (9000 - 1000) /
    // 2.0 = 4000. After the restart at 2.1, 2.6 gives (1500 - 500) / 0.5 = 2000. At 6.6, measuring
    // from 2.6 gives (9500 - 1500) / 4.0 = 2000.
    const Step steps[] = {
        {0.0, 1000, 10000, true, false, 0},
        {0.4, 2000, 10000, true, false, 0},
        {0.5, 3000, 10000, true, true, 4000},
        {0.6, 3000, 0, false, true, 4000}, // no total: ignored
        {2.0, 9000, 10000, true, true, 4000},
        // A new transfer: the window starts again, so the speed never turns negative.
        {2.1, 500, 20000, true, false, 0},
        {2.6, 1500, 20000, true, true, 2000},
        // Samples older than three seconds leave the window.
        {6.6, 9500, 20000, true, true, 2000},
    };
    // The running number of signals expected so far; a step that is ignored must leave it, the
    // speed and has_progress as they were.
    int reports = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.seconds);
        now = step.seconds;
        emit downloads.download->progress(step.received, step.total);
        reports += step.reported ? 1 : 0;
        EXPECT_EQ(progress.size(), reports);
        EXPECT_TRUE(downloads.has_progress);
        EXPECT_EQ(downloads.has_speed, step.has_speed);
        if (step.has_speed) {
            EXPECT_NEAR(downloads.bytes_per_second, step.speed, 1e-6);
            EXPECT_GE(downloads.bytes_per_second, 0);
        }
    }
    EXPECT_EQ(downloads.received, 9500);
    EXPECT_EQ(downloads.total, 20000);
}

// In both rows the script reports success and exits with 0, so the refusal of the flipped file
// comes from the check made when the runtime is placed, not from the helper.
TEST_F(ModelDownloadsTest, PlacesTheRuntimeOnlyWhenItMatchesTheCatalogue)
{
    QTemporaryDir source;
    const QString good = bundled_runtime();
    QFile::copy(good, source.filePath("flipped"));
    {
        // Flips one bit in place, so the size stays the same and only the content differs. Reading
        // the byte moves the position on, hence the second seek. The block closes the file, which
        // flushes the change before the script copies it.
        QFile file(source.filePath("flipped"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(4096);
        char byte = 0;
        file.getChar(&byte);
        file.seek(4096);
        file.putChar(static_cast<char>(byte ^ 0x01));
    }
    struct Case {
        const char* name;
        QString file;
        bool placed;
    };
    // The damaged file goes first: both rows share one models folder, and a runtime placed by the
    // good row would still be there for the other.
    for (const Case& row :
         {Case{"one flipped byte", source.filePath("flipped"), false}, Case{"the good one", good, true}}) {
        SCOPED_TRACE(row.name);
        // Plays the helper's part of leaving the file in the runtime's staging folder. The path
        // stands in single quotes for the shell, so it must not contain one.
        const QByteArray stage = "mkdir -p \"$models/.download-runtime\"\ncp '" + QFile::encodeName(row.file) +
                                 "' \"$models/.download-runtime/libonnxruntime.so.1\"\n";
        ScriptedHelper helper(kPrologue + helper_event_line("progress", R"({"received":10,"total":20})") + stage +
                              helper_event_line("downloaded", R"({"staging":"x"})") + "exit 0\n");
        ModelDownloads downloads;
        QSignalSpy models_changed(&downloads, &ModelDownloads::models_changed);
        ASSERT_TRUE(downloads.start("runtime"));
        ASSERT_TRUE(wait_stopped(downloads));
        EXPECT_EQ(downloads.succeeded, row.placed) << downloads.error.toStdString();
        EXPECT_EQ(downloads.label, "ONNX Runtime");
        EXPECT_EQ(models_changed.size(), row.placed ? 1 : 0);
        EXPECT_EQ(downloads.error.isEmpty(), row.placed);
        // The script did send a progress event, so this shows that the end of a run clears it.
        EXPECT_FALSE(downloads.has_progress);
        const QString placed = QDir(models_.path()).filePath(ONNX_RUNTIME_FILE_NAME);
        EXPECT_EQ(onnx_runtime_path() == placed && is_supported_onnx_runtime(placed), row.placed);
        if (row.placed) {
            EXPECT_TRUE(loaded_runtime_version(placed).has_value());
        }
    }
}

// One script serves both runs and tells them apart by searching the request for
// "staging":"runtime", which matches only while the request is written as compact JSON. The model
// run exits at once; the runtime run blocks until it is cancelled.
TEST_F(ModelDownloadsTest, AModelWithoutAUsableRuntimeBringsTheRuntimeAfterIt)
{
    // The model run ends with a final event but no files; the runtime run holds until cancelled.
    ScriptedHelper helper(kPrologue + "if grep -q '\"staging\":\"runtime\"' \"$request\"; then read line; " +
                          helper_event_line("error", R"({"code":"cancelled"})") + "exit 1; fi\n" +
                          helper_event_line("up_to_date") + "exit 0\n");
    struct Case {
        const char* name;
        bool cancel_first;
    };
    for (const Case& row : {Case{"finished", false}, Case{"cancelled", true}}) {
        SCOPED_TRACE(row.name);
        ModelDownloads downloads;
        QStringList seen;
        // Notes the active id at each change, so a switch to the runtime is on record even if it
        // has passed by the time the test looks.
        QObject::connect(&downloads, &ModelDownloads::changed, [&] { seen << downloads.active_id(); });
        ASSERT_TRUE(downloads.start(kModelId));
        if (row.cancel_first)
            downloads.cancel();
        // The completion of a model needs its catalogue files; the registry's side is what is
        // looked at here, so the finished signal stands in for it.
        emit downloads.download->finished(QJsonObject{{"id", kModelId}});
        // Ends on either outcome. It can also end in the gap between the two runs, when nothing is
        // running yet, so the uncancelled row waits again below for the runtime itself.
        ASSERT_TRUE(
            wait_until([&] { return downloads.active_id() == "runtime" || !downloads.download->is_running(); }));
        // A cancelled model must not bring the runtime, even though a finished signal arrived
        // after the cancellation.
        if (row.cancel_first) {
            ASSERT_TRUE(wait_stopped(downloads));
            EXPECT_TRUE(downloads.active_id().isEmpty());
            continue;
        }
        // The runtime starts only after the model's helper has ended.
        ASSERT_TRUE(wait_until([&] { return downloads.active_id() == "runtime"; }));
        EXPECT_EQ(downloads.label, "ONNX Runtime");
        EXPECT_TRUE(seen.contains("runtime"));
        downloads.cancel();
        ASSERT_TRUE(wait_stopped(downloads));
        EXPECT_EQ(downloads.error, "The download was cancelled.");
    }
}

// The script makes its partial file before it reports progress, so has_progress tells the test
// that there is something to clear. The sleep after the read keeps the helper alive even if its
// input closes, so it has to be stopped.
TEST_F(ModelDownloadsTest, QuittingStopsTheHelperAndClearsWhatTheDownloadLeft)
{
    ScriptedHelper helper(kPrologue + "mkdir -p \"$models/.download-" + kModelId.toUtf8() + "\"\n" +
                          "touch \"$models/.download-" + kModelId.toUtf8() + "/part\"\n" +
                          helper_event_line("progress", R"({"received":1,"total":2})") + "read line\nsleep 30\n");
    ModelDownloads downloads;
    ASSERT_TRUE(downloads.start(kModelId));
    ASSERT_TRUE(wait_until([&] { return downloads.has_progress; }));
    // Index 6 because the language pair is still in the list here.
    const QString request = QString::fromUtf8(helper.record()).split('\n')[6];
    ASSERT_TRUE(QFileInfo::exists(request));

    // The checks follow without a wait: the helper, the request file and the staging folder all
    // have to be gone when this call returns.
    downloads.on_about_to_quit();
    EXPECT_FALSE(downloads.download->is_running());
    EXPECT_FALSE(QFileInfo::exists(request));
    EXPECT_FALSE(QFileInfo::exists(QDir(models_.path()).filePath(".download-" + kModelId)));
    // After the quit handler has run, even a valid id is refused.
    EXPECT_FALSE(downloads.start("runtime"));
}

} // namespace
} // namespace velqa::test
