// The worker process as the controller drives it, on the test desktop: a recording stopped by
// command and read back by ffprobe (its size following the picture, held to the rate on a busy
// one), a cancel, the command-line errors and the command-channel
// errors, each ending in its event lines and exit code; the sound of the system output, also on
// an output that rendered ahead as a first recording finds it.
#include "tests/support/media_probe.h"
#include "tests/support/played_tone.h"
#include "tests/support/shared_segments.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/video/worker_process.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using velqa::test::wait_until;

using velqa::test::decoded_audio;
using velqa::test::Output;
using velqa::test::Silences;
using velqa::test::silences_after_first_sound;
using velqa::test::Tone;

using velqa::test::Line;
using velqa::test::options_for;
using velqa::test::Worker;

class VideoRecorderWorker : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
    QString path(const char* name) const { return folder_.filePath(name); }
    QTemporaryDir folder_;
};

// The test desktop's plain background stands still: the file costs what its changes cost, far
// below the requested 4 Mbit/s that a constant rate would pad it up to.
TEST_F(VideoRecorderWorker, StopCommandCompletesAFileOfTheRecordedTimeWhoseSizeFollowsThePicture)
{
    const QString output = path("desktop.mp4");
    Worker worker(options_for(output));
    const auto ready = worker.wait_for("ready");
    ASSERT_TRUE(ready) << worker.error_output().toStdString();
    EXPECT_EQ(ready->protocol, 1);
    ASSERT_TRUE(worker.wait_for("progress", 4200));
    worker.send("{\"protocol\":1,\"command\":\"stop\"}\n");
    ASSERT_EQ(worker.finish(), 0) << worker.error_output().toStdString();
    EXPECT_FALSE(worker.stray_output());

    const std::vector<Line>& lines = worker.lines();
    ASSERT_FALSE(lines.empty());
    const Line& complete = lines.back();
    ASSERT_EQ(complete.event, "complete");
    EXPECT_TRUE(complete.data.value("finalized").toBool());
    EXPECT_EQ(complete.data.value("output").toString(), output);
    std::vector<int> marks;
    for (const Line& line : lines)
        if (line.event == "progress")
            marks.push_back(line.data.value("elapsed_ms").toInt());
    ASSERT_GE(marks.size(), 5u);
    for (std::size_t i = 1; i < marks.size(); ++i) {
        EXPECT_GE(marks[i] - marks[i - 1], 1000);
        EXPECT_LT(marks[i] - marks[i - 1], 1500);
    }

    const velqa::test::MediaProbe probe = velqa::test::probe_media(output);
    ASSERT_TRUE(probe.ok) << probe.error.toStdString();
    ASSERT_EQ(probe.streams.size(), 1);
    const QJsonObject video = velqa::test::stream_of_type(probe, "video");
    EXPECT_EQ(video.value("codec_name").toString(), "h264");
    EXPECT_EQ(video.value("profile").toString(), "Main");
    EXPECT_EQ(video.value("width").toInt(), 640);
    EXPECT_EQ(video.value("height").toInt(), 480);
    EXPECT_NEAR(probe.format.value("duration").toString().toDouble(),
                complete.data.value("elapsed_ms").toDouble() / 1000.0, 1.0 / 30.0);
    ASSERT_GE(probe.keys.size(), 3u);
    for (std::size_t i = 0; i < probe.keys.size(); ++i)
        EXPECT_EQ(probe.keys[i], static_cast<int>(i) * 60);
    EXPECT_LT(video.value("bit_rate").toString().toDouble(), 1'000'000.0);
}

