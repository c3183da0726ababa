/*
 * Turns a mouse drag or a given area into a screen grab and passes the image to the chosen action.
 * Queued input signals reach on_gesture() and on_moved(), which keep the drag state and the
 * overlay; start_capture() then hands long screenshots to the host or starts a worker thread whose
 * result returns as a queued signal. worker_ limits this to one grab at a time, and
 * capture_wanted_ decides whether a result that arrives late is still used. shutdown() turns off
 * input and waits for the worker, and the destructor calls it.
 */
#include "screenshot/quick_capture_controller.h"

#include "canvas/canvas_scene.h"
#include "canvas/items/watermark_item.h"
#include "capture/capture_service.h"
#include "capture/system_cursor.h"
#include "core/job_holds.h"
#include "core/logger.h"
#include "core/window_helpers.h"
#include "input/shortcut_manager.h"
#include "save/image_delivery.h"
#include "save/image_format.h"
#include "save/image_writing.h"
#include "save/save_service.h"
#include "screenshot/capture_hand_over.h"
#include "screenshot/quick_capture_host.h"
#include "screenshot/quick_capture_input.h"
#include "screenshot/quick_capture_overlay.h"
#include "screenshot/screenshot_window.h"
#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit/toast.h"
#include "ui/widget_helpers.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <stdexcept>

