// The MP4 path of the recorder window: the file choice, giving up the GIF capture session and
// waiting for it, the video recorder's events, pause, resume and stop, and the actions on the
// finished video.
#include "canvas/gif_drawing_view.h"
#include "core/logger.h"
#include "gif/capture_overlay.h"
#include "gif/frame_recorder.h"
#include "gif/gif_record_window.h"
#include "gif/record_choices.h"
#include "gif/record_saved_row.h"
#include "gif/record_state_controls.h"
#include "gif/record_toolbar.h"
#include "save/file_naming.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"
#include "video/video_recorder_controller.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace velqa {

namespace {

const char* const kVideoTag = "Video";
// Counted from the moment the file was chosen, not from when the release began, which may have
// been earlier, at the switch to MP4.
constexpr auto kReleaseLimit = std::chrono::seconds(30);

QString video_text(const char* source)
{
    return tr(source, "GifRecordWindow");
}

VideoRecordSettings record_settings(const VideoSettings& video)
{
    VideoRecordSettings settings;
    settings.fps = video.fps;
    settings.bitrate = video.bitrate;
    settings.system_audio = video.system_audio;
    settings.hardware = video.hardware_encoding;
    settings.cursor = video.record_cursor;
    return settings;
}

// Polls with a zero wait, so the calling thread is not blocked. The future must be valid. One made
// with a deferred launch reports deferred and would never count as ready.
bool is_ready(const std::shared_future<void>& future)
{
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

// The recorder's events end in two steps: completed only stores the path, and finished brings the
// window back and shows it. The failure handler is a lambda because the signal has no note;
// kept_note is read from the recorder at that moment.
void GifRecordWindow::connect_video_recorder()
{
    connect(video_recorder_, &VideoRecorder::ready, this, &GifRecordWindow::on_video_ready);
    connect(video_recorder_, &VideoRecorder::progress, this, &GifRecordWindow::on_video_progress);
    connect(video_recorder_, &VideoRecorder::paused_changed, this, &GifRecordWindow::on_video_paused_changed);
    connect(video_recorder_, &VideoRecorder::completed, this, &GifRecordWindow::on_video_completed);
    connect(video_recorder_, &VideoRecorder::failed, this, [this](const QString& code, const QString& message) {
        on_video_failed(code, message, video_recorder_->kept_note());
    });
    connect(video_recorder_, &VideoRecorder::finished, this, &GifRecordWindow::on_video_finished);
}

// Entering MP4 mode starts the release at once, so it can already be over when a file is chosen.
// Going back to GIF while a release is held must not prepare the frame recorder yet;
// start_pending_video does that once the release is over. With no release held, prepare runs
// directly.
void GifRecordWindow::on_mode_changed(const QString& mode)
{
    if (!frame_recorder_)
        return;
    if (mode == QLatin1String("mp4")) {
        release_future_ = release_capture_session();
        frame_recorder_->discard();
    } else if (release_future_) {
        toolbar_->show_status(video_text("正在准备…"), false);
        start_pending_video();
    } else {
        frame_recorder_->prepare();
    }
    refresh_audio_arm();
    reposition_toolbar();
}

void GifRecordWindow::refresh_audio_arm()
{
    if (toolbar_)
        VideoRecorder::set_armed(toolbar_->choices().mode() == QLatin1String("mp4") &&
                                 toolbar_->choices().video().system_audio);
}

// Only opens the save dialog and returns; the start continues in on_video_dialog_accepted, or the
// toolbar goes back to idle in on_video_dialog_rejected.
void GifRecordWindow::request_video_start()
{
    if (is_busy())
        return;
    refresh_audio_arm(); // the audio choice may have changed since the mode did
    ToolSettingsManager* settings = ToolSettingsManager::instance();
    QString folder = settings ? settings->screenshot_save_path() : QString();
    // Covers both a missing settings manager and an empty save path.
    if (folder.isEmpty())
        folder = QDir::homePath();
    folder = QDir::toNativeSeparators(folder);
    const QString name =
        (settings ? capture_file_name(*settings, FileNameKind::Recording, {}) : QStringLiteral("recording")) +
        QStringLiteral(".mp4");
    // Owned by the toolbar, so it goes when the toolbar does; video_dialog_ is a QPointer and then
    // turns null by itself.
    auto* dialog = new QFileDialog(toolbar_, video_text("保存 MP4 视频"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(video_text("MP4 视频 (*.mp4)"));
    // Existing files are refused after the choice, never overwritten.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog->setDirectory(folder);
    dialog->selectFile(name);
    dialog->setDefaultSuffix(QStringLiteral("mp4"));
    connect(dialog, &QDialog::accepted, this, &GifRecordWindow::on_video_dialog_accepted);
    connect(dialog, &QDialog::rejected, this, &GifRecordWindow::on_video_dialog_rejected);
    video_dialog_ = dialog;
    toolbar_->show_status(video_text("正在准备…"), false);
    // open() does not wait for the answer, unlike exec(), so the window's own events keep running
    // while the user picks a name.
    dialog->open();
}

void GifRecordWindow::on_video_dialog_rejected()
{
    QFileDialog* dialog = video_dialog_;
    video_dialog_ = nullptr;
    // Deleted later, not here, because this slot runs from within the dialog's own signal.
    if (dialog)
        dialog->deleteLater();
    if (!closing_ && toolbar_)
        toolbar_->reset_idle();
}

// Turns the choice into a pending start. A refused name leaves the release and the pending start
// untouched, so the user can simply ask again.
void GifRecordWindow::on_video_dialog_accepted()
{
    QFileDialog* dialog = video_dialog_;
    video_dialog_ = nullptr;
    if (!dialog)
        return;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (files.isEmpty() || closing_ || !frame_recorder_)
        return;
    QString path = files.first();
    // The default suffix is added only to names without one, so this handles the rest: "clip.MP4"
    // stays as it is, "clip.gif" becomes "clip.gif.mp4". It must come before the existence check,
    // which has to see the final name.
    if (!path.toLower().endsWith(QLatin1String(".mp4")))
        path += QStringLiteral(".mp4");
    if (QFileInfo::exists(path)) {
        StandardDialog::showNonModal(toolbar_, video_text("视频录制"), video_text("目标文件已存在，请选择新的文件名。"),
                                     false);
        toolbar_->reset_idle();
        return;
    }
    // Normally the mode change has already begun the release. The future is empty again once its
    // result was taken, for instance after an earlier video, and then a new release is needed.
    if (!release_future_)
        release_future_ = release_capture_session();
    frame_recorder_->discard();
    // The video settings are copied now, so changes made while waiting do not reach this
    // recording. The rectangle is not copied; it is read when the recorder starts.
    pending_video_ = PendingVideoStart{path, toolbar_->choices().video(), std::chrono::steady_clock::now()};
    video_chosen_at_ = pending_video_->requested;
    toolbar_->show_status(video_text("正在准备…"), false);
    overlay_->set_interactive(false);
    start_pending_video();
}

// Call only with a release held and ready: the optional is dereferenced unchecked, and get() on an
// unfinished future would block. It rethrows what the release threw.
bool GifRecordWindow::take_release_result()
{
    // Cleared before it is read: a failed release must not fail every later start again.
    const std::shared_future<void> future = *release_future_;
    release_future_.reset();
    try {
        future.get();
        return true;
    } catch (const std::exception& e) {
        log_exception(e, LogMessage("释放 GIF 会话"), true);
        // The start is dropped and the polling stopped before the failure is reported, so no later
        // poll can still start this video.
        pending_video_.reset();
        release_poll_timer_.stop();
        on_video_failed(QStringLiteral("release_failed"), video_text("无法释放之前的录制会话，请稍后重试。"));
        return false;
    }
}

// Takes one step of the wait and is meant to be run again until the release is over. A pending
// video starts its countdown and recorder; without one, in GIF mode, the frame recorder is
// prepared again. In both cases the release result is taken first, and a failed one ends the step.
void GifRecordWindow::start_pending_video()
{
    if (!frame_recorder_) {
        release_poll_timer_.stop();
        return;
    }
    if (pending_video_) {
        if (release_future_ && !is_ready(*release_future_)) {
            // With a file chosen at 0 s, a look at 12 s keeps polling and one at 31 s gives up.
            // release_future_ stays set on giving up, so a new choice in the same mode waits for
            // the same release instead of beginning another.
            if (std::chrono::steady_clock::now() - pending_video_->requested <= kReleaseLimit) {
                release_poll_timer_.start();
                return;
            }
            pending_video_.reset();
            release_poll_timer_.stop();
            on_video_failed(QStringLiteral("release_timeout"), video_text("无法释放之前的录制会话，请稍后重试。"));
            return;
        }
        if (release_future_ && !take_release_result())
            return;
        release_poll_timer_.stop();
        // Copied out and cleared before the countdown: the action may run much later, and another
        // call in the meantime must not find the same start and launch it twice.
        const PendingVideoStart start = *pending_video_;
        pending_video_.reset();
        // After a countdown the preparing shows again from its end.
        const bool counted_down = toolbar_->choices().delay() > 0;
        run_after_countdown([this, start, counted_down] {
            // With a delay of 5 s the clock restarts when those 5 s are over, so the logged time
            // leaves them out. Without a delay it runs from the file choice and includes the wait
            // for the release.
            if (counted_down)
                video_chosen_at_ = std::chrono::steady_clock::now();
            if (video_recorder_)
                video_recorder_->start(capture_rect_, start.path, record_settings(start.video));
        });
        return;
    }
    // Reached when the user went back to GIF before the release was over. If the mode is MP4 again
    // by now, this is skipped, polling stops and the future is kept for the next start.
    if (release_future_ && toolbar_->choices().mode() == QLatin1String("gif")) {
        if (!is_ready(*release_future_)) {
            release_poll_timer_.start();
            return;
        }
        if (!take_release_result())
            return;
        frame_recorder_->prepare();
        toolbar_->reset_idle();
    }
    release_poll_timer_.stop();
}

void GifRecordWindow::on_video_ready()
{
    if (video_chosen_at_) {
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - *video_chosen_at_);
        // Cleared so that one start is logged once.
        video_chosen_at_.reset();
        log_info(LogMessage("MP4 录制已开始，准备用时 {ms} 毫秒", {{"ms", qint64(waited.count())}}), kVideoTag);
    }
    if (!toolbar_)
        return;
    toolbar_->parts().state->show_recording();
    overlay_->set_state_colour(true, false);
    overlay_->set_interactive(false);
}

void GifRecordWindow::on_video_progress(double seconds)
{
    if (toolbar_)
        toolbar_->parts().state->set_elapsed(seconds);
}

void GifRecordWindow::on_video_paused_changed(bool paused)
{
    if (!toolbar_)
        return;
    toolbar_->parts().state->set_paused(paused);
    overlay_->set_state_colour(true, paused);
}

void GifRecordWindow::on_video_completed(const QString& path)
{
    last_video_path_ = path;
}

// Last event of a run. When the window is closing, close_window is called again to carry on the
// teardown. Otherwise the record look returns first and the saved row is shown on top of it; a
// failed run has cleared the path and so shows no row.
void GifRecordWindow::on_video_finished()
{
    if (closing_) {
        close_window();
        return;
    }
    return_to_record_mode();
    if (last_video_path_ && toolbar_) {
        toolbar_->parts().saved->show_video_saved(*last_video_path_);
        reposition_toolbar();
    }
}

// Serves failures of the recorder and of the release. While closing, the failure is only logged,
// with no dialog.
void GifRecordWindow::on_video_failed(const QString& code, const QString& message, const QString& note)
{
    last_video_path_.reset();
    log_error(LogMessage("视频录制失败: {code}: {message}", {{"code", code}, {"message", message}}), kVideoTag);
    if (closing_)
        return;
    QString shown = VideoRecorder::user_message(code, message);
    if (!note.isEmpty())
        shown += QLatin1Char('\n') + note;
    StandardDialog::showNonModal(toolbar_, video_text("视频录制失败"), shown, false);
    // A release failure comes before the recorder has started, so no finished event will follow
    // and the window must be set back here. With a recorder still at work this is left to
    // on_video_finished.
    if (video_idle())
        return_to_record_mode();
}

// "copy" puts the file itself on the clipboard as a URL, "folder" opens the directory holding it,
// and every other action opens the video. The file is looked up each time, as it may have been
// moved since the recording.
void GifRecordWindow::open_video_result(const QString& action)
{
    if (!last_video_path_)
        return;
    const QFileInfo file(*last_video_path_);
    if (!file.exists()) {
        StandardDialog::showNonModal(toolbar_, video_text("视频录制"),
                                     video_text("视频文件不存在，可能已被移动或删除。"), false);
        return;
    }
    if (action == QLatin1String("copy")) {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(file.absoluteFilePath())});
        // The clipboard takes ownership of the data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
        toolbar_->parts().saved->show_copied();
        return;
    }
    const QString target = action == QLatin1String("folder") ? file.absolutePath() : file.absoluteFilePath();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(target)))
        StandardDialog::showNonModal(toolbar_, video_text("视频录制"),
                                     video_text("无法打开，请检查默认播放器或文件管理器。"), false);
}

// Forgets the finished video, so its actions do nothing from here on, and gives the region an
// empty drawing layer again.
void GifRecordWindow::on_video_rerecord()
{
    if (is_busy())
        return;
    last_video_path_.reset();
    if (drawing_view_) {
        drawing_view_->clear_drawings();
        drawing_view_->set_geometry(capture_rect_);
        drawing_view_->show();
    }
    return_to_record_mode();
    reposition_toolbar();
}

} // namespace velqa
