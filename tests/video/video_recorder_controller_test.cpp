// The controller against a scripted stand-in worker: the arguments it passes, the confirmed
// pause, resume and stop, the refusals before a start, every way a run can fail, and the texts
// the user sees.
#include "capture/capture_service.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "video/video_recorder_controller.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <vector>

namespace {

using velqa::VideoRecorder;
using velqa::test::wait_until;

const QString kNoResponse = QString::fromUtf8("录制进程响应超时，视频未确认保存成功。");
// Shared by the cases below in which the worker sends a line that is malformed, unknown or out of
// turn; an oversized line has a text of its own.
const QString kInvalidStatus = QString::fromUtf8("录制进程返回了无效的状态消息。");

// The whole command: the interpreter, the script, then the steps it plays. The recorder's own
// arguments are not part of it; worker_arguments() reads those back.
QStringList fake_worker(const QStringList& steps)
{
    return QStringList{"/usr/bin/python3", velqa::test::source_dir() + "/tests/video/fake_worker.py"} + steps;
}

// Each value here shows up in the argument list that the first test compares in full, so a change
// here must be made there too: 24 becomes "--fps 24", and the three switches become "none",
// "software" and "off".
velqa::VideoRecordSettings quiet_settings()
{
    velqa::VideoRecordSettings settings;
    settings.fps = 24;
    settings.bitrate = 2'000'000;
    settings.system_audio = false;
    settings.hardware = false;
    settings.cursor = false;
    return settings;
}

// Every signal of one recorder, in order, as text.
struct Signals {
    // Construct it before start(): a refused start emits its failure inside that call. The lambdas
    // hold the address of this object, so it must not be copied or moved while the recorder can
    // still emit.
    explicit Signals(VideoRecorder& recorder)
    {
        QObject::connect(&recorder, &VideoRecorder::ready, [this] { seen.push_back("ready"); });
        // The number is formatted with up to six significant digits and no trailing zeros, so 1500
        // ms from the worker reads "progress 1.5" and 2000 ms reads "progress 2".
        QObject::connect(&recorder, &VideoRecorder::progress,
                         [this](double seconds) { seen.push_back("progress " + QString::number(seconds)); });
        QObject::connect(&recorder, &VideoRecorder::paused_changed,
                         [this](bool paused) { seen.push_back(paused ? "paused" : "resumed"); });
        QObject::connect(&recorder, &VideoRecorder::completed, [this, &recorder](const QString& path) {
            seen.push_back("completed " + path);
            // Read inside the slot, to show that the recorder has already returned to idle when it
            // announces the outcome, and not just some time later.
            state_at_end = recorder.state();
        });
        QObject::connect(&recorder, &VideoRecorder::failed,
                         [this, &recorder](const QString& code, const QString& text) {
                             seen.push_back("failed " + code);
                             // The text is kept apart from the list, so that a test can compare
                             // the order of signals by code alone.
                             message = text;
                             state_at_end = recorder.state();
                         });
        QObject::connect(&recorder, &VideoRecorder::finished, [this] { seen.push_back("finished"); });
    }
    bool has(const QString& signal) const { return seen.contains(signal); }
    // Looks through everything seen so far, so a signal that has already come returns at once.
    // Waiting for a text that occurs twice in a run, such as "progress 2", does not tell the
    // second from the first.
    bool wait_for(const QString& signal, int limit_ms = 20000) const
    {
        return wait_until([&] { return has(signal); }, limit_ms);
    }

