// The first MP4 of a freshly started resident velqa, recorded as a user records it: the recorder
// opened from the command line on a region, its start button clicked and the proposed file taken
// with Enter in the save dialog, while the output plays a tone it rendered ahead as an output
// nobody listened to does. The first start shows "Preparing…" about as briefly as a later one
// whose output was already played as it goes, because the resident made it so before any
// request came; and the first video still sounds from its first frame.
#include "tests/app/program_run.h"
#include "tests/support/accessible_controls.h"
#include "tests/support/control_click.h"
#include "tests/support/played_tone.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace velqa::test {
namespace {

constexpr std::uint32_t kReturn = 0xff0d;
constexpr int kStepMs = 30000;
const QString kRegion = QStringLiteral("200,150,320,240");
const QRegularExpression kStarted(QStringLiteral("MP4 recording started after (\\d+) ms of preparing"));

// The output plays as it goes: somebody listens to it closely, so a recording that opens its
// monitor now hears it from its first frame. Every read over a quarter of a second says so: an
// output that renders two seconds ahead also passes through a low latency at the end of a block.
bool output_plays_as_it_goes()
{
    QElapsedTimer span;
    span.start();
    do {
        const long long latency = null_output_latency_us();
        if (latency < 0 || latency >= 50'000)
            return false;
    } while (span.elapsed() < 250);
    return true;
}

class RecordingStartProcess : public ::testing::Test {
  protected:
    void SetUp() override
    {
        QSettings settings(sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("app/recording_format"), QStringLiteral("mp4"));
        settings.setValue(QStringLiteral("app/video_record_system_audio"), true);
        settings.setValue(QStringLiteral("app/video_record_cursor"), false);
        settings.setValue(QStringLiteral("app/recording_delay"), 0);
        settings.sync();
        ASSERT_TRUE(QDir().mkpath(videos()));
        open_machine_store()->setValue(QStringLiteral("app/screenshot_save_path"), videos());
    }
    void TearDown() override
    {
        if (resident)
            resident->process.kill();
    }

    QString videos() const { return sandbox.path() + QStringLiteral("/videos"); }
    QString log_text() const { return sandbox_log_text(sandbox.path()).mid(resident ? resident->log_start : 0); }
    qint64 pid() const { return resident->process.processId(); }

    void start_resident()
    {
        resident = test::start_resident(sandbox.path(), [] {
            qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
            auto run = std::make_unique<ProgramRun>(QStringList{});
            qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
            return run;
        });
        ASSERT_TRUE(resident) << sandbox_log_text(sandbox.path()).toStdString();
    }

    // The recorder on the region, asked for as from a terminal; the request ends once handed over.
    void open_recorder()
    {
        ProgramRun request({QStringLiteral("--capture=record"), QStringLiteral("--region"), kRegion});
        ASSERT_EQ(request.finish(), 0) << request.process.readAll().toStdString();
    }

    void click(const QString& label)
    {
        ASSERT_TRUE(click_shown_control(driver, pid(), label, kStepMs)) << "no " << label.toStdString() << " shown";
    }

    // What xdotool answers, trimmed; empty when it fails.
    static QString run_text(const QStringList& args)
    {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), args);
        if (!xdotool.waitForFinished(10000) || xdotool.exitCode() != 0)
            return {};
        return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
    }

    bool save_dialog_in_front()
    {
        const xcb_window_t dialog = driver.window_titled(QStringLiteral("Save MP4 video"), 0);
        return dialog != 0 && run_text({QStringLiteral("getactivewindow")}) == QString::number(dialog);
    }

