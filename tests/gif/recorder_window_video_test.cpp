// The recorder window's MP4 path on the test desktop with the real worker: the file chosen in the
// dialog, the region recorded inside the frame, the saved-video row and its copy, the dialog
// left with Escape, a refused existing file, a GIF session that cannot be given up, and a close while the video
// records.
#include "gif/click_menu_button.h"
#include "gif/frame_recorder.h"
#include "gif/gif_record_window.h"
#include "gif/record_choices.h"
#include "gif/record_format_controls.h"
#include "gif/record_saved_row.h"
#include "gif/record_state_controls.h"
#include "gif/record_toolbar.h"
#include "settings/tool_settings_manager.h"
#include "tests/gif/backdrop.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/file_dialog_choice.h"
#include "tests/support/media_probe.h"
#include "tests/support/placed.h"
#include "tests/support/played_tone.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"
#include "video/video_recorder_controller.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <chrono>
#include <future>
#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

namespace velqa {
namespace {

using test::wait_until;

using test::Backdrop;

// The store and its folder are static, so the tests of this process share one settings file, and a
// value left by an earlier test would still be there. That is why the values the fixture depends
// on are written again on each call, and why the call has to come before the recorder window is
// opened.
void use_settings(const QString& save_folder, bool system_audio)
{
    static QTemporaryDir dir;
    // The lambda runs on the first call alone, so the sandbox variable is set before instance() is
    // first called from here.
    static QSettings* store = [] {
        qputenv("VELQA_TEST_SANDBOX", dir.path().toUtf8());
        return new QSettings(dir.path() + "/settings.ini", QSettings::IniFormat);
    }();
    ToolSettingsManager* manager = ToolSettingsManager::instance(store);
    manager->set_screenshot_save_path(save_folder);
    manager->store()->setValue("app/recording_delay", 0);
    manager->store()->setValue("app/recording_format", "mp4");
    manager->store()->setValue("app/video_record_system_audio", system_audio);
    manager->store()->setValue("app/video_record_hardware", false);
    manager->store()->setValue("app/video_record_cursor", false);
}

// The first frame of a video as an image; null when ffmpeg cannot read it.
QImage first_frame(const QString& path)
{
    QProcess ffmpeg;
    // One frame goes to standard output as a PNG, and log text goes to standard error, which is
    // not read, so the bytes below are the picture alone. A program that cannot be started makes
    // waitForFinished() return false and gives the same null image as a timeout.
    ffmpeg.start("ffmpeg", {"-v", "error", "-i", path, "-frames:v", "1", "-f", "image2pipe", "-vcodec", "png", "-"});
    if (!ffmpeg.waitForFinished(60000))
        return {};
    return QImage::fromData(ffmpeg.readAllStandardOutput(), "PNG");
}

// Whether a pixel is the recording frame's red rather than the blue backdrop.
bool is_frame_red(QRgb pixel)
{
    // The limits leave room for the colour shift of video compression: a frame colour of (244, 67,
    // 54) passes with 244 > 180, 67 < 120 and 54 < 120, and still passes when each channel is off
    // by fifty.
    return qRed(pixel) > 180 && qGreen(pixel) < 120 && qBlue(pixel) < 120;
}

// The visible message box that shows text, if any.
bool message_shown(const QString& text)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            for (const QLabel* label : window->findChildren<QLabel*>())
                if (label->text() == text)
                    return true;
    return false;
}

// Closes the visible message boxes that show text (the box, not the toolbar it belongs to).
void close_messages(const QString& text)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            for (const QLabel* label : window->findChildren<QLabel*>())
                if (label->text() == text && label->window() == window)
                    window->close();
}

