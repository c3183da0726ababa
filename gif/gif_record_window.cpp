/*
 * Runs one recording window over a screen region: it owns the region overlay, the drawing view and
 * the toolbar, and switches between a record phase and a playback phase. A start request goes
 * through an optional countdown to the GIF recorder, or to the video recorder when the mode is
 * mp4. A GIF stop is asynchronous, and its end either loads the frames into playback or returns
 * the window to its idle look. What the user may do at a given moment follows from shared state:
 * the recorder states, the pending countdown action, the pending video and the stopping flag.
 * Closing nulls the window pointers, so handlers that can run late test them first.
 */
#include "gif/gif_record_window.h"

#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/gif_drawing_view.h"
#include "canvas/items/arrow_item.h"
#include "canvas/tools/tool_controller.h"
#include "core/logger.h"
#include "core/window_helpers.h"
#include "gif/capture_overlay.h"
#include "gif/frame_recorder.h"
#include "gif/gif_drawing_forwarding.h"
#include "gif/playback_controller.h"
#include "gif/playback_engine.h"
#include "gif/playback_toolbar.h"
#include "gif/record_choices.h"
#include "gif/record_drag_handle.h"
#include "gif/record_drawing_controls.h"
#include "gif/record_saved_row.h"
#include "gif/record_state_controls.h"
#include "gif/record_tool_panels.h"
#include "gif/record_toolbar.h"
#include "ui/i18n.h"
#include "ui/kit/busy_indicators.h"
#include "ui/kit/standard_dialog.h"
#include "ui/ui_scale_manager.h"
#include "video/video_recorder_controller.h"

#include <QCoreApplication>
#include <QFileDialog>

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

const char* const kRecordTag = "GIF";

// Fixes the translation context for this window's texts. Inside the class a bare tr would resolve
// to QObject::tr, which is why members use this helper or write velqa::tr in full.
QString window_text(const char* source)
{
    return tr(source, "GifRecordWindow");
}

// Halves towards minus infinity, where integer division goes towards zero: -301 gives -151, not
// -150. Negative values arise when the toolbar is wider or taller than the region it is centred
// on.
int floor_half(int value)
{
    return int(std::floor(value / 2.0));
}

} // namespace