    // Start, the proposed file taken with Enter, a second of video and Stop, as a user records; the
    // milliseconds of preparing its start took.
    void record(qint64& preparing_ms)
    {
        const qsizetype started_before = log_text().count(kStarted);
        const qsizetype saved_before = log_text().count(QStringLiteral("Video saved:"));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("Start recording")));
        ASSERT_TRUE(wait_until([&] { return save_dialog_in_front(); }, kStepMs))
            << "no save dialog in front: dialog " << driver.window_titled(QStringLiteral("Save MP4 video"), 0)
            << ", in front " << run_text({QStringLiteral("getactivewindow")}).toStdString();
        driver.tap(kReturn);
        driver.sync();
        ASSERT_TRUE(wait_until([&] { return log_text().count(kStarted) > started_before; }, kStepMs))
            << log_text().toStdString();
        QRegularExpressionMatchIterator starts = kStarted.globalMatch(log_text());
        for (qsizetype i = 0; i <= started_before; ++i)
            preparing_ms = starts.next().captured(1).toLongLong();
        ASSERT_TRUE(wait_until([&] { return bool(shown_control(pid(), {}, QStringLiteral("00:01"))); }, kStepMs))
            << "the recording's time does not reach a second";
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("Stop recording")));
        ASSERT_TRUE(
            wait_until([&] { return log_text().count(QStringLiteral("Video saved:")) > saved_before; }, kStepMs))
            << log_text().toStdString();
        // The file is whole once the log says so, but the recorder is busy until its encoder has
        // ended, and a request meanwhile is turned away: the bar's saved row shows it has.
        ASSERT_TRUE(wait_until([&] { return bool(shown_control(pid(), {}, QStringLiteral("Video saved"))); }, kStepMs))
            << "the recorder does not show the video as saved";
    }

    Sandbox sandbox;
    X11Driver driver;
    std::unique_ptr<ProgramRun> resident;
};

TEST_F(RecordingStartProcess, TheFirstVideoStartsAsBrieflyAsALaterOneAndSoundsFromItsFirstFrame)
{
    ASSERT_TRUE(driver.ok());
    Tone tone(Output::rendered_ahead);
    ASSERT_TRUE(tone.playing()) << "the test desktop's sound server did not take the tone";
    ASSERT_NO_FATAL_FAILURE(start_resident());
    // Before any request: the resident's own start listens to the output.
    EXPECT_TRUE(wait_until(output_plays_as_it_goes, 10000)) << "nothing listens to the output before a request";

    ASSERT_NO_FATAL_FAILURE(open_recorder());
    const QString before_first = log_text();
    const qsizetype warmed =
        before_first.indexOf(QStringLiteral("MP4 recording warmed up: system sound listened to true"));
    EXPECT_GE(warmed, 0) << "the start did not warm up MP4 recording";
    EXPECT_LT(warmed, before_first.indexOf(QStringLiteral("Capture request received")));
    qint64 first_ms = 0;
    ASSERT_NO_FATAL_FAILURE(record(first_ms));
    const QStringList first_files = QDir(videos()).entryList({QStringLiteral("*.mp4")}, QDir::Files);
    ASSERT_EQ(first_files.size(), 1) << first_files.join(' ').toStdString();

    // A later start, with the output surely played as it goes by then: the floor of a start.
    ASSERT_NO_FATAL_FAILURE(open_recorder());
    ASSERT_TRUE(wait_until(output_plays_as_it_goes, kStepMs));
    qint64 second_ms = 0;
    ASSERT_NO_FATAL_FAILURE(record(second_ms));
    // For bench/recording_start, which reads them from the test's XML report.
    RecordProperty("first_start_ms", int(first_ms));
    RecordProperty("second_start_ms", int(second_ms));
    EXPECT_LE(first_ms, 3 * second_ms + 250) << "first start " << first_ms << " ms, second " << second_ms << " ms";

    const std::vector<std::int16_t> samples = decoded_audio(QDir(videos()).filePath(first_files.first()));
    ASSERT_FALSE(samples.empty());
    const double whole = rms_between(samples, 0.0, double(samples.size()) / 48000.0);
    EXPECT_GT(rms_between(samples, 0.0, 0.05), whole / 2) << "the first video's tone does not sound at its start";
}

} // namespace
} // namespace velqa::test
