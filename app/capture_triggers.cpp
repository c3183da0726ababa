#include "app/capture_triggers.h"

#include "app/app_context.h"
#include "app/application_holds.h"
#include "app/capture_hand_offs.h"
#include "app/startup_warmups.h"
#include "canvas/items/watermark_item.h"
#include "capture/capture_service.h"
#include "capture/system_cursor.h"
#include "core/background_tasks.h"
#include "core/logger.h"
#include "gif/gif_record_window.h"
#include "gif/recording_warm_up.h"
#include "longshot/scroll_capture_window.h"
#include "pin/pin_manager.h"
#include "platform/base/user_folders.h"
#include "platform/desktop_notices.h"
#include "platform/integration.h"
#include "save/image_writing.h"
#include "save/quick_save.h"
#include "screenshot/capture_hand_over.h"
#include "screenshot/editor_open_timeline.h"
#include "screenshot/editor_surface.h"
#include "screenshot/editor_warm_up.h"
#include "screenshot/quick_capture_controller.h"
#include "screenshot/screenshot_countdown.h"
#include "screenshot/screenshot_window.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/toolbar.h"
#include "toolbar/toolbar_layout_text.h"
#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit/toast.h"
#include "ui/widget_helpers.h"
#include "video/video_recorder_controller.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QEventLoopLocker>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <exception>

namespace velqa {

namespace {

const char* const TAG = "MainApp";
constexpr int DELAYED_SCREENSHOT_S = 3;
// How long a one-shot waits for the notification service to take its notice.
constexpr int ONE_SHOT_NOTICE_WAIT_MS = 1000;

QScreen* screen_under_cursor()
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    return screen ? screen : QGuiApplication::primaryScreen();
}

// The engine the settings name, as the capture service knows it.
QString engine_to_warm_up(const ToolSettingsManager& settings)
{
    const QString engine = settings.capture_engine().toLower();
    return engine == QStringLiteral("mss") || engine == QStringLiteral("hdr") ? engine : QStringLiteral("auto");
}

QRect virtual_desktop_rect()
{
    QRect desktop;
    for (const QScreen* screen : QGuiApplication::screens())
        desktop = desktop.united(screen->geometry());
    return desktop;
}

} // namespace

CaptureTriggers::CaptureTriggers(AppContext& app) : app_(app)
{
    add_warm_ups();
    app.ends.add(EndStepId::cancel_pending_capture, [this] {
        cancel_countdown();
        drop_pending_capture();
    });
    app.ends.add(EndStepId::discard_editor_session, [this] { close_session(); });
    app.ends.add(EndStepId::forget_editor_session, [this] { forget_session(); });
    app.ends.add(EndStepId::cancel_countdown_at_quit, [this] { cancel_countdown(); });
    app.ends.add(EndStepId::drop_pending_capture_at_quit, [this] { drop_pending_capture(); });
    app.ends.add(EndStepId::close_hdr_session, [] { CaptureService::shutdown_hdr(); });
    // A recording still running has been told to stop on the quit notice and has its own stream.
    app.ends.add(EndStepId::disarm_system_sound, [] { VideoRecorder::set_armed(false); });
    app.ends.add(EndStepId::release_editor, [this] { release_editor(); });
}

CaptureTriggers::~CaptureTriggers() = default;

// What the first capture, the first toolbar and the first video would otherwise pay for.
void CaptureTriggers::add_warm_ups()
{
    WarmUpSteps& steps = app_.warm_ups;
    const auto screenshot_preload = [&app = app_] { return app.settings->preload_screenshot(); };
    steps.add(WarmUpStepId::warm_up_recording, [this] { warm_up_video_recording(app_.settings); });
    // The engine warms up on the capture service's own worker; the start does not wait for it.
    steps.add(
        WarmUpStepId::warm_capture_engine, [this] { CaptureService::warm_up(engine_to_warm_up(*app_.settings)); },
        [&app = app_] {
            return app.settings->preload_screenshot() && engine_to_warm_up(*app.settings) != QStringLiteral("mss");
        });
    steps.add(
        WarmUpStepId::prepare_editor_window, [this] { prepare_editor_window(); }, screenshot_preload);
    steps.add_run(
        WarmUpStepId::warm_up_editor,
        [this](WarmUpRun& run) {
            if (warm_up_editor())
                run.again();
        },
        screenshot_preload);
    steps.add(
        WarmUpStepId::preload_toolbar, [this] { preload_toolbar([this] { build_throwaway_toolbar(); }); },
        [&app = app_] { return app.settings->preload_toolbar(); });
}

bool CaptureTriggers::is_capturing() const
{
    return pending_capture_.has_value() || (screenshot_window_ && screenshot_window_->session_running());
}

