// The controller driving the real worker on the test desktop: a region recorded inside its
// edges, read back by ffprobe, a worker that dies mid-recording, and the output listened to ahead of a recording.
#include "tests/support/log_capture.h"
#include "tests/support/media_probe.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "video/video_recorder_controller.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

namespace {

using velqa::VideoRecorder;
using velqa::test::wait_until;

QStringList real_worker()
{
    return {velqa::test::binary_dir() + "/velqa", "--video-recorder-worker"};
}

velqa::VideoRecordSettings software_settings()
{
    velqa::VideoRecordSettings settings;
    settings.system_audio = false;
    settings.hardware = false;
    return settings;
}

struct Outcome {
    explicit Outcome(VideoRecorder& recorder)
    {
        QObject::connect(&recorder, &VideoRecorder::ready, [this] { ready = true; });
        QObject::connect(&recorder, &VideoRecorder::progress, [this](double seconds) { elapsed = seconds; });
        QObject::connect(&recorder, &VideoRecorder::completed, [this](const QString& path) { completed = path; });
        QObject::connect(&recorder, &VideoRecorder::failed,
                         [this](const QString& code, const QString&) { failed = code; });
        QObject::connect(&recorder, &VideoRecorder::finished, [this] { finished = true; });
    }
    bool ready = false;
    double elapsed = -1.0;
    QString completed;
    QString failed;
    bool finished = false;
};

class VideoRecorderSession : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
    QString output() const { return QDir::toNativeSeparators(folder_.filePath("region.mp4")); }
    QTemporaryDir folder_;
};

TEST_F(VideoRecorderSession, RegionIsRecordedInsideItsEdgesAndKept)
{
    const velqa::test::LogCapture log;
    VideoRecorder recorder(nullptr, real_worker());
    Outcome outcome(recorder);
    ASSERT_TRUE(recorder.start(QRect(200, 100, 101, 101), output(), software_settings()));
    ASSERT_TRUE(wait_until([&] { return outcome.elapsed >= 1.0 || outcome.finished; }, 60000));
    ASSERT_TRUE(outcome.ready) << outcome.failed.toStdString();
    recorder.stop();
    ASSERT_TRUE(wait_until([&] { return outcome.finished; }, 60000));
    EXPECT_EQ(outcome.failed, "");
    EXPECT_EQ(outcome.completed, output());

    const velqa::test::MediaProbe probe = velqa::test::probe_media(output());
    ASSERT_TRUE(probe.ok) << probe.error.toStdString();
    const QJsonObject video = velqa::test::stream_of_type(probe, "video");
    EXPECT_EQ(video.value("width").toInt(), 98);
    EXPECT_EQ(video.value("height").toInt(), 98);
    // The log (in the English of the test run) names the encoder that recorded and the frames it
    // dropped.
    EXPECT_TRUE(log.text().contains(QRegularExpression(
        "Video saved: .*region\\.mp4, encoder=x264 \\(libx264\\), hardware encoding=False, frames=\\d+, dropped=\\d+")))
        << log.text().toStdString();
}

TEST_F(VideoRecorderSession, WorkerKilledWhileRecordingLeavesNoFileAndSaysSo)
{
    // Killed at once, after two and after five seconds of recording: a file without its index
    // does not play, so none may stand under the chosen name, and the hidden partial one goes.
    for (const double seconds : {0.0, 2.0, 5.0}) {
        SCOPED_TRACE(seconds);
        VideoRecorder recorder(nullptr, real_worker());
        Outcome outcome(recorder);
        ASSERT_TRUE(recorder.start(QRect(0, 0, 322, 242), output(), software_settings()));
        ASSERT_TRUE(wait_until([&] { return outcome.elapsed >= seconds || outcome.finished; }, 60000));
        ASSERT_TRUE(outcome.ready) << outcome.failed.toStdString();
        auto* worker = recorder.findChild<QProcess*>();
        ASSERT_NE(worker, nullptr);
        ASSERT_TRUE(QDir(folder_.path()).exists(".region.mp4.part"));
        worker->kill();
        ASSERT_TRUE(wait_until([&] { return outcome.finished; }, 30000));
        EXPECT_EQ(outcome.failed, "process_crashed");
        EXPECT_EQ(outcome.completed, "");
        EXPECT_EQ(recorder.state(), "idle");
        const velqa::test::MediaProbe probe = velqa::test::probe_media(output());
        EXPECT_FALSE(probe.ok);
        EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
        EXPECT_EQ(recorder.kept_note(), QString::fromUtf8("未保留视频文件。"));
    }
}

// The start's warm-up listens to the output for system sound, unless a choice came after the
// warm-up was made (a recorder opened in GIF mode meanwhile): that choice stands.
TEST(RecordingWarmUp, ListensToTheOutputUnlessAChoiceCameAfterIt)
{
    VideoRecorder::set_armed(false);
    const std::function<void()> overtaken = VideoRecorder::warm_up_job(true, false);
    VideoRecorder::set_armed(false);
    overtaken();
    EXPECT_FALSE(VideoRecorder::armed());

    VideoRecorder::warm_up_job(false, false)();
    EXPECT_FALSE(VideoRecorder::armed());

    VideoRecorder::warm_up_job(true, false)();
    EXPECT_TRUE(VideoRecorder::armed()) << "the test desktop's sound server did not take the listener";
    VideoRecorder::set_armed(false);
    EXPECT_FALSE(VideoRecorder::armed());
}

} // namespace