namespace velqa {

namespace {

const char* const kQuickCaptureTag = "QuickCapture";
constexpr int kTrimDelayMs = 1500;

bool is_editor_action(const QString& action)
{
    return action == QLatin1String("edit");
}

bool is_code_scan(const QString& action)
{
    return action == QLatin1String("scan_code");
}

bool is_recognition(const QString& action)
{
    return action == QLatin1String("ocr");
}

} // namespace

// apply_bindings() drops a binding whose action is missing from this list. capture_area() takes
// its action without that check.
const QStringList& quick_capture_actions()
{
    // The recording starts from the editor only until its subsystem reaches quick capture.
    static const QStringList actions = {QStringLiteral("copy"),      QStringLiteral("pin"),
                                        QStringLiteral("copy_pin"),  QStringLiteral("quick_save"),
                                        QStringLiteral("ocr"),       QStringLiteral("scan_code"),
                                        QStringLiteral("translate"), QStringLiteral("long_screenshot"),
                                        QStringLiteral("edit")};
    return actions;
}

// The job hold is created with the worker and released with it, so it spans the grab and lasts
// until the worker object is deleted.
QuickCaptureWorker::QuickCaptureWorker(QObject* parent, QRect region_, QString action_, bool include_cursor_)
    : QThread(parent), region(region_), action(std::move(action_)), include_cursor(include_cursor_),
      lock_(std::make_unique<JobHold>())
{
}

QuickCaptureWorker::~QuickCaptureWorker()
{
    // Qt does not allow a running QThread to be destroyed, and run() uses members of this class,
    // so the thread has to end before they go.
    wait();
}

// Runs on the worker thread and reads the public fields, which therefore have to be set before
// start(). Interruption is noticed only between stages; a run stopped that way emits neither
// captured nor failed.
void QuickCaptureWorker::run()
{
    try {
        // The overlay stayed shown, drawn clear over what is grabbed, or it hid: either reaches
        // the screen before the grab.
        if (cleared_overlay)
            CaptureService::flush_redrawn(cleared_overlay, cleared_area);
        else
            CaptureService::flush_screen(flush_wait);
        if (isInterruptionRequested())
            return;
        if (include_cursor)
            cursor_ = SystemCursor::grab();
        CaptureService service;
        QImage image;
        QRectF rect;
        // The editor receives the whole desktop and open_editor() selects the region in it
        // afterwards. Other actions grab just the region.
        if (is_editor_action(action)) {
            DesktopCapture desktop = service.capture_desktop(cursor_);
            image = std::move(desktop.image);
            rect = desktop.geometry;
        } else {
            image = service.capture_region(region, cursor_);
            // QRect::right() is left + width - 1, so the 1 restores the full size: a region 100
            // wide at x 0 has its right at 99.
            rect = QRectF(region.left(), region.top(), region.right() - region.left() + 1,
                          region.bottom() - region.top() + 1);
        }
        if (image.isNull())
            throw std::runtime_error("The captured image is empty");
        if (isInterruptionRequested())
            return;
        // Codes are read here so the work does not hold up the GUI thread. What comes back is a
        // callable that on_captured() runs later on the controller's thread.
        if (code_reader)
            presenter_ = code_reader(image, copy_single);
        if (isInterruptionRequested())
            return;
        emit captured(image, rect);
    } catch (const std::exception& e) {
        // An exception leaving run() would end the program, so it is turned into a signal carrying
        // its text.
        emit failed(QString::fromUtf8(e.what()));
    }
}

QuickCaptureController::QuickCaptureController(QObject* parent, QuickCaptureHost* host, InputHub* hub)
    : QObject(parent), host_(host), input_(new QuickCaptureInput(this, hub))
{
    // Queued, so the handlers run from the controller's event loop and not inside the emitter. A
    // gesture may therefore be outdated when its event arrives, which is why the handlers compare
    // gesture ids.
    connect(input_, &QuickCaptureInput::event, this, &QuickCaptureController::on_gesture, Qt::QueuedConnection);
    connect(input_, &QuickCaptureInput::moved, this, &QuickCaptureController::on_moved, Qt::QueuedConnection);
    connect(input_, &QuickCaptureInput::failure, this, &QuickCaptureController::on_failure, Qt::QueuedConnection);
}

QuickCaptureController::~QuickCaptureController()
{
    shutdown();
}

bool QuickCaptureController::is_busy() const
{
    if (host_->capture_pending())
        return true;
    if (find_app_modal_window(nullptr))
        return true;
    // The application carries this as a dynamic property; a missing property converts to a null
    // pointer and does not count as busy.
    if (qApp->property("_scroll_window").value<QObject*>())
        return true;
    // An editor window blocks capture only while it is active and its session is still running, so
    // one left in the background does not.
    const ScreenshotWindow* window = host_->current_screenshot_window();
    return window && window->isActiveWindow() && !window->is_session_ended();
}

// Passes the current state on to the input. Nothing here polls is_busy(), so whoever changes
// something it depends on has to call this again.
void QuickCaptureController::update_blocking()
{
    if (stopped_)
        return;
    input_->set_blocked(suspended_ || is_busy());
}

void QuickCaptureController::apply_bindings()
{
    // A drag in progress belongs to the old bindings, so it is ended before they are replaced.
    end_drag();
    bindings_.clear();
    for (const QuickCaptureBinding& binding :
         ToolSettingsManager::quick_capture_bindings(host_->quick_capture_settings())) {
        if (quick_capture_actions().contains(binding.action))
            bindings_.push_back(binding);
    }
    const ShortcutManager* shortcuts = ShortcutManager::instance();
    // Paused hotkeys turn the gestures off as well. The pause is read only at this point, so its
    // end takes effect with the next apply_bindings().
    enabled_ = !bindings_.empty() && !stopped_ && !(shortcuts && shortcuts->global_hotkeys_paused());
    update_blocking();
    GestureList gestures;
    QStringList descriptions;
    for (const QuickCaptureBinding& binding : bindings_) {
        QStringList modifiers = binding.modifiers;
        // The order of modifiers carries no meaning, so both sides are sorted: on_gesture() sorts
        // each binding the same way before comparing it with the gesture's list.
        modifiers.sort();
        gestures.emplace_back(modifiers, binding.button);
        descriptions.append(QStringLiteral("%1+%2=%3").arg(modifiers.join('+'), binding.button, binding.action));
    }
    input_->configure_gestures(gestures, enabled_);
    log_debug(LogMessage(QStringLiteral("Quick capture bindings applied: [%1], enabled=%2")
                             .arg(descriptions.join(QStringLiteral(", ")), enabled_ ? "True" : "False"),
                         {}, false),
              kQuickCaptureTag);
}

// bindings_ is kept, but only apply_bindings() can set enabled_ again.
void QuickCaptureController::disable()
{
    end_drag();
    enabled_ = false;
    input_->configure_gestures({}, false);
}

void QuickCaptureController::set_suspended(bool suspended)
{
    suspended_ = suspended;
    update_blocking();
}

// Does nothing while a drag or a worker is active. Each path that ends one of them calls this
// again, so the last to finish schedules the trim.
void QuickCaptureController::schedule_trim_when_idle()
{
    if (!stopped_ && !dragging_ && !worker_)
        schedule_working_set_trim(kTrimDelayMs);
}

void QuickCaptureController::end_drag()
{
    input_->cancel_gesture();
    const bool was_dragging = dragging_;
    dragging_ = false;
    if (overlay_)
        overlay_->hide_drag();
    if (was_dragging)
        schedule_trim_when_idle();
    // The flag makes on_captured() drop an image that is already queued, while the interruption
    // stops a worker that has not passed its last check. Both are needed, since the result may be
    // on either side of the thread boundary.
    capture_wanted_ = false;
    if (worker_)
        worker_->requestInterruption();
}

void QuickCaptureController::on_gesture(const QString& phase, int gesture_id, int x, int y)
{
    // A cancel is let through even for a gesture the input no longer accepts; otherwise its drag
    // could stay on the screen.
    if (phase != QLatin1String("cancel") && !input_->accepts(gesture_id))
        return;
    if (phase == QLatin1String("start")) {
        const auto binding = input_->gesture_binding(gesture_id);
        QString action;
        if (binding) {
            // The first binding that matches wins when two share the same modifiers and button.
            for (const QuickCaptureBinding& b : bindings_) {
                QStringList modifiers = b.modifiers;
                modifiers.sort();
                if (modifiers == binding->first && b.button == binding->second) {
                    action = b.action;
                    break;
                }
            }
        }
        // An empty action means the gesture matches none of the current bindings. A worker still
        // running refuses the drag too, because start_capture() would overwrite worker_.
        if (!enabled_ || action.isEmpty() || dragging_ || worker_ || is_busy()) {
            log_debug(
                LogMessage(QStringLiteral("Quick capture ignored: disabled, busy, or a capture/modal window is active"),
                           {}, false),
                kQuickCaptureTag);
            input_->cancel_gesture();
            return;
        }
        const QRect desktop = virtual_desktop_geometry();
        if (!desktop.contains(x, y)) {
            input_->cancel_gesture();
            return;
        }
        gesture_id_ = gesture_id;
        dragging_ = true;
        action_ = action;
        drag_start_ = QPoint(x, y);
        // Kept for drawing while the drag lasts. The finish phase reads the geometry again, as the
        // screens may have changed in between.
        desktop_ = desktop;
        if (!overlay_)
            overlay_ = new QuickCaptureOverlay(host_->quick_capture_settings());
        overlay_->show_drag(drag_start_, drag_start_, desktop_);
        return;
    }
    // Events of an earlier gesture can still be queued, so only the one that started the current
    // drag may cancel or finish it.
    if (!dragging_ || gesture_id != gesture_id_)
        return;
    if (phase == QLatin1String("cancel")) {
        end_drag();
        return;
    }
    if (phase != QLatin1String("finish"))
        return;
    const QRect desktop = virtual_desktop_geometry();
    const QRect region = drag_region(drag_start_, QPoint(x, y), desktop);
    dragging_ = false;
    // A region less than 2 pixels wide or high counts as no selection, so the overlay is just
    // hidden. The busy state is tested again because a window may have opened during the drag.
    if (region.width() >= 2 && region.height() >= 2 && !is_busy()) {
        const QRect grabbed = is_editor_action(action_) ? desktop : region;
        // An overlay that stays shown passes its window id, so the worker flushes that window
        // before it grabs. A hidden or absent one passes 0, and the worker flushes the screen
        // instead.
        const bool hid = !overlay_ || overlay_->clear_for_capture(grabbed);
        start_capture(region, hid ? 0 : overlay_->winId(), grabbed);
        // Without a worker, as after a long screenshot or a refused action, on_worker_finished()
        // never comes to take the overlay down.
        if (!worker_ && overlay_)
            overlay_->hide_drag();
        return;
    }
    if (overlay_)
        overlay_->hide_drag();
    schedule_trim_when_idle();
}

void QuickCaptureController::on_moved(int gesture_id)
{
    // The signal carries only the gesture id. The position is fetched when the event is handled,
    // and nothing is drawn if there is none.
    const std::optional<QPoint> position = input_->take_position(gesture_id);
    if (!position || !dragging_ || gesture_id != gesture_id_)
        return;
    if (is_busy()) {
        end_drag();
        return;
    }
    if (overlay_)
        overlay_->show_drag(drag_start_, *position, desktop_);
}

// Starts a capture without a drag. The result tells only that it was started; an error during the
// grab comes later through on_failure().
bool QuickCaptureController::capture_area(const QRect& region, const QString& action)
{
    if (dragging_ || worker_ || is_busy()) {
        log_debug(
            LogMessage(QStringLiteral("Area capture ignored: busy, or a capture/modal window is active"), {}, false),
            kQuickCaptureTag);
        return false;
    }
    action_ = action;
    // No window of this program left the area: what the desktop shows is grabbed once it is on
    // the screen.
    return start_capture(region, 0, QRect(), platform::ScreenGrabber::Wait::presented);
}

// The caller has to set action_ and make sure no worker is running, because worker_ is replaced
// here without a check. False means that nothing was started.
bool QuickCaptureController::start_capture(const QRect& region, platform::NativeWindow cleared_overlay,
                                           const QRect& cleared_area, platform::ScreenGrabber::Wait flush_wait)
{
    if (action_ == QLatin1String("long_screenshot")) {
        const bool started = host_->start_long_screenshot_on(region);
        // This path has no worker and never reaches on_captured(), so the region is remembered
        // here, and only if the host did start.
        if (started)
            set_last_capture_region(region);
        update_blocking();
        return started;
    }
    ToolSettingsManager* settings = host_->quick_capture_settings();
    CodeReader reader;
    if (is_code_scan(action_)) {
        // Fetched before a worker exists, so a scan that nothing could read is refused without
        // grabbing the screen.
        reader = hand_off_accepted(HandOff::CodeScan) ? capture_hand_offs()->code_reader() : CodeReader();
        if (!reader) {
            log_warning(LogMessage(QStringLiteral("Quick capture: nothing reads codes"), {}, false), kQuickCaptureTag);
            update_blocking();
            return false;
        }
    }
    if (is_recognition(action_) && !hand_off_accepted(HandOff::TextRecognition)) {
        log_warning(LogMessage(QStringLiteral("Quick capture: nothing recognises text"), {}, false), kQuickCaptureTag);
        update_blocking();
        return false;
    }
    capture_wanted_ = true;
    // Codes and text are read from the screen as it is: the pointer would only hide part of it.
    const bool include_cursor = settings && settings->capture_include_cursor() && !is_code_scan(action_) &&
                                !is_recognition(action_) && action_ != QLatin1String("translate");
    auto* worker = new QuickCaptureWorker(this, region, action_, include_cursor);
    // All fields are filled in before start(), because run() reads them on its own thread without
    // a lock.
    worker->code_reader = std::move(reader);
    worker->copy_single = settings && settings->barcode_copy_single();
    worker->cleared_overlay = cleared_overlay;
    worker->cleared_area = cleared_area;
    worker->flush_wait = flush_wait;
    worker_ = worker;
    connect(worker, &QuickCaptureWorker::captured, this, &QuickCaptureController::on_captured, Qt::QueuedConnection);
    connect(worker, &QuickCaptureWorker::failed, this, &QuickCaptureController::on_failure, Qt::QueuedConnection);
    // finished is emitted on the worker thread, so the default connection type queues it as well.
    // It arrives after a captured signal emitted earlier, so worker_ is still set when
    // on_captured() runs.
    connect(worker, &QThread::finished, this, &QuickCaptureController::on_worker_finished);
    worker->start();
    return true;
}

void QuickCaptureController::on_captured(const QImage& image, const QRectF& rect)
{
    QuickCaptureWorker* worker = worker_;
    // The state may have changed while the image was queued: the capture was given up, the
    // controller stopped, or a modal window opened. The image is then dropped without a message.
    if (!capture_wanted_ || stopped_ || !worker || is_busy())
        return;
    try {
        if (is_editor_action(worker->action)) {
            open_editor(worker, image, rect);
            return;
        }
        // The order matters: quick save comes first, and the presenter, which exists only if a
        // code reader ran, comes before the tests by action name. Watermarks are added only for
        // quick saves here and inside deliver(); recognition and translation get the plain image.
        if (worker->action == QLatin1String("quick_save"))
            quick_save(apply_auto_watermark(image, host_->quick_capture_settings()));
        else if (worker->presenter())
            worker->presenter()();
        else if (is_recognition(worker->action))
            recognize(worker, image);
        else if (worker->action == QLatin1String("translate"))
            translate(image);
        else
            deliver(worker, image);
        // Reached only if the action did not throw, so a failed one does not replace the
        // remembered region. The editor path has returned by now and stores the region itself.
        set_last_capture_region(worker->region);
    } catch (const std::exception& e) {
        on_failure(QString::fromUtf8(e.what()));
    }
}

void QuickCaptureController::open_editor(QuickCaptureWorker* worker, const QImage& image, const QRectF& rect)
{
    // The region is in desktop coordinates, like rect. If the two no longer overlap, no editor is
    // opened and the region is not remembered.
    const QRect region = worker->region.intersected(rect.toAlignedRect());
    if (region.isEmpty())
        return;
    ScreenshotWindow* window = host_->open_quick_capture_editor(image, rect, worker->cursor());
    // The host may return no window, or one whose session is already over, and there is then
    // nothing to select in.
    if (window && !window->is_session_ended() && window->scene())
        window->scene()->confirm_selection(QRectF(region.left(), region.top(), region.right() - region.left() + 1,
                                                  region.bottom() - region.top() + 1));
    set_last_capture_region(worker->region);
}

void QuickCaptureController::deliver(QuickCaptureWorker* worker, const QImage& image)
{
    const QString& action = worker->action;
    // copy_pin sets both flags, copy and pin one each. The watermark is applied once, so the
    // copied and the pinned image are the same.
    const bool copy = action == QLatin1String("copy") || action == QLatin1String("copy_pin");
    const bool pin = action == QLatin1String("pin") || action == QLatin1String("copy_pin");
    ToolSettingsManager* settings = host_->quick_capture_settings();
    const QImage marked = apply_auto_watermark(image, settings);
    deliver_capture(marked, settings, copy, pin ? QStringLiteral("pin") : QStringLiteral("capture"));
    if (pin)
        hand_over_pin(marked, worker->region.topLeft());
}

void QuickCaptureController::recognize(QuickCaptureWorker* worker, const QImage& image)
{
    CaptureHandOffs* hand_offs = capture_hand_offs();
    ToolSettingsManager* settings = host_->quick_capture_settings();
    // Asked again although start_capture() did so, since the receiver may have changed during the
    // grab.
    if (hand_offs && hand_offs->accepts(HandOff::TextRecognition))
        hand_offs->recognize_text(image, worker->region, settings && settings->ocr_copy_directly());
}

void QuickCaptureController::translate(const QImage& image)
{
    ToolSettingsManager* settings = host_->quick_capture_settings();
    // start_capture() does not test for a translation receiver, so the test is made here, before
    // capture_hand_offs() is dereferenced.
    if (!settings || !hand_off_accepted(HandOff::ImageTranslation))
        return;
    capture_hand_offs()->translate_image(image, settings->translation_options());
}

void QuickCaptureController::quick_save(const QImage& image)
{
    ToolSettingsManager* settings = host_->quick_capture_settings();
    if (!settings)
        return;
    const SaveService service(settings);
    const std::optional<SaveOutcome> outcome =
        service.save_qimage(image, settings->screenshot_save_path(), QString(), QString(),
                            settings->screenshot_format(), save_options_from_settings(*settings));
    if (outcome && outcome->ok) {
        show_toast(velqa::tr("Saved: %1", "ActionTools").arg(QFileInfo(outcome->path).fileName()));
        return;
    }
    // A missing outcome is reported with an empty path and reason, so a save that returns nothing
    // still counts as failed.
    host_->report_failed_save(outcome ? outcome->path : QString(), outcome ? outcome->why : QString());
}

// Serves both the input and the worker. end_drag() clears any drag and any capture still wanted,
// so either source of failure leaves the controller ready for a new gesture. After shutdown the
// message is only logged.
void QuickCaptureController::on_failure(const QString& message)
{
    log_error(LogMessage(QStringLiteral("Quick capture failed: ") + message, {}, false), kQuickCaptureTag);
    end_drag();
    if (!stopped_)
        host_->show_tray_warning(velqa::tr("Global Mouse Shortcuts", "SettingsDialog"),
                                 velqa::tr("Capture failed. Please try again.", "SettingsDialog"));
}

void QuickCaptureController::on_worker_finished()
{
    auto* worker = qobject_cast<QuickCaptureWorker*>(sender());
    if (worker && worker == worker_) {
        // Cleared before the trim call below, which does nothing while a worker is set, and from
        // here on a new capture may start.
        worker_.clear();
        // The overlay left shown for the grab goes once the grab is done.
        if (overlay_ && !dragging_)
            overlay_->hide_drag();
    }
    // Deletion waits for the event loop, because this slot is still handling the worker's own
    // signal.
    if (worker)
        worker->deleteLater();
    schedule_trim_when_idle();
}

void QuickCaptureController::shutdown()
{
    if (stopped_)
        return;
    // Set before anything else, so a second call returns at once and results still queued are
    // dropped by on_captured().
    stopped_ = true;
    input_->cancel_gesture();
    dragging_ = false;
    if (overlay_)
        overlay_->hide_drag();
    capture_wanted_ = false;
    if (worker_) {
        // Asked for before the wait below, which blocks this thread until run() returns; the
        // worker can then leave at its next check.
        worker_->requestInterruption();
    }
    input_->stop();
    if (worker_)
        worker_->wait();
    if (overlay_) {
        // The overlay was not created as a child of this controller, so it has to be closed and
        // released by hand.
        overlay_->close();
        overlay_->deleteLater();
    }
}

} // namespace velqa