    QStringList seen;
    QString message;
    QString state_at_end;
};

// GoogleTest builds a new fixture for each test, so files do not carry over from one test to the
// next. Within a test the folder is shared, which is why loops over cases remove the output or
// choose a new name for it.
class VideoRecorderController : public ::testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
    // folder.
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
    QString output() const { return QDir::toNativeSeparators(folder_.filePath("take.mp4")); }
    // The arguments of the latest run, one per line in the ARGS file beside the output. Without
    // that file the list is empty, so a comparison with expected arguments fails instead of
    // passing unnoticed.
    QStringList worker_arguments() const
    {
        QFile file(folder_.filePath("ARGS"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    QTemporaryDir folder_;
};

TEST_F(VideoRecorderController, ConfirmedPauseResumeAndStopCompleteTheRun)
{
    // The await steps tie the script to the test's commands, which makes the order of signals
    // predictable. The progress event sent with a trailing carriage return must be read like any
    // other.
    VideoRecorder recorder(nullptr, fake_worker({"stderr:100000", "ready", "progress:1500", "await:pause",
                                                 "paused:2000", "await:resume", "resumed:2000",
                                                 "line:{\"protocol\":1,\"event\":\"progress\","
                                                 "\"data\":{\"elapsed_ms\":2500}}\r",
                                                 "await:stop", "file", "complete"}));
    Signals seen(recorder);
    // The rectangle's inclusive edges are left out: 101 x 101 records 98 x 98 from one pixel in.
    ASSERT_TRUE(recorder.start(QRect(10, 20, 101, 101), output(), quiet_settings()));
    EXPECT_EQ(recorder.state(), "starting");
    // Until the worker reports ready there is nothing to pause, and one recorder takes one run at
    // a time. Both refusals are silent: the full list of signals compared at the end has no
    // "failed" in it.
    EXPECT_FALSE(recorder.set_paused(true));
    EXPECT_FALSE(recorder.start(QRect(10, 20, 101, 101), folder_.filePath("second.mp4"), quiet_settings()));

    ASSERT_TRUE(seen.wait_for("progress 1.5"));
    EXPECT_EQ(recorder.state(), "recording");
    // Resuming is refused while nothing is paused.
    EXPECT_FALSE(recorder.set_paused(false));
    ASSERT_TRUE(recorder.set_paused(true));
    // An accepted request is not yet a pause. The state stays "pausing" until the worker confirms
    // it, and only then does paused_changed go out.
    EXPECT_EQ(recorder.state(), "pausing");
    ASSERT_TRUE(seen.wait_for("paused"));
    EXPECT_EQ(recorder.state(), "paused");
    ASSERT_TRUE(recorder.set_paused(false));
    // This event follows the confirmed resume in the script, so the recorder is recording again
    // when stop() is called. "progress 2" would not do, as it was already seen with the pause.
    ASSERT_TRUE(seen.wait_for("progress 2.5"));
    recorder.stop();
    EXPECT_EQ(recorder.state(), "stopping");
    ASSERT_TRUE(seen.wait_for("finished"));

    // The worker's paused and resumed events carry the elapsed time as well, which is passed on as
    // progress right after the change of state. Hence "progress 2" stands twice, once for each
    // 2000 in the script.
    const QStringList expected{"ready",   "progress 1.5", "paused",       "progress 2",
                               "resumed", "progress 2",   "progress 2.5", "completed " + output(),
                               "finished"};
    EXPECT_EQ(seen.seen, expected);
    EXPECT_EQ(seen.state_at_end, "idle");
    // Worked from the rectangle (10, 20, 101, 101): left and top move in by one to 11 and 21, and
    // 101 less two edges is 99, which becomes the even 98.
    const QStringList arguments{"--output",  output(),   "--left",   "11",  "--top",     "21",      "--width", "98",
                                "--height",  "98",       "--fps",    "24",  "--bitrate", "2000000", "--audio", "none",
                                "--encoder", "software", "--cursor", "off", "--capture", "dxgi"};
    EXPECT_EQ(worker_arguments(), arguments);
}

TEST_F(VideoRecorderController, EveryCaptureEngineSettingRecordsThroughSharedMemory)
{
    // The per-frame copy drops frames on a busy display: it is only the worker's own fallback,
    // whatever the screenshots use.
    for (const char* setting : {"hdr", "auto", "gdi"}) {
        SCOPED_TRACE(setting);
        // The setting is static and outlives this recorder, so it is cleared after the loop. The
        // lambda keeps just a pointer, which stays valid because it points to a string literal.
        velqa::CaptureService::set_engine_setting([setting] { return QString::fromLatin1(setting); });
        VideoRecorder recorder(nullptr, fake_worker({"ready", "await:stop", "file", "complete"}));
        Signals seen(recorder);
        // A name of its own for each setting, since a start is refused when the output already
        // exists.
        ASSERT_TRUE(recorder.start(QRect(0, 0, 64, 48), folder_.filePath(QStringLiteral("%1.mp4").arg(setting)),
                                   quiet_settings()));
        ASSERT_TRUE(seen.wait_for("ready"));
        recorder.stop();
        ASSERT_TRUE(seen.wait_for("finished"));
        const QStringList arguments = worker_arguments();
        // The last two entries are taken next, which needs at least two to be there.
        ASSERT_GE(arguments.size(), 2);
        EXPECT_EQ(arguments.mid(arguments.size() - 2), QStringList({"--capture", "dxgi"}));
    }
    velqa::CaptureService::set_engine_setting({});
}

TEST_F(VideoRecorderController, TheHardwareChoiceReachesTheWorkerOnlyWhereAnEncoderCanRecord)
{
    // The expectation follows the machine the test runs on: with a usable hardware encoder the
    // choice is left to the worker as "auto", without one the worker is told "software" even
    // though the setting asks for hardware.
    const QString wanted = VideoRecorder::hardware_encoder_available() ? "auto" : "software";
    for (const bool hardware : {true, false}) {
        SCOPED_TRACE(hardware);
        // The run before left its file under this name, and start() would answer it with
        // "output_exists".
        QFile::remove(output());
        velqa::VideoRecordSettings settings = quiet_settings();
        settings.hardware = hardware;
        VideoRecorder recorder(nullptr, fake_worker({"ready", "await:stop", "file", "complete"}));
        Signals seen(recorder);
        ASSERT_TRUE(recorder.start(QRect(0, 0, 64, 48), output(), settings));
        ASSERT_TRUE(seen.wait_for("ready"));
        recorder.stop();
        ASSERT_TRUE(seen.wait_for("finished"));
        const QStringList arguments = worker_arguments();
        const qsizetype at = arguments.indexOf("--encoder");
        // Without this check a missing option would give -1, and the next line would compare the
        // first argument instead. value() returns an empty string if the option came last.
        ASSERT_GE(at, 0);
        EXPECT_EQ(arguments.value(at + 1), hardware ? wanted : "software");
    }
}

// Success needs three things together: a complete event naming exactly the requested path, a file
// that is not empty, and exit code 0. Cases that lack one of them end as "protocol" or
// "incomplete".
TEST_F(VideoRecorderController, RunsThatEndWithoutAConfirmedFileFail)
{
    struct Case {
        const char* name;
        QStringList steps;
        // Set where the script waits for a stop after its ready event. The case that stops before
        // ready is picked out by its name in the loop instead.
        bool stop_when_ready;
        QString code;
        QString message; // empty: not checked
    };
    const QString other = QDir::toNativeSeparators(folder_.filePath("other.mp4"));
    // Differs from output() in letter case alone, to show that the path in the complete event is
    // compared exactly.
    const QString upper = QDir::toNativeSeparators(folder_.filePath("TAKE.mp4"));
    // The code of an error event is turned into text, so the number 7 is reported as "7"; an event
    // without a code counts as "backend", and one without a message gets a general text. The
    // oversized case sends 16385 characters, so it has to grow if kLongestEventBytes is raised to
    // that or beyond.
    const Case cases[] = {
        {"pause nobody asked for", {"ready", "paused:10", "hang"}, false, "protocol", kInvalidStatus},
        {"complete naming another file",
         {"ready", "await:stop", "file", "complete:" + other},
         true,
         "protocol",
         kInvalidStatus},
        {"complete differing in letter case",
         {"ready", "await:stop", "file", "complete:" + upper},
         true,
         "protocol",
         kInvalidStatus},
        {"exit 1 after complete", {"ready", "await:stop", "file", "complete", "exit:1"}, true, "incomplete", {}},
        {"empty file", {"ready", "await:stop", "empty_file", "complete"}, true, "incomplete", {}},
        {"exit 0 without complete", {"ready", "await:stop", "file"}, true, "incomplete", {}},
        {"error with a number for its code",
         {"ready", "line:{\"protocol\":1,\"event\":\"error\",\"data\":{\"code\":7}}", "hang"},
         false,
         "7",
         QString::fromUtf8("录制失败。")},
        {"error before ready",
         {"line:{\"protocol\":1,\"event\":\"error\",\"data\":{\"code\":\"capture\",\"message\":\"boom\"}}"},
         false,
         "capture",
         "boom"},
        {"events after a failure are ignored",
         {"ready", "line:{\"protocol\":1,\"event\":\"error\",\"data\":{\"message\":\"gone\"}}", "file", "complete"},
         false,
         "backend",
         "gone"},
        {"cancelled",
         {"ready", "line:{\"protocol\":1,\"event\":\"cancelled\",\"data\":{}}"},
         false,
         "cancelled",
         QString::fromUtf8("录制已取消，未保存视频。")},
        {"stop before ready is answered by cancelled",
         {"await:stop", "line:{\"protocol\":1,\"event\":\"cancelled\",\"data\":{}}"},
         false,
         "cancelled",
         {}},
        {"oversized line",
         {"ready", "line:" + QString(16385, 'x'), "hang"},
         false,
         "protocol",
         QString::fromUtf8("录制进程返回了过大的状态消息。")},
        {"empty line", {"ready", "line:", "hang"}, false, "protocol", kInvalidStatus},
        {"negative elapsed time",
         {"ready", "line:{\"protocol\":1,\"event\":\"progress\",\"data\":{\"elapsed_ms\":-1}}", "hang"},
         false,
         "protocol",
         kInvalidStatus},
        {"unknown event",
         {"ready", "line:{\"protocol\":1,\"event\":\"done\"}", "hang"},
         false,
         "protocol",
         kInvalidStatus},
        {"second ready", {"ready", "ready", "hang"}, false, "protocol", kInvalidStatus},
        {"crash",
         {"ready", "crash"},
         false,
         "process_crashed",
         QString::fromUtf8("录制进程意外退出，视频可能未完成。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(output());
        VideoRecorder recorder(nullptr, fake_worker(c.steps));
        Signals seen(recorder);
        // Slots run in the order they were connected, so Signals notes "ready" before stop() is
        // called from within the same signal.
        if (c.stop_when_ready)
            QObject::connect(&recorder, &VideoRecorder::ready, &recorder, &VideoRecorder::stop);
        ASSERT_TRUE(recorder.start(QRect(0, 0, 64, 48), output(), quiet_settings()));
        // Called straight after start(), while the recorder is still starting. The stop has to
        // reach the worker all the same, as its script waits for one before it answers.
        if (QString(c.name).startsWith("stop before"))
            recorder.stop();
        ASSERT_TRUE(seen.wait_for("finished"));
        ASSERT_GE(seen.seen.size(), 2);
        // The failure comes directly before "finished", whatever was seen earlier. For {"ready",
        // "failed 7", "finished"} the size is 3 and index 1 is checked; a run that fails before
        // ready has just two entries.
        EXPECT_EQ(seen.seen.at(seen.seen.size() - 2), "failed " + c.code);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(seen.message, c.message);
        }
        EXPECT_EQ(seen.state_at_end, "idle");
        EXPECT_EQ(recorder.state(), "idle");
    }
}

TEST_F(VideoRecorderController, AFailedRunSaysWhatItKept)
{
    // The partial file's name is the output's name with a dot in front and ".part" behind, in the
    // same folder. It must stay in step with the name the controller looks for.
    const QString partial = folder_.filePath(".take.mp4.part");
    struct Case {
        const char* name;
        QStringList steps;
        QString note;
    };
    const Case cases[] = {
        {"a failure after the worker named what it finalized",
         {"ready", "file", "line:{\"protocol\":1,\"event\":\"error\",\"data\":{\"code\":\"capture\"}}"},
         QString::fromUtf8("已保留中断前录制的视频：%1").arg(output())},
        {"a worker killed while writing its partial file", {"ready", "crash"}, QString::fromUtf8("未保留视频文件。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(output());
        // The script does not have to write a partial file, so the test puts one there before the
        // start. It must not make the start fail either, unlike a file under the output's own
        // name.
        QFile left(partial);
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.close();
        VideoRecorder recorder(nullptr, fake_worker(c.steps));
        Signals seen(recorder);
        ASSERT_TRUE(recorder.start(QRect(0, 0, 64, 48), output(), quiet_settings()));
        ASSERT_TRUE(seen.wait_for("finished"));
        // In the first case the output exists when the error arrives, so the note names it. In the
        // second there is just the partial file, so the note says that nothing was kept. The
        // partial file is gone in both.
        EXPECT_EQ(recorder.kept_note(), c.note);
        EXPECT_FALSE(QFile::exists(partial));
    }
}

TEST_F(VideoRecorderController, UnconfirmedPauseStopsAndKillsTheWorker)
{
    VideoRecorder recorder(nullptr, fake_worker({"ready", "await:pause", "hang"}));
    Signals seen(recorder);
    ASSERT_TRUE(recorder.start(QRect(0, 0, 64, 48), output(), quiet_settings()));
    ASSERT_TRUE(seen.wait_for("ready"));
    ASSERT_TRUE(recorder.set_paused(true));
    // Five seconds for the answer, then two for the cancel before the kill.
    ASSERT_TRUE(seen.wait_for("finished", 30000));
    // One failure for the whole run: the kill that follows the timeout is not reported again as
    // "process_crashed", and no "paused" appears for the request that went unanswered.
    EXPECT_EQ(seen.seen, (QStringList{"ready", "failed command_timeout", "finished"}));
    EXPECT_EQ(seen.message, QString::fromUtf8("暂停或恢复录制超时，录制已停止，视频未确认保存成功。"));
}

TEST_F(VideoRecorderController, WorkerThatNeverGetsReadyIsCancelledAndKilled)
{
    VideoRecorder recorder(nullptr, fake_worker({"hang"}));
    Signals seen(recorder);
    ASSERT_TRUE(recorder.start(QRect(0, 0, 64, 48), output(), quiet_settings()));
    // Thirty seconds for "ready", then two for the cancel before the kill.
    ASSERT_TRUE(seen.wait_for("finished", 60000));
    EXPECT_EQ(seen.seen, (QStringList{"failed start_timeout", "finished"}));
    EXPECT_EQ(seen.message, kNoResponse);
}

TEST_F(VideoRecorderController, RefusedStartsEmitFailedWithoutFinished)
{
    QFile existing(folder_.filePath("exists.mp4"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    // An existing file without permission to execute. It passes the check that finds a missing
    // worker, so the failure shows up when the process is launched.
    QTemporaryFile not_a_program;
    ASSERT_TRUE(not_a_program.open());
    struct Case {
        QStringList command;
        QRect rect;
        QString output;
        QString code;
        QString message;
    };
    // Each case breaks one condition and keeps the others valid, so the code shows which check
    // refused. A side of 3 pixels is too small because leaving out both edges would leave 1, less
    // than the smallest even size.
    const Case cases[] = {
        {{folder_.filePath("missing-worker")},
         QRect(0, 0, 64, 48),
         output(),
         "helper_missing",
         QString::fromUtf8("录制组件不存在，请重新安装或从当前源码构建。")},
        {fake_worker({"ready"}), QRect(0, 0, 64, 48), existing.fileName(), "output_exists",
         QString::fromUtf8("目标文件已存在，请选择新的文件名。")},
        {fake_worker({"ready"}), QRect(0, 0, 3, 48), output(), "invalid_region",
         QString::fromUtf8("录制区域太小，请重新调整。")},
        {fake_worker({"ready"}), QRect(0, 0, 64, 3), output(), "invalid_region",
         QString::fromUtf8("录制区域太小，请重新调整。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        VideoRecorder recorder(nullptr, c.command);
        Signals seen(recorder);
        EXPECT_FALSE(recorder.start(c.rect, c.output, quiet_settings()));
        // Compared without waiting: the failure is emitted before start() returns. As no
        // "finished" follows, a caller must take false from start() as the end of the attempt.
        EXPECT_EQ(seen.seen, QStringList{"failed " + c.code});
        EXPECT_EQ(seen.message, c.message);
        EXPECT_EQ(recorder.state(), "idle");
    }

    // A file that exists but cannot run is reported after the start, with finished.
    VideoRecorder recorder(nullptr, {not_a_program.fileName()});
    Signals seen(recorder);
    // True here means that the launch was attempted, not that the worker runs. The outcome comes
    // through the signals, so this recorder goes through "finished" like a run that had begun.
    EXPECT_TRUE(recorder.start(QRect(0, 0, 64, 48), output(), quiet_settings()));
    ASSERT_TRUE(seen.wait_for("finished"));
    EXPECT_EQ(seen.seen, (QStringList{"failed start_failed", "finished"}));
    EXPECT_EQ(recorder.state(), "idle");
}

TEST_F(VideoRecorderController, QuittingStopsTheRecordingAndWaitsForItsEnd)
{
    VideoRecorder recorder(nullptr, fake_worker({"ready", "await:stop", "file", "complete"}));
    Signals seen(recorder);
    ASSERT_TRUE(recorder.start(QRect(0, 0, 64, 48), output(), quiet_settings()));
    ASSERT_TRUE(seen.wait_for("ready"));
    recorder.finish_on_quit();
    // No wait before this check: finish_on_quit() has to send the stop the script waits for and
    // return only after the outcome and "finished" have been emitted.
    EXPECT_EQ(seen.seen, (QStringList{"ready", "completed " + output(), "finished"}));
    EXPECT_EQ(recorder.state(), "idle");
}

TEST(VideoRecorderMessages, UserTexts)
{
    struct Case {
        const char* code;
        const char* message;
        const char* text;
    };
    // The code picks the text and the worker's English message is dropped, except for the two
    // timeouts, whose message is shown as it is. Codes are matched with their letter case, so
    // "Capture" gets the general text that "backend" gets too.
    const Case cases[] = {
        {"protocol", "Duplicate command field", "录制进程返回了无效的状态消息。"},
        {"capture", "Screen grab failed", "无法采集录制区域，请检查屏幕连接和选区后重试。"},
        {"audio_device", "no server", "找不到可用的播放设备，请连接音箱或耳机，或在视频设置中关闭系统声音后重试。"},
        // The sound settings of the system it runs on, not another one's.
        {"audio_format", "Unsupported sample format",
         "当前播放设备的音频格式不受支持，请在系统的声音设置中为该设备选择立体声格式，或关闭系统声音后重试。"},
        {"arguments", "Dimensions must be positive even values, up to 8K",
         "录制参数或区域无效，请重新调整选区和视频设置。"},
        {"start_timeout", "录制进程响应超时，视频未确认保存成功。", "录制进程响应超时，视频未确认保存成功。"},
        {"release_timeout", "own text", "own text"},
        {"Capture", "Screen grab failed", "视频录制失败，请重试。若问题持续，请查看日志中的详细错误。"},
        {"backend", "anything", "视频录制失败，请重试。若问题持续，请查看日志中的详细错误。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(VideoRecorder::user_message(c.code, QString::fromUtf8(c.message)), QString::fromUtf8(c.text));
    }
}

} // namespace