QString rect_to_log_text(const QRect& rect)
{
    return QStringLiteral("QRect(%1, %2, %3, %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Returns the slot by reference so that callers can assign to it. As a QPointer it turns null by
// itself when the window is destroyed, so a stale window is never found here.
QPointer<GifRecordWindow>& GifRecordWindow::instance_slot()
{
    static QPointer<GifRecordWindow> slot;
    return slot;
}

GifRecordWindow::GifRecordWindow(const QRect& capture_rect, QObject* parent)
    : QObject(parent), capture_rect_(capture_rect)
{
    log_info(
        LogMessage("GifRecordWindow 初始化, 区域={capture_rect}", {{"capture_rect", rect_to_log_text(capture_rect)}}),
        kRecordTag);
    frame_recorder_ = new FrameRecorder(this);
    video_recorder_ = new VideoRecorder(this);
    connect_video_recorder();
    release_capture_session = [this] { return frame_recorder_->release(); };
    countdown_timer_.setInterval(1000);
    connect(&countdown_timer_, &QTimer::timeout, this, &GifRecordWindow::on_countdown_tick);
    release_poll_timer_.setInterval(25);
    connect(&release_poll_timer_, &QTimer::timeout, this, &GifRecordWindow::start_pending_video);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, video_recorder_,
            &VideoRecorder::finish_on_quit);

    overlay_ = new CaptureOverlay(capture_rect_);
    connect(overlay_, &CaptureOverlay::rect_changed, this, &GifRecordWindow::on_region_changed);
    drawing_view_ = new GifDrawingView(capture_rect_, true);
    toolbar_ = new RecordToolbar();
    connect(&toolbar_->choices(), &RecordChoices::fps_changed, this, &GifRecordWindow::on_fps_changed);
    connect(toolbar_->parts().state.get(), &RecordStateControls::record_start, this, &GifRecordWindow::on_record_start);
    connect(toolbar_->parts().state.get(), &RecordStateControls::record_stop, this, &GifRecordWindow::on_record_stop);
    connect(toolbar_->parts().state.get(), &RecordStateControls::pause_toggled, this,
            &GifRecordWindow::on_pause_toggled);
    connect(toolbar_->parts().drag.get(), &RecordDragHandle::move_requested, this, &GifRecordWindow::on_toolbar_moved);
    connect(toolbar_->parts().drag.get(), &RecordDragHandle::drag_ended, this, &GifRecordWindow::reposition_toolbar);
    connect(toolbar_, &RecordToolbar::close_requested, this, &GifRecordWindow::close_window);
    connect(&toolbar_->choices(), &RecordChoices::mode_changed, this, &GifRecordWindow::on_mode_changed);
    connect(toolbar_->parts().saved.get(), &RecordSavedRow::video_open_requested, this,
            [this] { open_video_result(QStringLiteral("open")); });
    connect(toolbar_->parts().saved.get(), &RecordSavedRow::video_folder_requested, this,
            [this] { open_video_result(QStringLiteral("folder")); });
    connect(toolbar_->parts().saved.get(), &RecordSavedRow::video_copy_requested, this,
            [this] { open_video_result(QStringLiteral("copy")); });
    connect(toolbar_->parts().saved.get(), &RecordSavedRow::video_rerecord_requested, this,
            &GifRecordWindow::on_video_rerecord);
    connect_drawing();
    connect(frame_recorder_, &FrameRecorder::frame_captured, this, &GifRecordWindow::on_frame_captured);
    connect(frame_recorder_, &FrameRecorder::limit_reached, this, &GifRecordWindow::on_record_stop);
    // The drawing view's handlers can be called after the toolbar is gone, since the two are
    // deleted separately. The weak pointer then reads null and the handlers answer false.
    QPointer<RecordToolbar> weak_toolbar(toolbar_);
    drawing_view_->tool_request_handler = [weak_toolbar](const QString& tool_id) {
        return weak_toolbar ? weak_toolbar->parts().drawing->request_tool(tool_id) : false;
    };
    drawing_view_->owns_widget_handler = [weak_toolbar](QWidget* widget) {
        return weak_toolbar ? weak_toolbar->owns_widget(widget) : false;
    };

    playback_ = new PlaybackController(this);
    connect(playback_, &PlaybackController::close_requested, this, &GifRecordWindow::close_window);
    connect(playback_, &PlaybackController::rerecord_requested, this, &GifRecordWindow::on_playback_rerecord);

    overlay_->show();
    drawing_view_->show();
    toolbar_->show();
    toolbar_->set_capture_rect(capture_rect_);
    position_toolbar(toolbar_);
    connect(UIScaleManager::instance(), &UIScaleManager::scale_changed, this, &GifRecordWindow::reposition_toolbar);

    set_phase(kRecordPhase);
    // A GIF recording starts without delay; an MP4 one needs no GIF capture session.
    if (toolbar_->choices().mode() == QLatin1String("gif"))
        frame_recorder_->prepare();
    refresh_audio_arm();
    log_debug(LogMessage("GifRecordWindow 初始化完成"), kRecordTag);
}

// After close_window the three pointers are null and these deletes do nothing. The recorders and
// the playback controller are children of this object and go with it.
GifRecordWindow::~GifRecordWindow()
{
    // A window deleted without close_window (the process ending) still takes its windows along.
    delete overlay_;
    delete drawing_view_;
    delete toolbar_;
}

// Links the toolbar's drawing controls with the drawing view. The lambdas read drawing_view_ at
// call time instead of capturing its value, so they see null once the window has closed.
void GifRecordWindow::connect_drawing()
{
    connect(toolbar_->parts().drawing.get(), &RecordDrawingControls::tool_selected, this,
            [this](const QString& tool_id) {
                log_debug(LogMessage("绘制工具: {tool_id}", {{"tool_id", tool_id}}), kRecordTag);
                if (!drawing_view_)
                    return;
                // The tool is set first because the style is then read back from the view, so the
                // panels show the style that belongs to the new tool.
                drawing_view_->set_tool(tool_id);
                toolbar_->parts().panels->apply_drawing_style(drawing_view_->drawing_style());
            });
    // Leaving drawing has two representations that must change together: the view goes to its
    // "cursor" tool, while the controls hold no tool at all.
    connect(toolbar_->parts().drawing.get(), &RecordDrawingControls::deactivate_requested, this, [this] {
        log_debug(LogMessage("退出绘制模式"), kRecordTag);
        if (drawing_view_)
            drawing_view_->set_tool(QStringLiteral("cursor"));
        toolbar_->parts().drawing->set_current_tool(std::nullopt);
    });
    connect(toolbar_->parts().drawing.get(), &RecordDrawingControls::undo_requested, this, [this] {
        if (drawing_view_)
            drawing_view_->undo_stack()->undo();
    });
    connect(toolbar_->parts().drawing.get(), &RecordDrawingControls::redo_requested, this, [this] {
        if (drawing_view_)
            drawing_view_->undo_stack()->redo();
    });
    forward_drawing_style(toolbar_->parts().panels.get(), [this] { return drawing_view_; });
}

// A paused recording still counts as active, so the region stays locked and a stop request is
// still honoured. Without a recorder the answer is false.
bool GifRecordWindow::recorder_active() const
{
    const int state = frame_recorder_ ? frame_recorder_->state() : FrameRecorder::IDLE;
    return state == FrameRecorder::RECORDING || state == FrameRecorder::PAUSED;
}

bool GifRecordWindow::video_idle() const
{
    return !video_recorder_ || video_recorder_->state() == QLatin1String("idle");
}

// The one test for whether the region may move. A countdown, a running or paused GIF, a stop in
// progress, and a video that is pending or not idle each lock it, since the recorder takes the
// rectangle once, at its start.
bool GifRecordWindow::region_editable() const
{
    return !recorder_active() && !pending_action_ && !stopping_ && video_idle() && !pending_video_;
}

// Brings overlay, drawing view and tool choice in line with the phase and the recorder states. It
// also drops the selected drawing tool each time, even when the phase stays the same. Entering
// playback hides the drawing view, but entering the record phase does not show it again, so the
// caller has to.
void GifRecordWindow::set_phase(int phase)
{
    phase_ = phase;
    if (!overlay_)
        return;
    if (phase == kRecordPhase) {
        const QString video = video_recorder_ ? video_recorder_->state() : QStringLiteral("idle");
        // "starting" keeps the neutral colour, although the region is already locked because the
        // video is not idle. "resuming" further down still counts as paused, so the colour changes
        // only once the video really runs.
        const bool video_active = video != QLatin1String("idle") && video != QLatin1String("starting");
        const bool paused = (frame_recorder_ && frame_recorder_->state() == FrameRecorder::PAUSED) ||
                            video == QLatin1String("paused") || video == QLatin1String("resuming");
        overlay_->set_state_colour(recorder_active() || video_active, paused);
        overlay_->set_interactive(region_editable());
    } else {
        overlay_->set_state_colour(false, false);
        overlay_->set_interactive(false);
        if (drawing_view_)
            drawing_view_->hide();
    }
    if (drawing_view_)
        drawing_view_->set_tool(QStringLiteral("cursor"));
    if (toolbar_)
        toolbar_->parts().drawing->set_current_tool(std::nullopt);
}

// The toolbar is reset before it is repositioned, because the placement depends on its size at
// that moment.
void GifRecordWindow::return_to_record_mode()
{
    if (toolbar_)
        toolbar_->reset_idle();
    set_phase(kRecordPhase);
    reposition_toolbar();
    schedule_working_set_trim(1000);
}

// With no delay the action runs at once, inside this call. Otherwise pending_action_ holds it, and
// its being set is what marks a countdown as running: it locks the region and turns a stop request
// into a cancel. A delay of 3 shows 3, 2, 1 and runs the action on the third tick.
void GifRecordWindow::run_after_countdown(std::function<void()> action)
{
    const int delay = toolbar_ ? toolbar_->choices().delay() : 0;
    if (delay <= 0) {
        action();
        return;
    }
    countdown_ = delay;
    pending_action_ = std::move(action);
    overlay_->set_interactive(false);
    toolbar_->show_status(window_text("倒计时 {seconds}").replace(QStringLiteral("{seconds}"), QString::number(delay)),
                          true);
    countdown_timer_.start();
}

void GifRecordWindow::on_countdown_tick()
{
    if (!pending_action_)
        return;
    --countdown_;
    if (countdown_ > 0) {
        toolbar_->show_status(
            window_text("倒计时 {seconds}").replace(QStringLiteral("{seconds}"), QString::number(countdown_)), true);
        return;
    }
    // The action is moved out and the member cleared before it runs, so that the action and all it
    // calls see no countdown pending. The explicit null is needed because a moved-from
    // std::function has an unspecified state.
    std::function<void()> action = std::move(pending_action_);
    pending_action_ = nullptr;
    countdown_timer_.stop();
    if (toolbar_->choices().mode() == QLatin1String("mp4"))
        toolbar_->show_status(window_text("正在准备…"), false);
    else
        toolbar_->parts().state->show_recording();
    action();
}

// The path of the last video is forgotten first, whichever mode follows. The GIF branch starts its
// countdown only when no release of the capture session is outstanding.
void GifRecordWindow::on_record_start()
{
    last_video_path_.reset();
    if (toolbar_->choices().mode() == QLatin1String("mp4")) {
        request_video_start();
        return;
    }
    if (release_future_) {
        // The GIF capture session comes back first; the user starts again once it is prepared.
        toolbar_->show_status(window_text("正在准备…"), false);
        start_pending_video();
        return;
    }
    run_after_countdown([this] { start_gif_recording(); });
}

void GifRecordWindow::start_gif_recording()
{
    if (!frame_recorder_)
        return;
    // The rate is read here, after the countdown, so the value that counts is the one selected
    // when recording begins.
    const int fps = toolbar_->choices().current_fps();
    log_info(LogMessage("开始录制, fps={fps}, 区域={rect}", {{"fps", fps}, {"rect", rect_to_log_text(capture_rect_)}}),
             kRecordTag);
    frame_recorder_->set_fps(fps);
    frame_recorder_->region = capture_rect_;
    frame_recorder_->start();
    // The outcome of start is read from the recorder's state, and anything but RECORDING is a
    // failure. The toolbar already shows a recording by now, so it has to be set back.
    if (frame_recorder_->state() != FrameRecorder::RECORDING) {
        // The store or the capture session could not be made: say so and offer the start again
        // instead of a red frame over a timer that never moves.
        log_warning(LogMessage("录制未能开始"), kRecordTag);
        return_to_record_mode();
        frame_recorder_->prepare();
        StandardDialog::showNonModal(nullptr, velqa::tr("Recording error", "GifRecorder"),
                                     velqa::tr("The recording could not be started. Please try again.", "GifRecorder"),
                                     false);
        return;
    }
    overlay_->set_state_colour(true, false);
    overlay_->set_interactive(false);
    if (!frame_recorder_->composing() && toolbar_->frameGeometry().intersects(capture_rect_))
        log_warning(LogMessage("没有合成器, 录制工具栏在录制区域内, 会被录进画面"), kRecordTag);
}

// Elapsed time is derived from the number of frames, not from a clock: 45 frames at 30 fps show
// 1.5 seconds. A rate below 1 yields 0 and avoids a division by zero.
void GifRecordWindow::on_frame_captured(int count)
{
    const int fps = toolbar_ ? toolbar_->choices().current_fps() : 0;
    if (toolbar_)
        toolbar_->parts().state->set_elapsed(fps < 1 ? 0.0 : double(count) / fps);
}

// A video that is not idle takes the request, and its status text changes only if the recorder
// accepts it. For a GIF the frame colour follows the recorder's state afterwards and not the
// argument, so it stays right if the pause did not take effect.
void GifRecordWindow::on_pause_toggled(bool paused)
{
    if (!video_idle()) {
        if (video_recorder_->set_paused(paused))
            toolbar_->show_status(paused ? window_text("正在暂停…") : window_text("正在恢复…"), true);
        return;
    }
    if (!frame_recorder_)
        return;
    if (paused) {
        log_debug(LogMessage("录制暂停"), kRecordTag);
        frame_recorder_->pause();
    } else {
        log_debug(LogMessage("录制恢复"), kRecordTag);
        frame_recorder_->resume();
    }
    overlay_->set_state_colour(true, frame_recorder_->state() == FrameRecorder::PAUSED);
}

void GifRecordWindow::on_fps_changed(int fps)
{
    log_debug(LogMessage("FPS 切换: {fps}", {{"fps", fps}}), kRecordTag);
    if (frame_recorder_)
        frame_recorder_->set_fps(fps);
}

// Serves the stop button and the recorder's frame limit alike. The order of the checks matters: a
// countdown is cancelled before anything was recorded, then a video is stopped, and only then a
// GIF. A second request while a GIF is stopping is ignored, so on_stop_finished is connected once
// per stop.
void GifRecordWindow::on_record_stop()
{
    if (pending_action_) {
        countdown_timer_.stop();
        pending_action_ = nullptr;
        return_to_record_mode();
        return;
    }
    if (!video_idle()) {
        toolbar_->show_status(window_text("正在保存…"), false);
        video_recorder_->stop();
        return;
    }
    if (!recorder_active() || stopping_)
        return;
    if (!wait_bar_) {
        auto* bar = new WaitBar(nullptr, QSize(260, 14));
        bar->setProgress(0, 0);
        bar->centerAt(QPoint((capture_rect_.left() + capture_rect_.right()) / 2,
                             (capture_rect_.top() + capture_rect_.bottom()) / 2));
        bar->showDelayed(400);
        wait_bar_ = bar;
    }
    stopping_ = true;
    // Connected before stop_async, so that a signal sent during that call is not missed. The
    // single-shot connection removes itself, so repeated recordings do not pile up calls.
    connect(frame_recorder_, &FrameRecorder::stop_finished, this, &GifRecordWindow::on_stop_finished,
            Qt::SingleShotConnection);
    frame_recorder_->stop_async();
}

// The bar has no parent to delete it, so it is released here. Clearing the pointer makes a second
// call harmless and lets the next stop create a new bar.
void GifRecordWindow::dismiss_wait_bar()
{
    if (!wait_bar_)
        return;
    wait_bar_->finish();
    wait_bar_->hide();
    wait_bar_->deleteLater();
    wait_bar_ = nullptr;
}

// Lighter than return_to_record_mode: the phase is already the record phase, so the drawing tool
// stays selected and the toolbar is not repositioned.
void GifRecordWindow::show_idle_look()
{
    overlay_->set_state_colour(false, false);
    overlay_->set_interactive(true);
    toolbar_->reset_idle();
}

// The flag is tested because close_window clears it: a stop that ends after the window was closed
// must not open playback.
void GifRecordWindow::on_stop_finished()
{
    if (!stopping_)
        return;
    stopping_ = false;
    dismiss_wait_bar();
    if (!frame_recorder_ || !overlay_ || !toolbar_)
        return;
    const std::vector<FrameData>& frames = frame_recorder_->frames();
    const int n = int(frames.size());
    if (frame_recorder_->store()) {
        log_info(LogMessage("停止录制, 共 {frame_count} 帧, store=有", {{"frame_count", n}}), kRecordTag);
        // A store without frames is reported to the user in a dialog. Without a store, an empty
        // frame list is only logged, and both cases go back to the idle look.
        if (frame_recorder_->store()->frame_count() == 0) {
            log_warning(LogMessage("FrameStore 为空"), kRecordTag);
            StandardDialog::showNonModal(nullptr, velqa::tr("Recording error", "GifRecorder"),
                                         velqa::tr("The recording is empty. Please record again.", "GifRecorder"),
                                         false);
            show_idle_look();
            return;
        }
    } else {
        log_info(LogMessage("停止录制, 共 {frame_count} 帧, store=无", {{"frame_count", n}}), kRecordTag);
    }
    if (n > 0) {
        switch_to_playback(frames);
        return;
    }
    log_warning(LogMessage("录制帧为空，不进入回放"), kRecordTag);
    show_idle_look();
}

// The toolbar is hidden but kept alive, because playback receives a pointer to its choices, along
// with the recorder. The playback toolbar is placed through the callback, by the same rules as the
// record toolbar.
void GifRecordWindow::switch_to_playback(const std::vector<FrameData>& frames)
{
    toolbar_->hide_for_playback();
    toolbar_->reset_idle();
    if (drawing_view_) {
        drawing_view_->set_tool(QStringLiteral("cursor"));
        drawing_view_->hide();
    }
    playback_->enter(capture_rect_, frame_recorder_, &toolbar_->choices(),
                     [this](QWidget* widget) { position_toolbar(widget); });
    playback_->load(frames);
    set_phase(kPlaybackPhase);
}

// The drawing view is cleared, set to the current region and shown here, since set_phase does not
// show it. The recorder is reset first and prepared last, ready for the next start.
void GifRecordWindow::on_playback_rerecord()
{
    log_info(LogMessage("重新录制"), kRecordTag);
    frame_recorder_->reset();
    toolbar_->reset_idle();
    if (drawing_view_) {
        drawing_view_->clear_drawings();
        drawing_view_->set_geometry(capture_rect_);
        drawing_view_->show();
    }
    toolbar_->show();
    // Names the record toolbar directly: reposition_toolbar would pick the playback toolbar if
    // that were still visible.
    position_toolbar(toolbar_);
    set_phase(kRecordPhase);
    frame_recorder_->prepare();
}

void GifRecordWindow::on_region_changed(const QRect& rect)
{
    if (!region_editable())
        return;
    set_capture_rect(rect, true);
    set_phase(kRecordPhase);
}

// While the toolbar is dragged, region and toolbar move by the same distance. The placement is not
// computed anew at each step, as the toolbar could then jump to another side under the pointer;
// that happens when the drag ends.
void GifRecordWindow::on_toolbar_moved(const QPoint& delta)
{
    if (!region_editable() || !overlay_)
        return;
    capture_rect_.translate(delta);
    overlay_->set_rect(capture_rect_);
    if (drawing_view_)
        drawing_view_->set_geometry(capture_rect_);
    toolbar_->set_capture_rect(capture_rect_);
    toolbar_->reposition_popups();
    playback_->region = capture_rect_;
    if (QWidget* bar = visible_toolbar())
        bar->move(bar->pos() + delta);
}

void GifRecordWindow::reposition_toolbar()
{
    if (QWidget* bar = visible_toolbar())
        position_toolbar(bar);
}

// The playback toolbar wins while it is visible. Otherwise the record toolbar is returned even if
// hidden, or null after closing, so callers test the result.
QWidget* GifRecordWindow::visible_toolbar() const
{
    if (playback_ && playback_->toolbar() && playback_->toolbar()->isVisible())
        return playback_->toolbar();
    return toolbar_;
}

// Passes the rectangle to everything that keeps its own copy. The popups come last because they
// are placed relative to the toolbar, which may just have moved.
void GifRecordWindow::set_capture_rect(const QRect& rect, bool reposition)
{
    capture_rect_ = rect;
    if (overlay_)
        overlay_->set_rect(rect);
    if (drawing_view_)
        drawing_view_->set_geometry(rect);
    if (toolbar_)
        toolbar_->set_capture_rect(rect);
    playback_->region = rect;
    if (reposition)
        reposition_toolbar();
    if (toolbar_)
        toolbar_->reposition_popups();
}

// Tries below the region, above, left, right, and at last inside it. r is the region, g the full
// screen, a its available part, and extra the height kept free for popups below the toolbar. Take
// a gap of 4, a screen bottom of 1079, a toolbar 40 high and an extra of 200: a region bottom of
// 699 gives 703 + 240 = 943, which fits, while 900 gives 1144, so the place above is tried.
GifRecordWindow::Placement GifRecordWindow::toolbar_placement(const QRect& r, QSize size, int extra, const QRect& g,
                                                              const QRect& a)
{
    const int w = size.width(), h = size.height();
    const int gap = ui_px(4);
    // Centred on the region, then kept on the screen. The left limit is applied last and so wins
    // when the toolbar is wider than the screen.
    const int x = std::max(g.left(), std::min(r.left() + floor_half(r.width() - w), g.right() - w));
    const int below_y = r.bottom() + gap;
    if (below_y + h + extra <= g.bottom())
        return {{x, below_y}, true};
    const int above_y = r.top() - h - gap;
    if (above_y >= g.top())
        return {{x, above_y}, false};
    const int side_y = std::max(g.top(), std::min(r.top() + floor_half(r.height() - h), g.bottom() - h));
    if (r.left() - w - gap >= g.left())
        return {{r.left() - w - gap, side_y}, false};
    if (r.right() + gap + w <= g.right())
        return {{r.right() + gap, side_y}, true};
    // Nothing fits outside, as with a full-screen region, so the toolbar goes inside at the lower
    // edge. The available area counts here to stay clear of the taskbar: with bottoms of 1079 and
    // 1039, a height of 40 and a margin of 10, y is 989.
    return {{x, std::max(g.top(), std::min(r.bottom(), a.bottom()) - h - ui_px(10))}, false};
}

// The screen is the one holding the region's centre. The centre can lie on no screen, for instance
// in a gap between monitors, and then the primary screen is used.
void GifRecordWindow::position_toolbar(QWidget* toolbar)
{
    if (!toolbar)
        return;
    const QPoint centre((capture_rect_.left() + capture_rect_.right()) / 2,
                        (capture_rect_.top() + capture_rect_.bottom()) / 2);
    const QScreen* screen = QGuiApplication::screenAt(centre);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    auto* record = qobject_cast<RecordToolbar*>(toolbar);
    const int extra = record ? record->parts().panels->popup_extra_height() : 0;
    const Placement place =
        toolbar_placement(capture_rect_, toolbar->size(), extra, screen->geometry(), screen->availableGeometry());
    if (record)
        record->set_popups_below(place.below);
    else if (auto* playback = qobject_cast<PlaybackToolbar*>(toolbar))
        playback->set_popups_below(place.below);
    toolbar->move(place.position);
}

bool GifRecordWindow::is_busy() const
{
    // An export running its local loop, or anything of a video: a GIF recording itself can be
    // dropped at any time, an export must first return and a video must be finalised.
    if (playback_ && playback_->exporting())
        return true;
    // A countdown makes the window busy only in mp4 mode; a GIF countdown may be dropped like a
    // GIF recording.
    return video_dialog_ || pending_video_ || !video_idle() ||
           (pending_action_ && toolbar_ && toolbar_->choices().mode() == QLatin1String("mp4"));
}

bool GifRecordWindow::is_overlay_visible() const
{
    return overlay_ && overlay_->isVisible();
}

// May run more than once for one window. While a video is still active it only asks for the stop
// and returns, and a later call does the rest. Once the rest is done, the null recorder ends any
// further call early.
void GifRecordWindow::close_window()
{
    countdown_timer_.stop();
    pending_action_ = nullptr;
    release_poll_timer_.stop();
    dismiss_wait_bar();
    stopping_ = false;
    if (!frame_recorder_)
        return;
    if (video_dialog_) {
        closing_ = true;
        video_dialog_->reject();
    }
    pending_video_.reset();
    if (!video_idle()) {
        // The video is finalised first; its end closes the window again.
        closing_ = true;
        toolbar_->show_status(window_text("正在保存…"), false);
        video_recorder_->stop();
        return;
    }
    log_info(LogMessage("关闭 GIF 窗口"), kRecordTag);
    // Cuts these signals from every receiver, so that a late frame or a reached limit cannot act
    // on a window being taken down.
    disconnect(frame_recorder_, &FrameRecorder::frame_captured, nullptr, nullptr);
    disconnect(frame_recorder_, &FrameRecorder::limit_reached, nullptr, nullptr);
    for (QWidget* window :
         {static_cast<QWidget*>(overlay_), static_cast<QWidget*>(drawing_view_), static_cast<QWidget*>(toolbar_)})
        if (window)
            window->hide();
    (void)frame_recorder_->release();
    playback_->hide_windows();
    playback_->disconnect_engine();
    const auto [engine, playback_toolbar] = playback_->take_engine_and_toolbar();
    // The pointers move to locals and the members become null before the engine and the recorder
    // are shut down. A handler that runs in between then finds null and returns instead of using a
    // dying window.
    FrameRecorder* recorder = frame_recorder_;
    QWidget* overlay = overlay_;
    QWidget* drawing_view = drawing_view_;
    QWidget* toolbar = toolbar_;
    frame_recorder_ = nullptr;
    overlay_ = nullptr;
    drawing_view_ = nullptr;
    toolbar_ = nullptr;
    if (engine) {
        engine->timer().stop();
        engine->shutdown();
    }
    recorder->discard();
    // The slot is cleared only if it still names this window, so closing an old one cannot wipe
    // out the entry of its successor.
    if (instance_slot() == this) {
        instance_slot() = nullptr;
        log_debug(LogMessage("清除 app._gif_window"), kRecordTag);
    }
    // Deletion is deferred because the close request can come from a signal of one of these very
    // objects, whose code is still on the call stack.
    for (QObject* object :
         {static_cast<QObject*>(engine), static_cast<QObject*>(overlay), static_cast<QObject*>(drawing_view),
          static_cast<QObject*>(toolbar), static_cast<QObject*>(playback_toolbar)})
        if (object)
            object->deleteLater();
    schedule_working_set_trim(1000);
    emit closed();
    deleteLater();
}

// Keeps at most one recorder window open. A busy window is left untouched and the call returns
// false; any other is closed and replaced. The new window has no parent and deletes itself at the
// end of close_window.
bool open_gif_recorder(const QRect& rect)
{
    QPointer<GifRecordWindow>& slot = GifRecordWindow::instance_slot();
    if (slot) {
        if (slot->is_busy())
            return false;
        slot->close_window();
        slot = nullptr;
    }
    auto* window = new GifRecordWindow(rect);
    log_debug(
        LogMessage("GifRecordWindow已创建, overlay visible={visible}",
                   {{"visible", window->is_overlay_visible() ? QStringLiteral("True") : QStringLiteral("False")}}),
        kRecordTag);
    slot = window;
    log_info(LogMessage("GIF录制窗口已启动"), kRecordTag);
    return true;
}

QFileDialog* GifRecordWindow::video_dialog() const
{
    return video_dialog_;
}

} // namespace velqa