void CaptureTriggers::take_screenshot()
{
    start_capture(CaptureRequest{});
}

void CaptureTriggers::take_delayed_screenshot()
{
    CaptureRequest request;
    request.delay = DELAYED_SCREENSHOT_S;
    start_capture(request);
}

// The editor opens as for a screenshot; its "record" action hands the selection to the recorder.
void CaptureTriggers::start_screen_recording()
{
    CaptureRequest request;
    request.action = QStringLiteral("record");
    start_capture(request);
}

// Until the capture editor hands its selection over, the long screenshot takes the given region,
// or the screen under the pointer for a full-screen request.
void CaptureTriggers::start_long_screenshot(const CaptureRequest& capture)
{
    if (capture.action != QLatin1String("long_screenshot") || capture.area == CaptureArea::select)
        return;
    QRect region = capture.region;
    if (capture.area == CaptureArea::full)
        if (const QScreen* screen = QGuiApplication::screenAt(QCursor::pos()))
            region = screen->geometry();
    // The job lasts through the countdown and as long as the window: a start that handed it over
    // learns of its end, and of a failed save, as a one-shot start would.
    QTimer::singleShot(capture.delay * 1000, this, [this, region, held = std::make_shared<JobHold>()] {
        if (ScrollCaptureWindow* window = open_scroll_capture(region, app_.settings))
            new ApplicationHold(window);
    });
}

// A recording of a given region (or the screen under the pointer) needs no editor: the recorder
// opens on it at once, after the request's delay.
void CaptureTriggers::start_region_recording(const CaptureRequest& capture)
{
    QRect region = capture.region;
    if (capture.area == CaptureArea::full)
        if (const QScreen* screen = QGuiApplication::screenAt(QCursor::pos()))
            region = screen->geometry();
    QTimer::singleShot(capture.delay * 1000, this, [region] {
        if (!open_gif_recorder(region))
            log_debug("GIF 录制窗口忙，忽略新的录制请求", "MainApp");
    });
}

bool CaptureTriggers::defer_to_modal_window(QWidget* excluded)
{
    QWidget* modal = find_app_modal_window(excluded);
    if (!modal)
        return false;
    log_debug(
        {"检测到模态窗口 {modal_type}，忽略截图触发",
         {{"modal_type", QString::fromLatin1(modal->metaObject()->className()).section(QStringLiteral("::"), -1)}}},
        TAG);
    modal->raise();
    modal->activateWindow();
    return true;
}