// Each test gets its own save folder, a backdrop behind the region and a freshly opened recorder
// window in MP4 mode. The window pointer clears itself when the window is destroyed, and the tests
// read that as the end of a close.
class RecorderWindowVideo : public ::testing::Test {
  protected:
    void SetUp() override
    {
        use_settings(folder.path(), system_audio);
        backdrop = std::make_unique<Backdrop>(region);
        backdrop->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(backdrop.get()));
        backdrop->lower();
        ASSERT_TRUE(open_gif_recorder(region));
        window = GifRecordWindow::instance_slot();
        ASSERT_TRUE(window);
        ASSERT_EQ(window->toolbar()->choices().mode(), "mp4");
        // The worker command is replaced before a test can press record, so the recordings here
        // run in the built program in the tests' binary directory.
        window->video_recorder()->set_worker_command(
            {test::binary_dir() + "/velqa", QStringLiteral("--video-recorder-worker")});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->toolbar()));
        // The recorder's windows have appeared since the first lower(), so the backdrop is put
        // beneath them once more.
        backdrop->lower();
    }

    void TearDown() override
    {
        // The window may be gone already, closed by the test itself, or may not exist because
        // SetUp stopped at a failed assertion: TearDown runs in that case too.
        if (window)
            window->close_window();
        // A close during a recording finishes the file first, so the window can outlive
        // close_window(). Waiting for the pointer to clear keeps it from reaching into the next
        // test.
        wait_until([&] { return window.isNull(); }, 60000);
        // Message boxes a test left open are closed here, since message_shown() looks through the
        // windows of the whole application. The backdrop is left to its unique_ptr.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget != backdrop.get())
                widget->close();
    }

    // Presses record and answers the file dialog with name.
    void choose_file(const QString& name)
    {
        window->toolbar()->parts().state->record_button()->click();
        ASSERT_TRUE(wait_until([&] { return window->video_dialog() != nullptr; }));
        QFileDialog* dialog = window->video_dialog();
        EXPECT_EQ(QDir::toNativeSeparators(dialog->directory().absolutePath()),
                  QDir::toNativeSeparators(QDir(folder.path()).absolutePath()));
        velqa::test::choose_in_file_dialog(dialog, folder.filePath(name));
        // QFileDialog declares accept() protected while QDialog has it public, so the call goes
        // through the base class. It is virtual, and the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    }

    // Two waits in a row: the worker has a minute to report that it records, then the clock has
    // half a minute to show one second. A failed ASSERT leaves this helper but not the test that
    // called it, unless the call is wrapped in ASSERT_NO_FATAL_FAILURE.
    void wait_until_recording_for_a_second()
    {
        ASSERT_TRUE(wait_until([&] { return window->video_recorder()->state() == "recording"; }, 60000));
        ASSERT_TRUE(
            wait_until([&] { return window->toolbar()->parts().state->time_button()->text() == "00:01"; }, 30000));
    }

    // Read by SetUp when it writes the settings, so a derived fixture has to change it before
    // calling this SetUp.
    bool system_audio = false;
    QTemporaryDir folder;
    const QRect region{200, 150, 300, 200};
    std::unique_ptr<Backdrop> backdrop;
    QPointer<GifRecordWindow> window;
};

TEST_F(RecorderWindowVideo, RecordsInsideTheFrameAndOffersTheSavedVideo)
{
    // The name is given without a suffix, and the file is expected as clip.mp4.
    choose_file("clip");
    wait_until_recording_for_a_second();
    EXPECT_TRUE(window->is_busy());
    window->toolbar()->parts().state->record_button()->click();
    // The saved row is the sign that the file is finished; the path and the busy flag are checked
    // after it, and the probe below needs a complete file.
    ASSERT_TRUE(wait_until([&] { return window->toolbar()->parts().saved->row()->isVisible(); }, 60000));
    const QString path = QDir::toNativeSeparators(folder.filePath("clip.mp4"));
    ASSERT_EQ(window->last_video_path().value_or(QString()), path);
    EXPECT_FALSE(window->is_busy());

    const test::MediaProbe probe = test::probe_media(path);
    ASSERT_TRUE(probe.ok) << probe.error.toStdString();
    const QJsonObject video = test::stream_of_type(probe, "video");
    // The outermost pixel on each side lies under the frame's stroke and is left out: 300 - 2 =
    // 298 wide and 200 - 2 = 198 high.
    EXPECT_EQ(video.value("width").toInt(), 298);
    EXPECT_EQ(video.value("height").toInt(), 198);
    const QImage frame = first_frame(path);
    ASSERT_FALSE(frame.isNull());
    // The top and bottom rows here and the outer columns below are where a region one pixel too
    // large would show the frame.
    for (int x = 0; x < frame.width(); ++x)
        for (const int y : {0, frame.height() - 1})
            ASSERT_FALSE(is_frame_red(frame.pixel(x, y))) << x << "," << y;
    for (int y = 0; y < frame.height(); ++y)
        for (const int x : {0, frame.width() - 1})
            ASSERT_FALSE(is_frame_red(frame.pixel(x, y))) << x << "," << y;

    window->toolbar()->parts().saved->buttons().at(2)->click();
    EXPECT_EQ(window->toolbar()->parts().saved->buttons().at(2)->text(), QString::fromUtf8("已复制"));
    // The clipboard carries a file URL, which toLocalFile() turns into a path with forward
    // slashes. It is therefore compared with the folder's own path and not with the native one in
    // path.
    EXPECT_EQ(QUrl(QString::fromUtf8(test::read_clipboard("text/uri-list")).trimmed()).toLocalFile(),
              folder.filePath("clip.mp4"));

    // Re-recording brings the controls back, and the copy of a file that went says so.
    QFile::remove(path);
    window->toolbar()->parts().saved->buttons().at(2)->click();
    EXPECT_TRUE(wait_until([] { return message_shown(QString::fromUtf8("视频文件不存在，可能已被移动或删除。")); }));
    window->toolbar()->parts().saved->buttons().at(3)->click();
    EXPECT_FALSE(window->toolbar()->parts().saved->row()->isVisible());
    EXPECT_FALSE(window->last_video_path().has_value());
}

