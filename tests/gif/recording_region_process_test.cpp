// What the built program records of a region, as a user records it: the recorder opened from the
// command line on the region, its start and stop buttons clicked, the file read back by ffprobe.
// The region's one-pixel border lies under the recorder's frame and is left out: a GIF holds the
// rest, an MP4 the rest with an odd side made even by dropping its last pixel, and a region with
// nothing even left to encode is refused as too small.
#include "tests/app/program_run.h"
#include "tests/support/accessible_controls.h"
#include "tests/support/control_click.h"
#include "tests/support/media_probe.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include <QDir>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace velqa::test {
namespace {

constexpr std::uint32_t kEnterKey = 0xff0d;
constexpr int kRecordingStepMs = 30000;

class RecordingRegionProcess : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override
    {
        QSettings settings(sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("app/recording_format"), QString::fromLatin1(GetParam()));
        settings.setValue(QStringLiteral("app/video_record_system_audio"), false);
        settings.setValue(QStringLiteral("app/video_record_cursor"), false);
        settings.setValue(QStringLiteral("app/recording_delay"), 0);
        settings.sync();
        ASSERT_TRUE(QDir().mkpath(folder()));
        open_machine_store()->setValue(QStringLiteral("app/screenshot_save_path"), folder());
        ASSERT_TRUE(driver.ok());
        resident = start_resident(sandbox.path(), [] {
            qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
            auto run = std::make_unique<ProgramRun>(QStringList{});
            qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
            return run;
        });
        ASSERT_TRUE(resident) << sandbox_log_text(sandbox.path()).toStdString();
    }
    void TearDown() override
    {
        if (resident)
            resident->process.kill();
    }

    QString folder() const { return sandbox.path() + QStringLiteral("/recordings"); }
    QString log_text() const { return sandbox_log_text(sandbox.path()).mid(resident->log_start); }
    qint64 pid() const { return resident->process.processId(); }
    bool shown(const QString& label) const { return bool(shown_control(pid(), {}, label)); }

    void open_recorder(const QRect& region)
    {
        const QString text =
            QStringLiteral("%1,%2,%3,%4").arg(region.x()).arg(region.y()).arg(region.width()).arg(region.height());
        ProgramRun request({QStringLiteral("--capture=record"), QStringLiteral("--region"), text});
        ASSERT_EQ(request.finish(), 0) << request.process.readAll().toStdString();
    }

    void click(const QString& label)
    {
        ASSERT_TRUE(click_shown_control(driver, pid(), label, kRecordingStepMs))
            << "no " << label.toStdString() << " shown";
    }

    // The newest file of the folder with that suffix once the log says it was written.
    QString written(const QString& suffix, const QString& logged, qsizetype before)
    {
        if (!wait_until([&] { return log_text().count(logged) > before; }, kRecordingStepMs))
            return {};
        const QStringList files = QDir(folder()).entryList({"*." + suffix}, QDir::Files, QDir::Time);
        return files.isEmpty() ? QString() : QDir(folder()).filePath(files.first());
    }

    static QSize video_size(const QString& path)
    {
        const MediaProbe probe = probe_media(path);
        const QJsonObject video = stream_of_type(probe, QStringLiteral("video"));
        return QSize(video.value("width").toInt(), video.value("height").toInt());
    }

    // Start, a second of recording and Stop; the GIF copied from its playback (which writes it
    // into the capture folder), the MP4 saved under the name the dialog proposes. The recorded
    // file, empty when none came.
    QString record(const QRect& region)
    {
        const bool gif = QLatin1String(GetParam()) == QLatin1String("gif");
        const QString logged = gif ? QStringLiteral("GIF export finished: ") : QStringLiteral("Video saved:");
        const qsizetype before = log_text().count(logged);
        open_recorder(region);
        click(QStringLiteral("Start recording"));
        if (!gif) {
            if (!wait_until([&] { return driver.window_titled(QStringLiteral("Save MP4 video"), 0) != 0; },
                            kRecordingStepMs))
                return {};
            driver.tap(kEnterKey);
            driver.sync();
        }
        if (!wait_until([&] { return shown(QStringLiteral("00:01")); }, kRecordingStepMs))
            return {};
        click(QStringLiteral("Stop recording"));
        if (gif)
            click(QStringLiteral("Copy to clipboard"));
        const QString path = written(gif ? QStringLiteral("gif") : QStringLiteral("mp4"), logged, before);
        // The recorder closes once its GIF is out; the video's is done once it shows the file saved.
        if (gif)
            wait_until([&] { return !shown(QStringLiteral("Copy to clipboard")); }, kRecordingStepMs);
        else
            wait_until([&] { return shown(QStringLiteral("Video saved")); }, kRecordingStepMs);
        return path;
    }

    Sandbox sandbox;
    X11Driver driver;
    std::unique_ptr<ProgramRun> resident;
};

TEST_P(RecordingRegionProcess, TheRegionsBorderIsLeftOutAndAnMp4SideMadeEven)
{
    const bool gif = QLatin1String(GetParam()) == QLatin1String("gif");
    const QString path = record(QRect(300, 200, 641, 359));
    ASSERT_FALSE(path.isEmpty()) << log_text().toStdString();
    EXPECT_EQ(video_size(path), gif ? QSize(639, 357) : QSize(638, 356));
    EXPECT_TRUE(log_text().contains(gif ? QStringLiteral("Recording started: 639x357")
                                        : QStringLiteral("MP4 recording started")));

    if (gif) {
        // The smallest region: 3 x 3 records the 2 x 2 inside it.
        const QString small = record(QRect(400, 300, 3, 3));
        ASSERT_FALSE(small.isEmpty()) << log_text().toStdString();
        EXPECT_EQ(video_size(small), QSize(2, 2));
        return;
    }
    // Nothing even lies inside a 3 x 3 region's border: the video is refused, none is written.
    const qsizetype files = QDir(folder()).entryList({"*.mp4"}, QDir::Files).size();
    open_recorder(QRect(400, 300, 3, 3));
    click(QStringLiteral("Start recording"));
    ASSERT_TRUE(
        wait_until([&] { return driver.window_titled(QStringLiteral("Save MP4 video"), 0) != 0; }, kRecordingStepMs));
    driver.tap(kEnterKey);
    driver.sync();
    EXPECT_TRUE(
        wait_until([&] { return log_text().contains(QStringLiteral("Video recording failed: invalid_region")); },
                   kRecordingStepMs))
        << log_text().toStdString();
    EXPECT_EQ(QDir(folder()).entryList({"*.mp4"}, QDir::Files).size(), files);
}

INSTANTIATE_TEST_SUITE_P(Formats, RecordingRegionProcess, ::testing::Values("gif", "mp4"));

} // namespace
} // namespace velqa::test