void CaptureTriggers::start_capture(const CaptureRequest& request)
{
    if (app_.preparing_update)
        return;
    if (screenshot_window_ && screenshot_window_->session_running()) {
        log_debug("截图窗口已存在，忽略重复触发", TAG);
        app_.fail_one_shot(QStringLiteral("another capture is open; nothing was captured"), ONE_SHOT_REFUSED_EXIT_CODE);
        screenshot_window_->activateWindow();
        screenshot_window_->raise();
        if (QWidget* modal = find_app_modal_window(screenshot_window_)) {
            modal->raise();
            modal->activateWindow();
        } else {
            screenshot_window_->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    if (defer_to_modal_window(nullptr)) {
        app_.fail_one_shot(QStringLiteral("a modal window is in the way; nothing was captured"),
                           ONE_SHOT_REFUSED_EXIT_CODE);
        return;
    }
    if (pending_capture_) {
        log_debug("截图进行中，忽略重复触发", TAG);
        app_.fail_one_shot(QStringLiteral("another capture is under way; nothing was captured"),
                           ONE_SHOT_REFUSED_EXIT_CODE);
        return;
    }
    pending_capture_.emplace(PendingCapture{request, std::make_shared<JobHold>()});
    emit capturing_changed(true);
    if (request.delay < 1) {
        EditorOpenTimeline::instance().begin();
        QTimer::singleShot(0, this, [this] { grab_pending_capture(); });
        return;
    }
    start_countdown(request.delay);
}

void CaptureTriggers::start_countdown(int seconds)
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    auto* badge = new ScreenshotCountdown(screen ? screen : QGuiApplication::primaryScreen(), seconds);
    countdown_ = badge;
    // The grab leaves the badge out, or the badge has hidden itself where it cannot be left out.
    connect(badge, &ScreenshotCountdown::finished, this, [this, badge] {
        badge->deleteLater();
        CaptureService::flush_screen();
        grab_pending_capture();
    });
}

void CaptureTriggers::cancel_countdown()
{
    if (countdown_)
        delete countdown_.data();
}

void CaptureTriggers::grab_pending_capture()
{
    // A countdown that ends while the end is under way (in a loop one of its steps runs) grabs
    // nothing: the capture is dropped with the rest.
    if (!pending_capture_ || app_.closing)
        return;
    EditorOpenTimeline& timeline = EditorOpenTimeline::instance();
    timeline.mark(QStringLiteral("queued"));
    emit about_to_grab();
    try {
        if (pending_capture_->request.area != CaptureArea::select) {
            timeline.drop();
            const PendingCapture taken = std::exchange(pending_capture_, std::nullopt).value();
            capture_without_editor(taken.request);
            emit capturing_changed(false);
            return;
        }
        const std::shared_ptr<SystemCursor> cursor =
            app_.settings->capture_include_cursor() ? SystemCursor::grab() : std::shared_ptr<SystemCursor>();
        CaptureService service;
        DesktopCapture capture = service.capture_desktop(cursor);
        timeline.mark(QStringLiteral("grab"));
        const PendingCapture taken = std::exchange(pending_capture_, std::nullopt).value();
        show_screenshot_window(capture.image, capture.geometry, cursor, taken.request.action);
    } catch (const std::exception& e) {
        log_exception(e, "截图失败", true);
        timeline.drop();
        pending_capture_.reset();
    }
    if (!screenshot_window_ || !screenshot_window_->session_running())
        emit capturing_changed(false);
}

void CaptureTriggers::show_screenshot_window(const QImage& image, const QRectF& geometry,
                                             const std::shared_ptr<SystemCursor>& cursor, const QString& action)
{
    log_debug("截图完成，准备截图窗口", TAG);
    if (defer_to_modal_window(nullptr))
        return;
    close_active_popups();
    auto* window = new ScreenshotWindow(app_.settings, image, geometry, cursor, editor_surface_.get());
    window->set_requested_action(action);
    screenshot_window_ = window;
    // A pin made from the editor goes below it while the editor is still in front.
    PinManager::instance()->set_capture_window(window);
    new ApplicationHold(window);
    connect(window, &ScreenshotWindow::session_ended, this, &CaptureTriggers::on_session_ended);
}

// Also after the monitors changed, so that the next capture finds the window at the desktop's
// new size; an editor showing now resizes it itself.
void CaptureTriggers::prepare_editor_window()
{
    if (app_.one_shot || (screenshot_window_ && screenshot_window_->session_running()))
        return;
    if (!editor_surface_)
        editor_surface_ = std::make_unique<EditorSurface>();
    editor_surface_->prepare(virtual_desktop_rect());
}

void CaptureTriggers::prepare_editor_window_again()
{
    if (editor_surface_)
        prepare_editor_window();
}

bool CaptureTriggers::warm_up_editor()
{
    // A session already open has done the one-time work itself, and the user is in it.
    if (app_.one_shot || (screenshot_window_ && screenshot_window_->session_running())) {
        editor_warm_up_.reset();
        return false;
    }
    if (!editor_warm_up_)
        editor_warm_up_ = std::make_unique<EditorWarmUp>(app_.settings);
    if (editor_warm_up_->run_next())
        return true;
    editor_warm_up_.reset();
    return false;
}

void CaptureTriggers::build_throwaway_toolbar()
{
    auto* container = new QWidget;
    container->hide();
    auto* toolbar = new Toolbar(container, &screenshot_toolbar_definition());
    toolbar->hide();
    toolbar->deleteLater();
    container->deleteLater();
}

void CaptureTriggers::install_hand_offs()
{
    hand_offs_ = std::make_unique<AppCaptureHandOffs>(app_.settings);
    app_.ends.add(EndStepId::remove_capture_hand_offs, [this] { remove_hand_offs(); });
}

void CaptureTriggers::remove_hand_offs()
{
    hand_offs_.reset();
}

void CaptureTriggers::drop_pending_capture()
{
    pending_capture_.reset();
}

void CaptureTriggers::close_session()
{
    if (screenshot_window_)
        screenshot_window_->close_session();
}

void CaptureTriggers::forget_session()
{
    screenshot_window_.clear();
}

void CaptureTriggers::release_editor()
{
    if (screenshot_window_)
        screenshot_window_->disconnect(this);
    editor_warm_up_.reset();
    editor_surface_.reset();
}

void CaptureTriggers::on_session_ended()
{
    emit capturing_changed(false);
    PinManager::instance()->clear_capture_window();
    if (!screenshot_window_)
        return;
    if (QWindow* native = screenshot_window_->window()->windowHandle(); native && native->transientParent())
        native->setTransientParent(nullptr);
}

void CaptureTriggers::capture_without_editor(const CaptureRequest& request)
{
    QRect rect = request.region.intersected(virtual_desktop_rect());
    if (request.area == CaptureArea::full) {
        const QScreen* screen = screen_under_cursor();
        rect = screen ? screen->geometry() : QRect();
    }
    if (rect.width() < 2 || rect.height() < 2) {
        log_warning("截图区域不在屏幕上，不截图", TAG);
        app_.fail_one_shot(QStringLiteral("the capture area is not on any screen; nothing was captured"),
                           ONE_SHOT_REFUSED_EXIT_CODE);
        return;
    }
    const QString action = request.action.isEmpty() ? QStringLiteral("copy") : request.action;
    if (app_.answers_a_start() && action == QLatin1String("quick_save")) {
        quick_save_area_once(rect);
        return;
    }
    emit area_requested(rect, action);
}

void CaptureTriggers::report_quick_capture_failure(const QString& title, const QString& text)
{
    if (app_.answers_a_start()) {
        app_.fail_one_shot(QStringLiteral("the capture failed; nothing was captured"));
        return;
    }
    emit warning(title, text);
}

// The "Saved" toast of a resident would keep a one-shot process alive while it shows: the notice
// goes to the desktop's notification service, and the process ends.
void CaptureTriggers::tell_one_shot_saved(const QString& path)
{
    log_info({"已保存到: {file_path}", {{"file_path", QDir::toNativeSeparators(path)}}}, TAG);
    const QString text = velqa::tr("Saved: %1", "ActionTools").arg(QFileInfo(path).fileName());
    platform::integration().desktop_notices()->send(velqa::tr("velqa", "MainApp"), text, QString(),
                                                    ONE_SHOT_NOTICE_WAIT_MS);
}

// The copy or pin went where it was asked; its file did not. A one-shot start ends failing with
// the reason (a message box would keep it waiting), a resident says it as a failed quick save does.
void CaptureTriggers::report_failed_save(const QString& path, const QString& why)
{
    if (app_.answers_a_start()) {
        QString reason = path.isEmpty()
                             ? QStringLiteral("cannot create the save folder or reserve a file name; nothing was saved")
                             : QStringLiteral("%1 could not be written").arg(QDir::toNativeSeparators(path));
        if (!why.isEmpty())
            reason += QStringLiteral(": ") + why;
        app_.fail_one_shot(reason);
        return;
    }
    const QString text = path.isEmpty()
                             ? velqa::tr("Cannot create the save folder or reserve a file name.", "ActionTools")
                             : save_failure_text(path, why);
    // One box however many saves fail: a later failure brings it forward with its own reason.
    if (auto* shown = qobject_cast<StandardDialog*>(save_failed_box_.data())) {
        shown->text_label->setText(text);
        shown->raise();
        shown->activateWindow();
        return;
    }
    StandardDialog* box = StandardDialog::showNonModal(nullptr, velqa::tr("Save Failed", "ActionTools"), text, false);
    box->raise();
    box->activateWindow();
    save_failed_box_ = box;
}

// A start was asked for the file alone: a one-shot process ends as soon as it is written, and a
// failure ends it with the reason instead of a toast or a message box that would keep it
// waiting. The file is written on a background thread, so the start's remaining steps run
// meanwhile; a lock keeps a one-shot process until the outcome has been told. A start that handed
// the save to the resident is answered once the file is reserved (a folder or name that cannot
// be had fails it): waiting for the encoding would double its time, and the resident tells the
// write's end as its own quick saves do.
void CaptureTriggers::quick_save_area_once(const QRect& rect)
{
    const std::shared_ptr<SystemCursor> cursor =
        app_.settings->capture_include_cursor() ? SystemCursor::grab() : std::shared_ptr<SystemCursor>();
    const QImage image = CaptureService().capture_region(rect, cursor);
    set_last_capture_region(rect);
    if (image.isNull()) {
        app_.fail_one_shot(QStringLiteral("the screen could not be captured; nothing was saved"));
        return;
    }
    // Without a watermark to draw, the grab itself is written: the watermark's copy of the whole
    // screen would only cost its time.
    const QImage saved =
        auto_watermark_text(app_.settings).isEmpty() ? image : apply_auto_watermark(image, app_.settings);
    auto until_told = app_.one_shot ? std::make_shared<JobHold>() : nullptr;
    const auto told = [app = QPointer<CaptureTriggers>(this), until_told](bool written, const QString& path,
                                                                          const QString& why) mutable {
        post_to_application([app, held = std::move(until_told), written, path, why] {
            if (!app)
                return;
            if (!written)
                app->report_failed_save(path, why);
            else if (app->app_.one_shot)
                app->tell_one_shot_saved(path);
            else
                show_toast(velqa::tr("Saved: %1", "ActionTools").arg(QFileInfo(path).fileName()));
        });
    };
    if (!quick_save_image_in_background(saved, *app_.settings, told))
        report_failed_save({});
}

ScreenshotWindow* CaptureTriggers::screenshot_window() const
{
    return screenshot_window_;
}

} // namespace velqa