// Escape on the file dialog, pressed as a user presses it, leaves the window ready to record;
// the next choice records and offers its video.
TEST_F(RecorderWindowVideo, EscapeOnTheFileDialogKeepsTheWindowForTheNextRecording)
{
    // These are the X11 keysyms of Escape and Return, which the driver taps as real key events.
    constexpr std::uint32_t escape = 0xff1b;
    constexpr std::uint32_t enter = 0xff0d;
    test::X11Driver x;
    ASSERT_TRUE(x.ok());
    // A real click on record; the dialog it opens, once that holds the keyboard.
    auto open_dialog = [&]() -> QFileDialog* {
        QPushButton* record = window->toolbar()->parts().state->record_button();
        if (!test::wait_placed(record))
            return nullptr;
        const QPoint at = record->mapToGlobal(record->rect().center());
        x.move_to(at.x(), at.y());
        x.sync();
        // The press waits until the button has noticed the pointer, so that the click is not sent
        // while the move is still on its way.
        if (!wait_until([&] { return record->underMouse(); }))
            return nullptr;
        x.button(1, true);
        x.button(1, false);
        x.sync();
        // A visible dialog is not enough: the key tapped next goes to the window that holds the
        // keyboard, so the dialog has to be the active one.
        if (!wait_until([&] { return window->video_dialog() && window->video_dialog()->isActiveWindow(); }))
            return nullptr;
        return window->video_dialog();
    };
    ASSERT_TRUE(open_dialog());
    x.tap(escape);
    ASSERT_TRUE(wait_until([&] { return !window->video_dialog(); }));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->toolbar()->choices().mode(), "mp4");
    EXPECT_TRUE(window->toolbar()->parts().state->record_button()->isEnabled());
    EXPECT_EQ(window->toolbar()->parts().state->time_button()->text(), "00:00");
    EXPECT_FALSE(window->video_start_pending());
    EXPECT_EQ(window->video_recorder()->state(), "idle");
    // Escape must leave no trace in the save folder, not even an empty file.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());

    // The proposed name taken with Enter.
    QFileDialog* dialog = open_dialog();
    ASSERT_TRUE(dialog);
    ASSERT_FALSE(dialog->selectedFiles().isEmpty());
    const QString path = dialog->selectedFiles().first();
    ASSERT_TRUE(path.endsWith(QStringLiteral(".mp4"))) << path.toStdString();
    x.tap(enter);
    ASSERT_TRUE(wait_until([&] { return !window->video_dialog(); }));
    ASSERT_NO_FATAL_FAILURE(wait_until_recording_for_a_second());
    window->toolbar()->parts().state->record_button()->click();
    ASSERT_TRUE(wait_until([&] { return window->toolbar()->parts().saved->row()->isVisible(); }, 60000));
    EXPECT_EQ(window->last_video_path().value_or(QString()), QDir::toNativeSeparators(path));
    EXPECT_TRUE(test::probe_media(path).ok);
}