// A picture that changes everywhere all the time would take several times 500 kbit/s at the
// encoder's quality: the requested rate holds it, give or take the one second its buffer lends.
TEST_F(VideoRecorderWorker, ABusyPictureIsHeldToTheRequestedBitRate)
{
    QProcess picture;
    picture.start("ffplay", {"-loglevel", "quiet", "-noborder", "-left", "0", "-top", "0", "-x", "640", "-y", "480",
                             "-window_title", "velqa-busy-picture", "-f", "lavfi",
                             "testsrc2=size=640x480:rate=30,noise=alls=60:allf=t"});
    const auto stop_picture = qScopeGuard([&] {
        picture.kill();
        picture.waitForFinished(10000);
    });
    ASSERT_TRUE(wait_until(
        [] {
            QProcess search;
            search.start("xdotool", {"search", "--onlyvisible", "--name", "^velqa-busy-picture$"});
            return search.waitForFinished(10000) && search.exitCode() == 0;
        },
        20000))
        << "the moving picture did not show";
    const QString output = path("busy.mp4");
    Worker worker(options_for(output, {"--bitrate", "500000"}));
    ASSERT_TRUE(worker.wait_for("progress", 4000)) << worker.error_output().toStdString();
    worker.send("{\"protocol\":1,\"command\":\"stop\"}\n");
    ASSERT_EQ(worker.finish(), 0) << worker.error_output().toStdString();

    const velqa::test::MediaProbe probe = velqa::test::probe_media(output);
    ASSERT_TRUE(probe.ok) << probe.error.toStdString();
    const double rate = velqa::test::stream_of_type(probe, "video").value("bit_rate").toString().toDouble();
    EXPECT_GT(rate, 250'000.0) << "the picture cannot have been moving";
    EXPECT_LT(rate, 500'000.0 * 1.5);
}

TEST_F(VideoRecorderWorker, EachCaptureChoiceReadsTheScreenItsOwnWay)
{
    // The duplication holds a segment it shares with the display server; the copy holds none.
    const struct {
        const char* capture;
        bool shared;
    } cases[] = {{"dxgi", true}, {"gdi", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capture);
        QStringList options = options_for(path(c.capture) + ".mp4");
        options[options.indexOf("--capture") + 1] = c.capture;
        Worker worker(options);
        ASSERT_TRUE(worker.wait_for("progress")) << worker.error_output().toStdString();
        const int segments = velqa::test::shared_segments_made_by(worker.pid());
        ASSERT_GE(segments, 0);
        EXPECT_EQ(segments > 0, c.shared) << segments;
        worker.send("{\"protocol\":1,\"command\":\"stop\"}\n");
        EXPECT_EQ(worker.finish(), 0) << worker.error_output().toStdString();
    }
}

TEST_F(VideoRecorderWorker, CancelCommandLeavesNoFile)
{
    const QString output = path("cancelled.mp4");
    Worker worker(options_for(output));
    ASSERT_TRUE(worker.wait_for("progress"));
    // Later commands are not read once the cancel arrived.
    worker.send("{\"protocol\":1,\"command\":\"cancel\"}\nnot a command\n");
    ASSERT_EQ(worker.finish(), 0) << worker.error_output().toStdString();
    ASSERT_FALSE(worker.lines().empty());
    EXPECT_EQ(worker.lines().back().event, "cancelled");
    EXPECT_FALSE(QFile::exists(output));
}

TEST_F(VideoRecorderWorker, CommandLineErrorsEndWithAnArgumentsError)
{
    struct Case {
        QStringList options;
        const char* message;
    };
    const QString output = path("refused.mp4");
    const Case cases[] = {
        {{"--output", output, "--left", "0", "--top", "0", "--height", "480"},
         "the following arguments are required: --width"},
        {options_for(output, {"--fps", "abc"}), "argument --fps: invalid int value: 'abc'"},
        {options_for(output, {"--width", "8192", "--height", "4096"}),
         "Dimensions must be positive even values, up to 8K"},
        // 7680 x 4320 passes the size rule and meets the next one: the test desktop is smaller.
        {options_for(output, {"--width", "7680", "--height", "4320"}),
         "Capture rectangle is outside the virtual desktop"},
        {options_for("relative.mp4"), "Output must be an absolute Unicode MP4 path"},
        {options_for(output, {"--width", "-640"}), "int too large or negative to convert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Worker worker(c.options);
        EXPECT_EQ(worker.finish(), 1);
        ASSERT_EQ(worker.lines().size(), 1u);
        const Line& error = worker.lines().back();
        EXPECT_EQ(error.event, "error");
        EXPECT_EQ(error.data.value("code").toString(), "arguments");
        EXPECT_EQ(error.data.value("message").toString(), c.message);
        EXPECT_FALSE(QFile::exists(output));
    }
}

TEST_F(VideoRecorderWorker, SystemAudioWithoutASoundServerEndsWithAnAudioDeviceError)
{
    const QString output = path("silent.mp4");
    QStringList options = options_for(output);
    options[options.indexOf("--audio") + 1] = "system";
    const QByteArray server = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", QFile::encodeName("unix:" + path("no-server")));
    Worker worker(options);
    if (server.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", server);
    EXPECT_EQ(worker.finish(), 1);
    ASSERT_FALSE(worker.lines().empty());
    const Line& error = worker.lines().back();
    EXPECT_EQ(error.event, "error");
    EXPECT_EQ(error.data.value("code").toString(), "audio_device");
    for (const Line& line : worker.lines())
        EXPECT_NE(line.event, "ready");
    EXPECT_FALSE(QFile::exists(output));
}

TEST_F(VideoRecorderWorker, CommandChannelErrorsReplaceTheSuccessWithAProtocolError)
{
    struct Case {
        QByteArray input;
        bool close_input;
        const char* message;
    };
    const Case cases[] = {
        {QByteArray(2049, ' '), false, "Command exceeds 2048 bytes"},
        {"{\"protocol\":1,\"comm", true, "Incomplete command at EOF"},
        {"{\"protocol\":1,\"protocol\":1,\"command\":\"stop\"}\n", false, "Duplicate command field"},
        {"{\"protocol\":1.0,\"command\":\"stop\"}\n", false, "Invalid recording command"},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Worker worker(options_for(path(("channel" + std::to_string(run++) + ".mp4").c_str())));
        ASSERT_TRUE(worker.wait_for("progress"));
        worker.send(c.input);
        if (c.close_input)
            worker.close_input();
        EXPECT_EQ(worker.finish(), 1);
        const std::vector<Line>& lines = worker.lines();
        ASSERT_FALSE(lines.empty());
        for (const Line& line : lines)
            EXPECT_NE(line.event, "complete");
        EXPECT_EQ(lines.back().event, "error");
        EXPECT_EQ(lines.back().data.value("code").toString(), "protocol");
        EXPECT_EQ(lines.back().data.value("message").toString(), c.message);
    }
}

TEST_F(VideoRecorderWorker, ExactlyTheLongestCommandIsStillReadAsACommand)
{
    // 2048 bytes of white space and a stop: valid JSON of the longest length.
    const QByteArray command = "{\"protocol\":1,\"command\":\"stop\"}";
    Worker worker(options_for(path("longest.mp4")));
    ASSERT_TRUE(worker.wait_for("progress"));
    worker.send(QByteArray(2048 - command.size(), ' ') + command + "\n");
    ASSERT_EQ(worker.finish(), 0) << worker.error_output().toStdString();
    EXPECT_EQ(worker.lines().back().event, "complete");
}

// The share of a signal's energy at one frequency (Goertzel), 0 to 1.
double energy_share_at(const std::vector<std::int16_t>& samples, double frequency, double rate)
{
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
    double previous = 0.0;
    double before = 0.0;
    double total = 0.0;
    for (const std::int16_t sample : samples) {
        const double value = sample / 32768.0;
        total += value * value;
        const double next = value + coefficient * previous - before;
        before = previous;
        previous = next;
    }
    const double power = previous * previous + before * before - coefficient * previous * before;
    return total > 0.0 ? 2.0 * power / (static_cast<double>(samples.size()) * total) : 0.0;
}

TEST_F(VideoRecorderWorker, SystemAudioRecordsWhatTheOutputPlays)
{
    const Tone tone;
    ASSERT_TRUE(tone.playing()) << "the test desktop's sound server did not take the tone";
    const QString output = path("sound.mp4");
    QStringList options = options_for(output);
    options[options.indexOf("--audio") + 1] = "system";
    Worker worker(options);
    const auto ready = worker.wait_for("ready");
    ASSERT_TRUE(ready) << worker.error_output().toStdString();
    EXPECT_EQ(ready->data.value("audio").toString(), "system");
    ASSERT_TRUE(worker.wait_for("progress", 3000));
    worker.send("{\"protocol\":1,\"command\":\"stop\"}\n");
    ASSERT_EQ(worker.finish(), 0);
    EXPECT_TRUE(worker.error_output().contains("audio_stopped: "));

    const velqa::test::MediaProbe probe = velqa::test::probe_media(output);
    ASSERT_TRUE(probe.ok) << probe.error.toStdString();
    ASSERT_EQ(probe.streams.size(), 2);
    const QJsonObject audio = velqa::test::stream_of_type(probe, "audio");
    EXPECT_EQ(audio.value("codec_name").toString(), "aac");
    EXPECT_EQ(audio.value("sample_rate").toString(), "48000");
    EXPECT_EQ(audio.value("channels").toInt(), 2);
    const std::vector<std::int16_t> samples = decoded_audio(output);
    ASSERT_GT(samples.size(), 48000u);
    // The middle second, away from the edges where the capture starts and drains.
    const std::vector<std::int16_t> middle(samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2 - 24000),
                                           samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2 + 24000));
    EXPECT_GT(energy_share_at(middle, 1000.0, 48000.0), 0.8);
    EXPECT_LT(energy_share_at(middle, 1500.0, 48000.0), 0.05);
}

// A first recording meets an output that rendered its sound ahead, whose monitor hands nothing
// over until that block has played out (up to two seconds); the server then reports that backlog
// as latency for a while, which must not tear holes into the track. The recording begins once
// the sound reaches it: the tone sounds from its first 50 ms to the end.
TEST_F(VideoRecorderWorker, AFirstRecordingHearsTheToneFromItsStart)
{
    const Tone tone(Output::rendered_ahead);
    ASSERT_TRUE(tone.playing()) << "the test desktop's sound server did not take the tone";
    const QString output = path("first.mp4");
    QStringList options = options_for(output);
    options[options.indexOf("--audio") + 1] = "system";
    Worker worker(options);
    ASSERT_TRUE(worker.wait_for("progress", 3000)) << worker.error_output().toStdString();
    worker.send("{\"protocol\":1,\"command\":\"stop\"}\n");
    ASSERT_EQ(worker.finish(), 0);

    const std::vector<std::int16_t> samples = decoded_audio(output);
    const Silences found = silences_after_first_sound(samples);
    ASSERT_GE(found.sound_from, 0.0) << "no sound at all";
    const double whole = velqa::test::rms_between(samples, 0.0, double(samples.size()) / 48000.0);
    EXPECT_GT(velqa::test::rms_between(samples, 0.0, 0.05), whole / 2)
        << "the tone began at " << found.sound_from << " s";
    for (const auto& [from, to] : found.stretches)
        ADD_FAILURE() << "silent from " << from << " s to " << to << " s";
}

} // namespace
