/*
 * Plays a finished recording back over the recorded region and exports it as a GIF. enter()
 * supplies the region, recorder and choices, then load() builds the preview, cursor layer, toolbar
 * and engine and draws the first frame. Toolbar signals steer the engine, whose signals bring
 * images and positions back to the preview, cursor layer and toolbar. Export takes the frame
 * store, the toolbar's trim range and the chosen speed. The frames, recorder and choices are
 * borrowed pointers and must outlive their use here. Windows and engine are released on
 * re-recording or handed over to the caller.
 */
#include "gif/playback_controller.h"

#include "core/logger.h"
#include "gif/clipboard_copy.h"
#include "gif/cursor_overlay.h"
#include "gif/cursor_sprites.h"
#include "gif/frame_recorder.h"
#include "gif/gif_composer.h"
#include "gif/playback_engine.h"
#include "gif/playback_toolbar.h"
#include "gif/range_slider.h"
#include "gif/record_choices.h"
#include "save/file_naming.h"
#include "settings/tool_settings_manager.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/standard_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include <algorithm>

namespace velqa {

namespace {

const char* const kPlaybackControllerTag = "GIF";
constexpr int kGifFileKind = 3;

QString rect_text(const QRect& r)
{
    return QStringLiteral("QRect(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

// Counts up until a name is free: with a.gif and a_1.gif present, base "a" gives a_2.gif. The name
// is only looked up, not reserved; nothing is created.
QString first_free_gif_path(const QString& folder, const QString& base)
{
    const QDir dir(folder);
    QString candidate = dir.filePath(base + QStringLiteral(".gif"));
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = dir.filePath(QStringLiteral("%1_%2.gif").arg(base).arg(n));
    return QDir::toNativeSeparators(candidate);
}

PlaybackController::PlaybackController(QObject* parent) : QObject(parent) {}

PlaybackController::~PlaybackController() = default;

// Must come before load(), which reads all four values. The callback receives the toolbar once it
// is shown, so that the owner can place it.
void PlaybackController::enter(const QRect& rect, FrameRecorder* recorder, const RecordChoices* choices,
                               std::function<void(QWidget*)> on_toolbar_shown)
{
    region = rect;
    recorder_ = recorder;
    choices_ = choices;
    on_toolbar_shown_ = std::move(on_toolbar_shown);
}

// Gives an empty list before the first load, so callers can go by the size and need no null check.
const std::vector<FrameData>& PlaybackController::frames() const
{
    static const std::vector<FrameData> none;
    return frames_ ? *frames_ : none;
}

// Keeps a pointer to the caller's vector, not a copy: it must stay alive and unchanged while
// playback or export uses it. Call it only when no earlier preview, toolbar or engine is held,
// since the pointers are simply replaced.
void PlaybackController::load(const std::vector<FrameData>& frames)
{
    frames_ = &frames;
    log_info(LogMessage("切换到回放模式, {frame_count} 帧", {{"frame_count", int(frames.size())}}),
             kPlaybackControllerTag);
    // Like the cursor layer and toolbar below, a top-level window without a parent, so nothing
    // deletes it automatically; destroy_preview does.
    preview_ = new PlainLabel();
    preview_->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    preview_->setAttribute(Qt::WA_TranslucentBackground, false);
    set_class_style_sheet(preview_, QStringLiteral("background: black;"));
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setGeometry(region);
    preview_->show();
    log_debug(LogMessage("预览层创建, geometry={geometry}", {{"geometry", rect_text(preview_->geometry())}}),
              kPlaybackControllerTag);

    cursor_overlay_ = new CursorOverlay();
    cursor_overlay_->setGeometry(region);
    cursor_overlay_->show();
    // Raised so that the cursor is drawn above the preview, which covers the same rectangle.
    cursor_overlay_->raise();

    const int fps = choices_ ? choices_->current_fps() : 10;
    // The last frame's timestamp serves as the length of the recording, 0 without a recorder.
    const int duration = recorder_ ? recorder_->last_timestamp() : 0;
    toolbar_ = new PlaybackToolbar();
    connect_toolbar();
    toolbar_->set_info(int(frames.size()), fps, duration);
    toolbar_->show();
    if (on_toolbar_shown_)
        on_toolbar_shown_(toolbar_);

    engine_ = new PlaybackEngine();
    engine_->load(&frames, fps, recorder_ ? recorder_->store() : nullptr);
    engine_->set_target_size(preview_->width(), preview_->height());
    // Connected after loading and sizing, so nothing the engine emits during those two calls
    // reaches the preview.
    connect_engine();
    // Lets the new windows process their show and resize events before the first frame is fitted
    // to the preview's size. Playback has not started, so that frame is drawn by hand.
    QCoreApplication::processEvents();
    render_frame(0);
}

// Speed and the cursor switch are stored here as well as passed on, because export_gif uses them
// too. The trim range is only passed on; export reads it from the slider.
void PlaybackController::connect_toolbar()
{
    connect(toolbar_, &PlaybackToolbar::play_pause, this, &PlaybackController::on_play_pause);
    connect(toolbar_, &PlaybackToolbar::speed_changed, this, [this](double speed) {
        log_debug(LogMessage("回放速度: {speed}", {{"speed", speed}}), kPlaybackControllerTag);
        speed_ = speed;
        if (engine_)
            engine_->set_speed(speed);
    });
    connect(toolbar_, &PlaybackToolbar::seek_requested, this, &PlaybackController::on_seek);
    connect(toolbar_, &PlaybackToolbar::trim_changed, this, [this](int start, int end) {
        if (engine_)
            engine_->set_trim(start, end);
    });
    connect(toolbar_, &PlaybackToolbar::save_requested, this, &PlaybackController::on_save);
    connect(toolbar_, &PlaybackToolbar::copy_requested, this, &PlaybackController::on_copy);
    connect(toolbar_, &PlaybackToolbar::rerecord, this, &PlaybackController::on_rerecord);
    connect(toolbar_, &PlaybackToolbar::close_requested, this, &PlaybackController::close_requested);
    connect(toolbar_, &PlaybackToolbar::cursor_toggled, this, [this](bool on) {
        show_cursor_ = on;
        if (cursor_overlay_)
            cursor_overlay_->set_enabled(on);
    });
}

// frame_ready brings an image and updates all three views.
void PlaybackController::connect_engine()
{
    connect(engine_, &PlaybackEngine::frame_ready, this, [this](const QImage& image, int index) {
        show_image(image);
        update_cursor_overlay(index);
        update_time(index);
    });
    connect(engine_, &PlaybackEngine::frame_changed, this, [this](int index) {
        // While playing, frame_ready already updates the time, so the bare index matters only when
        // paused or stopped.
        if (engine_ && engine_->state() != PlaybackEngine::playing)
            update_time(index);
    });
    connect(engine_, &PlaybackEngine::playback_finished, this, &PlaybackController::on_playback_finished);
}

void PlaybackController::show_image(const QImage& image)
{
    if (preview_)
        preview_->setPixmap(QPixmap::fromImage(image));
}

void PlaybackController::on_play_pause()
{
    if (!engine_)
        return;
    if (engine_->state() == PlaybackEngine::playing) {
        log_debug(LogMessage("回放暂停"), kPlaybackControllerTag);
        engine_->pause();
        return;
    }
    log_debug(LogMessage("回放开始"), kPlaybackControllerTag);
    engine_->play();
}

// A playing engine delivers the next image itself. When it is not playing, the frame has to be
// drawn here or the preview would keep the old one.
void PlaybackController::on_seek(int index)
{
    log_debug(LogMessage("跳转帧: {index}", {{"index", index}}), kPlaybackControllerTag);
    if (!engine_)
        return;
    engine_->seek(index);
    if (engine_->state() != PlaybackEngine::playing)
        render_frame(index);
}

// Rewinds to the start of the trimmed range, not to frame 0: with frames 12 to 40 selected, the
// preview returns to 12. The engine is moved as well, so its position matches the picture.
void PlaybackController::on_playback_finished()
{
    log_debug(LogMessage("回放结束"), kPlaybackControllerTag);
    if (!engine_)
        return;
    const int start = engine_->trim_start();
    engine_->seek(start);
    render_frame(start);
    if (toolbar_) {
        toolbar_->set_playing(false);
        update_time(start);
    }
}

// Draws one frame without the engine playing. If the image is null or decoding throws, picture and
// cursor both stay as they were, so they still belong to the same frame. The time display is left
// to the caller.
void PlaybackController::render_frame(int index)
{
    if (!engine_ || !preview_)
        return;
    try {
        const QImage image = engine_->frame_image(index, preview_->width(), preview_->height());
        if (image.isNull())
            return;
        show_image(image);
        update_cursor_overlay(index);
    } catch (const std::exception& e) {
        log_error(LogMessage("帧渲染失败 index={index}: {e}", {{"index", index}, {"e", QString::fromUtf8(e.what())}}),
                  kPlaybackControllerTag);
    }
}

void PlaybackController::update_cursor_overlay(int index)
{
    if (!cursor_overlay_)
        return;
    const auto& list = frames();
    if (index < 0 || index >= int(list.size())) {
        // An index outside the list sets a default sample, so no cursor from an earlier frame
        // lingers.
        cursor_overlay_->set_sample(FrameCursor{});
        return;
    }
    const FrameData& frame = list[std::size_t(index)];
    cursor_overlay_->set_sample(FrameCursor{frame.cursor, frame.has_cursor});
}

void PlaybackController::update_time(int index)
{
    if (!toolbar_)
        return;
    const auto& list = frames();
    // -1 tells the toolbar that there is no frame at this index, as with an empty list.
    const int stamp = index >= 0 && index < int(list.size()) ? list[std::size_t(index)].timestamp : -1;
    toolbar_->update_time(index, int(list.size()), choices_ ? choices_->current_fps() : 10, stamp);
}

// Creates the save folder when it is missing and returns a name not yet taken in it. If reading
// the configured folder throws, the Desktop under the home directory is used.
QString PlaybackController::default_export_path() const
{
    ToolSettingsManager* settings = ToolSettingsManager::instance();
    QString folder;
    try {
        folder = settings->screenshot_save_path();
    } catch (const std::exception& e) {
        log_exception(e, LogMessage("获取截图保存路径"));
        folder = QDir::home().filePath(QStringLiteral("Desktop"));
    }
    QDir().mkpath(folder);
    return first_free_gif_path(folder, capture_file_name(*settings, kGifFileKind, QString()));
}

// Copying also writes a real file to the save folder, because the clipboard is filled from that
// path afterwards.
void PlaybackController::on_copy()
{
    const QString path = default_export_path();
    log_info(LogMessage("复制 GIF → {out}", {{"out", path}}), kPlaybackControllerTag);
    export_gif(path, true);
}

void PlaybackController::on_save()
{
    const QString start = default_export_path();
    QString path;
    // A handler set in choose_save_path replaces the dialog. Either way an empty path means the
    // user cancelled.
    if (choose_save_path)
        path = choose_save_path(toolbar_, start);
    else
        path = get_save_file_name(toolbar_, velqa::tr("Save GIF", "GifRecorder"), start,
                                  velqa::tr("GIF animation (*.gif)", "GifRecorder"))
                   .first;
    if (path.isEmpty()) {
        log_debug(LogMessage("保存取消"), kPlaybackControllerTag);
        return;
    }
    log_info(LogMessage("保存 GIF: {path}", {{"path", path}}), kPlaybackControllerTag);
    export_gif(path, false);
}

// Returns true once the GIF is written, and then asks to be closed. An empty recording, a
// cancelled export or a failed one returns false and leaves playback open.
bool PlaybackController::export_gif(const QString& path, bool copy_to_clipboard)
{
    // Holding the shared pointer keeps the frame store alive through the export, even if the
    // recorder goes meanwhile.
    const std::shared_ptr<gifrecorder::FrameStore> store = recorder_ ? recorder_->store() : nullptr;
    const auto& list = frames();
    const int n = int(list.size());
    log_info(LogMessage(store ? "开始导出 GIF: frames={frame_count}, copy={copy_to_clipboard}, store=有"
                              : "开始导出 GIF: frames={frame_count}, copy={copy_to_clipboard}, store=无",
                        {{"frame_count", n},
                         {"copy_to_clipboard", copy_to_clipboard ? QStringLiteral("True") : QStringLiteral("False")}}),
             kPlaybackControllerTag);
    if (n == 0) {
        log_warning(LogMessage("帧列表为空，中止导出"), kPlaybackControllerTag);
        return false;
    }
    int start = toolbar_ ? toolbar_->slider()->trim_start : 0;
    int end = toolbar_ ? toolbar_->slider()->trim_end : n - 1;
    // Forces the range into the list and keeps at least one frame. With 10 frames, 4 to 12 becomes
    // 4 to 9, and a reversed 12 to 3 becomes 9 to 9. The order matters: end is held against the
    // already corrected start.
    start = std::max(std::min(start, n - 1), 0);
    end = std::max(std::min(end, n - 1), start);
    log_info(LogMessage("导出裁剪范围: [{trim_start}, {trim_end}]，共 {frame_count} 帧",
                        {{"trim_start", start}, {"trim_end", end}, {"frame_count", end - start + 1}}),
             kPlaybackControllerTag);
    ComposeRequest request;
    request.output_path = path;
    request.store = store;
    request.width = 0;
    request.trim_start = start;
    request.trim_end = end;
    request.speed = speed_;
    if (show_cursor_ && store) {
        request.cursor_sprites = rasterize_cursor_sprites(1.0);
        std::vector<FrameCursor> cursors;
        cursors.reserve(list.size());
        // A cursor outside the region counts as absent, even though the frame has a sample for it.
        for (const FrameData& frame : list)
            cursors.push_back({frame.cursor, frame.has_cursor && frame.cursor.inside});
        // Click marks are planned over the whole recording, not just the trimmed part, so cursors,
        // marks and track share the recording's frame numbers. Entry 0 is the first recorded frame
        // even when the export begins at frame 12.
        const std::vector<ClickMark> marks = plan_click_marks(cursors);
        std::vector<gifrecorder::ExportCursorSample> track(list.size());
        int active = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Frames without a cursor keep their default entry; leaving them out would shift all
            // later ones.
            if (!cursors[i].present)
                continue;
            const CursorSample& c = cursors[i].sample;
            track[i] = {c.x, c.y, c.buttons, c.wheel, marks[i].click_phase, marks[i].click_button, true};
            // Counted for the log only, and only within the trimmed range.
            if (int(i) >= start && int(i) <= end)
                ++active;
        }
        request.cursor_track = std::move(track);
        log_info(LogMessage("鼠标导出: {n_active}/{frame_count} 帧有光标",
                            {{"n_active", active}, {"frame_count", end - start + 1}}),
                 kPlaybackControllerTag);
    }
    // The export runs a local event loop: the toolbar is disabled meanwhile, and the controller
    // may be gone when it returns (its window closed by the application), so nothing here is
    // touched again unless it is still alive.
    QPointer<PlaybackController> alive(this);
    // The toolbar gets its own guarded pointer, as it can be deleted separately from the
    // controller during the export.
    QPointer<PlaybackToolbar> bar(toolbar_);
    if (bar)
        bar->setEnabled(false);
    exporting_ = true;
    const QPoint centre((region.left() + region.right()) / 2, (region.top() + region.bottom()) / 2);
    const ComposeResult result = ComposerProgressDialog::run(std::move(request), nullptr, centre);
    // No member may be read from here on if the controller is gone; the result is a local and can
    // still be judged.
    if (!alive)
        return !std::holds_alternative<std::monostate>(result);
    exporting_ = false;
    if (bar)
        bar->setEnabled(true);
    if (std::holds_alternative<std::monostate>(result)) {
        log_warning(LogMessage("GIF 导出取消或失败"), kPlaybackControllerTag);
        return false;
    }
    // The result is either a path or the GIF's bytes; this text is for the log only.
    const QString written = std::holds_alternative<QString>(result)
                                ? std::get<QString>(result)
                                : QStringLiteral("<%1 bytes>").arg(std::get<QByteArray>(result).size());
    log_info(LogMessage("GIF 导出完成: {result}", {{"result", written}}), kPlaybackControllerTag);
    if (copy_to_clipboard)
        copy_file_to_clipboard(path, QStringLiteral("image/gif"));
    // Emitted last, after the clipboard is filled, because a receiver may tear the playback down.
    emit close_requested();
    return true;
}

// The engine goes first, so no frame arrives while the windows are being removed. The toolbar is
// deleted later, since this slot runs from its own signal. The request is emitted only when all
// pointers are null, so its receiver can begin a new recording straight away.
void PlaybackController::on_rerecord()
{
    log_info(LogMessage("重新录制（回放控制器）"), kPlaybackControllerTag);
    if (engine_) {
        disconnect(engine_, nullptr, this, nullptr);
        engine_->shutdown();
        engine_->deleteLater();
        engine_ = nullptr;
    }
    if (toolbar_) {
        disconnect(toolbar_, nullptr, nullptr, nullptr);
        toolbar_->hide();
        toolbar_->deleteLater();
        toolbar_ = nullptr;
    }
    destroy_preview();
    emit rerecord_requested();
}

// Only hides the windows; they and the engine stay alive and held.
void PlaybackController::hide_windows()
{
    for (QWidget* window :
         {static_cast<QWidget*>(toolbar_), static_cast<QWidget*>(preview_), static_cast<QWidget*>(cursor_overlay_)})
        if (window)
            window->hide();
}

// Cuts these signals to every receiver, not just this object, while leaving the engine itself
// running.
void PlaybackController::disconnect_engine()
{
    if (!engine_)
        return;
    disconnect(engine_, &PlaybackEngine::frame_ready, nullptr, nullptr);
    disconnect(engine_, &PlaybackEngine::frame_changed, nullptr, nullptr);
    disconnect(engine_, &PlaybackEngine::playback_finished, nullptr, nullptr);
}

// The caller becomes responsible for deleting both; either may be null. Engine connections are not
// cut here: late signals still arrive, but their handlers find null pointers and do nothing.
std::pair<PlaybackEngine*, PlaybackToolbar*> PlaybackController::take_engine_and_toolbar()
{
    const std::pair<PlaybackEngine*, PlaybackToolbar*> taken{engine_, toolbar_};
    engine_ = nullptr;
    toolbar_ = nullptr;
    destroy_preview();
    return taken;
}

// Can be called repeatedly, as each pointer is cleared once its window is given up.
void PlaybackController::destroy_preview()
{
    if (cursor_overlay_) {
        cursor_overlay_->hide();
        cursor_overlay_->deleteLater();
        cursor_overlay_ = nullptr;
    }
    if (preview_) {
        // Drops the last image now instead of holding it until the deferred deletion runs.
        preview_->setPixmap(QPixmap());
        preview_->hide();
        preview_->deleteLater();
        preview_ = nullptr;
        log_debug(LogMessage("预览层销毁"), kPlaybackControllerTag);
    }
}

} // namespace velqa