TEST_F(RecorderWindowVideo, AnExistingFileIsRefusedAndKeepsTheTyped)
{
    // The suffix is in capitals on purpose. Were .mp4 added to it, the recorder would look for
    // Clip.MP4.mp4, find nothing in the way and record instead of refusing.
    QFile existing(folder.filePath("Clip.MP4"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("kept");
    existing.close();
    choose_file("Clip.MP4");
    EXPECT_TRUE(wait_until([] { return message_shown(QString::fromUtf8("目标文件已存在，请选择新的文件名。")); }));
    EXPECT_FALSE(window->video_start_pending());
    EXPECT_EQ(window->video_recorder()->state(), "idle");
    EXPECT_TRUE(window->toolbar()->parts().state->record_button()->isEnabled());
    // The four bytes written above must still be there: a refusal that had opened the file for
    // writing would have emptied it.
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "kept");
}

TEST_F(RecorderWindowVideo, ClosingWhileRecordingFinalisesTheFileFirst)
{
    choose_file("closing.mp4");
    wait_until_recording_for_a_second();
    window->close_window();
    // close_window() has returned but the window is still alive, showing that it saves; it goes
    // away once the video is complete.
    ASSERT_TRUE(window);
    EXPECT_EQ(window->toolbar()->parts().state->time_button()->text(), QString::fromUtf8("正在保存…"));
    ASSERT_TRUE(wait_until([&] { return window.isNull(); }, 60000));
    EXPECT_FALSE(message_shown(QString::fromUtf8("视频录制失败")));
    const test::MediaProbe probe = test::probe_media(folder.filePath("closing.mp4"));
    ASSERT_TRUE(probe.ok) << probe.error.toStdString();
    EXPECT_EQ(test::stream_of_type(probe, "video").value("width").toInt(), 298);
}

TEST_F(RecorderWindowVideo, AFailedReleaseIsReportedOnceAndTheNextStartRecords)
{
    const QString refusal = QString::fromUtf8("无法释放之前的录制会话，请稍后重试。");
    // The promise already holds its exception, so the release fails as soon as it is asked. The
    // future is shared because the hook may be called more than once and hands out a copy each
    // time.
    std::promise<void> broken;
    broken.set_exception(std::make_exception_ptr(std::runtime_error("capture session still held")));
    const std::shared_future<void> failed = broken.get_future().share();
    window->release_capture_session = [failed] { return failed; };
    choose_file("refused.mp4");
    ASSERT_TRUE(wait_until([&] { return message_shown(refusal); }));
    EXPECT_FALSE(window->video_start_pending());
    EXPECT_EQ(window->video_recorder()->state(), "idle");
    EXPECT_TRUE(window->toolbar()->parts().state->record_button()->isEnabled());
    // The box is closed so that a refusal found after the second start can only be a new one.
    close_messages(refusal);

    // The failure was read once and dropped: the next start gives up the session afresh and records.
    FrameRecorder* recorder = window->frame_recorder();
    window->release_capture_session = [recorder] { return recorder->release(); };
    choose_file("after.mp4");
    wait_until_recording_for_a_second();
    EXPECT_FALSE(message_shown(refusal));
    window->toolbar()->parts().state->record_button()->click();
    ASSERT_TRUE(wait_until([&] { return window->toolbar()->parts().saved->row()->isVisible(); }, 60000));
    EXPECT_TRUE(test::probe_media(folder.filePath("after.mp4")).ok);
}

TEST_F(RecorderWindowVideo, AReleaseThatNeverEndsGivesUpTheStartAfterThirtySeconds)
{
    const QString refusal = QString::fromUtf8("无法释放之前的录制会话，请稍后重试。");
    std::promise<void> never_kept;
    const std::shared_future<void> hanging = never_kept.get_future().share();
    window->release_capture_session = [hanging] { return hanging; };
    choose_file("hanging.mp4");
    const auto chosen = std::chrono::steady_clock::now();
    ASSERT_TRUE(window->video_start_pending());
    // The limits bracket the time allowed for the release: giving up before 30 seconds fails the
    // check below, and no message within 45 seconds fails this one.
    ASSERT_TRUE(wait_until([&] { return message_shown(refusal); }, 45000));
    EXPECT_GE(std::chrono::steady_clock::now() - chosen, std::chrono::seconds(30));
    EXPECT_FALSE(window->video_start_pending());
    EXPECT_EQ(window->video_recorder()->state(), "idle");
    EXPECT_TRUE(window->toolbar()->parts().state->record_button()->isEnabled());
    EXPECT_FALSE(QFile::exists(folder.filePath("hanging.mp4")));
    close_messages(refusal);
    // The window's hook still holds a copy of the future. Fulfilling the promise ends the wait of
    // any holder with a plain value, where destroying it unfulfilled would store a broken-promise
    // error.
    never_kept.set_value();
}

TEST_F(RecorderWindowVideo, BackToGifWaitsForTheReleasedSessionThenRecordsGif)
{
    RecordToolbar* bar = window->toolbar();
    // The signals are emitted directly, as a choice in the menu would do it, so the three switches
    // follow each other without the event loop running in between.
    emit bar->parts().format->format_button()->option_selected(QStringLiteral("gif"));
    emit bar->parts().format->format_button()->option_selected(QStringLiteral("mp4"));
    // The look says "preparing" while the release lasts, which may be no time at all.
    emit bar->parts().format->format_button()->option_selected(QStringLiteral("gif"));
    ASSERT_TRUE(wait_until([&] { return bar->parts().state->time_button()->text() == "00:00"; }));
    EXPECT_TRUE(bar->parts().state->record_button()->isEnabled());
    bar->parts().state->record_button()->click();
    // Checked straight after the click, without a wait: the session is free again by now, so the
    // GIF recorder starts within the click itself.
    EXPECT_EQ(window->frame_recorder()->state(), FrameRecorder::RECORDING);
    EXPECT_EQ(window->video_recorder()->state(), "idle");
    bar->parts().state->record_button()->click();
}

// The output plays a tone it rendered ahead when the recorder window opens in MP4 mode, as any
// output nobody listened to does, and the recording starts at once: its monitor hands nothing
// over until that block has played out, up to two seconds. The recording begins once the sound
// reaches it, so the tone sounds in its first 50 ms and on to the end without a hole.
class RecorderWindowSound : public RecorderWindowVideo {
  protected:
    void SetUp() override
    {
        // The tone has to play before the window opens, and system_audio has to be set before the
        // base SetUp writes it to the store; with either one later the test would not meet the
        // case it describes.
        tone.emplace(test::Output::rendered_ahead);
        ASSERT_TRUE(tone->playing()) << "the test desktop's sound server did not take the tone";
        system_audio = true;
        RecorderWindowVideo::SetUp();
    }
    void TearDown() override
    {
        // The window goes first and the tone after it, so the output keeps sounding until the
        // recorder has let go.
        RecorderWindowVideo::TearDown();
        tone.reset();
    }
    std::optional<test::Tone> tone;
};

TEST_F(RecorderWindowSound, TheToneSoundsFromTheFirstFrame)
{
    // Pressing record before the window listens to the output would test a different start, so the
    // stream is awaited first.
    ASSERT_TRUE(wait_until([] { return test::recording_streams() > 0; }, 10000))
        << "the window in MP4 mode does not listen to the output";
    choose_file("sound");
    wait_until_recording_for_a_second();
    window->toolbar()->parts().state->record_button()->click();
    ASSERT_TRUE(wait_until([&] { return window->toolbar()->parts().saved->row()->isVisible(); }, 60000));

    const std::vector<std::int16_t> samples = test::decoded_audio(folder.filePath("sound.mp4"));
    const test::Silences found = test::silences_after_first_sound(samples);
    ASSERT_GE(found.sound_from, 0.0) << "no sound at all";
    // Samples divided by 48000 give seconds: 96000 samples are 2.0 s. The loudness of the whole
    // recording is the measure for its first 0.05 s, which is 2400 samples, so the check does not
    // depend on the volume of the desktop.
    const double whole = test::rms_between(samples, 0.0, double(samples.size()) / 48000.0);
    EXPECT_GT(test::rms_between(samples, 0.0, 0.05), whole / 2) << "the tone began at " << found.sound_from << " s";
    // Each silent stretch is reported as its own failure, so one run shows where all the holes
    // are.
    for (const auto& [from, to] : found.stretches)
        ADD_FAILURE() << "silent from " << from << " s to " << to << " s";
}

} // namespace
} // namespace velqa
