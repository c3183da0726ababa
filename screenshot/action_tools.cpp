/*
 * Turns the confirmed selection into a finished result. A handler settles the tool and any text
 * being typed, reads the selection rectangle, renders it through the export service, hands the
 * image on, and closes the window as its last act. Steps that need finished smart-erase fills are
 * packed as closures, run at once or after the wait, so they carry the rectangle by value.
 * Translation over the selection lives in one cached session that listens to the selection model.
 * Named actions from bindings go through one table that also decides whether a selection is
 * required.
 */
#include "screenshot/action_tools.h"

#include "canvas/canvas_scene.h"
#include "canvas/items/background_item.h"
#include "canvas/items/numbering.h"
#include "canvas/items/smart_erase_wait.h"
#include "canvas/selection_model.h"
#include "canvas/tools/tool_controller.h"
#include "core/background_tasks.h"
#include "core/logger.h"
#include "save/file_naming.h"
#include "save/image_delivery.h"
#include "save/quick_save.h"
#include "save/save_image_with_dialog.h"
#include "save/save_service.h"
#include "save/upload/upload_flow.h"
#include "screenshot/action_host.h"
#include "screenshot/capture_hand_over.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/busy_indicators.h"
#include "ui/kit/pin_size_question.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit/toast.h"
#include "ui/ui_scale_manager.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTimer>

#include <memory>

#include <cmath>

namespace velqa {

namespace {

const QString CURSOR_TOOL = QStringLiteral("cursor");
const char* const kContext = "ActionTools";

// Used for the remembered region and the pin's position. Sizes and screen points go through
// round_away, so the two must not be swapped: they can differ by a pixel on halves.
int round_even(double value)
{
    return static_cast<int>(round_half_even(value));
}

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
int round_away(double value)
{
    return static_cast<int>(std::lround(value));
}

// The bar is asked to appear only after this delay, so that a short fill does not flash one.
constexpr int kWaitBarDelayMs = 200;

// Left and top rounded down, right and bottom up: every pixel the selection touches.
QRect whole_pixels(const QRectF& r)
{
    // The far edges are rounded before the size is taken; rounding the width by itself could lose
    // a column. Left 10.4 with width 20.4 ends at 30.8, so the edges become 10 and 31 and the
    // width 21, where rounding 20.4 alone would give 20.
    const int left = static_cast<int>(std::floor(r.left()));
    const int top = static_cast<int>(std::floor(r.top()));
    const int right = static_cast<int>(std::ceil(r.right()));
    const int bottom = static_cast<int>(std::ceil(r.bottom()));
    return QRect(left, top, right - left, bottom - top);
}

// The scene comes as a weak pointer because the callers are signal handlers tied to the session,
// which may still fire once the scene is gone.
void retranslate_selection(const QPointer<CanvasScene>& scene, InPlaceTranslation* session)
{
    if (!scene || !session->is_shown() || scene->selection_model()->is_dragging())
        return;
    session->show_for_selection(scene->selection_model()->rect());
}

} // namespace

// Null settings fall back to the shared instance. The window is kept as a weak pointer, so every
// use has to allow for it being gone.
ActionTools::ActionTools(CanvasScene* scene, ToolSettingsManager* settings, QWidget* window)
    : scene_(scene), settings_(settings ? settings : ToolSettingsManager::instance()), window_(window), export_(scene)
{
}

// Has to run before the selection is rendered: the cleanup signal at its end commits typed text
// into the scene, and a render made earlier would lack it.
void ActionTools::switch_to_cursor_tool()
{
    if (ToolController* controller = scene_->tool_controller()) {
        QString tool = controller->current_tool_id();
        // An empty id counts as the cursor already, so no switch is made or logged.
        if (tool.isEmpty())
            tool = CURSOR_TOOL;
        if (tool != CURSOR_TOOL) {
            log_debug({"从 {tool_id} 切换到 cursor", {{"tool_id", tool}}}, "Action");
            controller->set_current_tool(CURSOR_TOOL);
        }
    }
    // A window that stays open after the action (a cancelled save, a declined pin) goes on with
    // the tool its toolbar shows.
    if (auto* host = dynamic_cast<ActionHost*>(window_.data()))
        host->show_cursor_tool();
    // A text still being typed is committed before the render.
    emit scene_->editing_cleanup_requested();
}

QRectF ActionTools::selection_rect() const
{
    return scene_->selection_model()->rect();
}

// Confirmation alone is not enough: a confirmed selection of zero width or height is refused too,
// as there would be no pixels to render.
bool ActionTools::selection_ready() const
{
    const SelectionModel* model = scene_->selection_model();
    const QRectF rect = model->rect();
    return model->is_confirmed() && rect.width() > 0 && rect.height() > 0;
}

QWidget* ActionTools::dialog_parent() const
{
    return window_ ? window_.data() : nullptr;
}

void ActionTools::remember_region(const QRectF& r)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // sizes. The region remembered before then stays.
    if (!(r.width() > 0) || !(r.height() > 0))
        return;
    // Position and size are rounded separately, so the far edge can shift: x 10.4 with width 20.4
    // is remembered as 10 and 20, ending at 30 rather than 30.8.
    set_last_capture_region(QRect(round_even(r.x()), round_even(r.y()), round_even(r.width()), round_even(r.height())));
}

// Hidden items may be in the list and do not count; one visible item settles it.
bool ActionTools::has_visible_annotations(const QRectF& rect) const
{
    for (QGraphicsItem* item : scene_->drawing_items_in(rect))
        if (item->isVisible())
            return true;
    return false;
}

// Make this the last use of the object's members in a step, since the window owns this object and
// a host tears itself down here. A plain widget just gets an ordinary close().
void ActionTools::close_window()
{
    if (!window_)
        return;
    if (auto* host = dynamic_cast<ActionHost*>(window_.data()))
        host->close_session();
    else
        window_->close();
}

void ActionTools::handle_copy()
{
    copy_save_and_close(true, false);
}

void ActionTools::handle_upload()
{
    // Checked before anything else, because the shared path below switches the tool and hides the
    // window.
    if (!upload::default_target(*settings_)) {
        upload::toast_no_target();
        return;
    }
    copy_save_and_close(true, true);
}

void ActionTools::copy_save_and_close(bool close, bool upload)
{
    switch_to_cursor_tool();
    const QRectF rect = selection_rect();
    remember_region(rect);
    // Captures the rectangle by value, since the step may run long after this method has returned.
    auto step = [this, rect, close, upload] {
        // The order matters: render while the scene is intact, hide so the user sees an immediate
        // end, deliver, and close last. original_of also renders from the scene, so it too must
        // come before the close.
        const QImage image = export_.render_selection(rect);
        if (window_ && close)
            window_->hide();
        deliver_capture(image, settings_, !upload, QStringLiteral("capture"), original_of(rect));
        if (upload)
            upload::start_upload(image, *settings_, upload::Source::Editor, {});
        else
            log_debug("已交给后台复制到剪贴板", "Action");
        if (close)
            close_window();
    };
    if (close)
        finish_when_ready(rect, std::move(step));
    else
        step();
}

// The bar gets no parent widget, so hiding the editor does not hide it. Its caller must therefore
// see to its deletion.
WaitBar* ActionTools::show_wait_bar(const QRectF& rect) const
{
    auto* bar = new WaitBar(nullptr, QSize(ui_px(260), ui_px(14)));
    bar->setProgress(0, 0);
    bar->centerAt(global_point(rect.center()));
    bar->showDelayed(kWaitBarDelayMs);
    return bar;
}

void ActionTools::wait_for_fills(const QRectF& rect, QObject* context, std::function<void()> step)
{
    auto* bar = show_wait_bar(rect);
    // If the context dies first the step is dropped, and without this connection the parentless
    // bar would stay on screen.
    QObject::connect(context, &QObject::destroyed, bar, &QObject::deleteLater);
    // The bar may already have been deleted through the context or otherwise, so the closure
    // checks a weak pointer.
    const QPointer<WaitBar> guard = bar;
    run_after_smart_erase(scene_, rect, context, [guard, step = std::move(step)] {
        // The bar goes before the step runs, so it does not lie over a dialog the step opens.
        if (guard) {
            guard->finish();
            guard->deleteLater();
        }
        step();
    });
}

// The step may run inside this call and close the window, so callers make this their last
// statement and touch no members afterwards.
void ActionTools::finish_when_ready(const QRectF& rect, std::function<void()> step)
{
    auto* host = window_ ? dynamic_cast<ActionHost*>(window_.data()) : nullptr;
    // Without a host there is no object to parent the waiting work, so the step runs at once even
    // if a fill is still going.
    if (!host || !has_running_smart_erase(scene_, rect)) {
        step();
        return;
    }
    // Finishing the fill here would freeze the editor; the window goes now and the image follows.
    wait_for_fills(rect, host->end_session(), std::move(step));
}

QPoint ActionTools::global_point(const QPointF& scene_point) const
{
    const QPoint rounded(round_away(scene_point.x()), round_away(scene_point.y()));
    const QList<QGraphicsView*> views = scene_->views();
    // With no view attached there is nothing to map through, and the rounded scene point is taken
    // as the desktop point: (100.6, 40.2) gives (101, 40).
    if (views.isEmpty())
        return rounded;
    QGraphicsView* view = views.first();
    return view->viewport()->mapToGlobal(view->mapFromScene(QPointF(rounded)));
}

void ActionTools::handle_pin(bool close)
{
    switch_to_cursor_tool();
    const QRectF rect = selection_rect();
    // Asked before anything is remembered or handed over: a declined pin leaves the last region
    // unchanged and the window open, though the tool has already become the cursor.
    if (!confirm_pin_size(QSize(round_away(rect.width()), round_away(rect.height())), dialog_parent()))
        return;
    remember_region(rect);
    const QPoint position(round_even(rect.x()), round_even(rect.y()));
    // A translation shown over exactly this selection goes with the pin; the pin's image is the
    // capture without it.
    const bool hand_translation = translation_follows(rect);
    BackgroundItem* background = scene_->background_item();
    const bool layer_shown =
        hand_translation && background && background->overlay_visible() && !background->overlay().isNull();
    // The layer is hidden just for the one background render and shown again right after, before
    // deliver_pin renders the selection. An early return between the two calls would leave it
    // hidden in an editor that stays open.
    if (layer_shown)
        background->set_overlay_visible(false);
    PinHandOver pin;
    pin.image = export_.render_background(rect);
    pin.position = position;
    // The list is passed on unfiltered, hidden items included; visibility is looked at separately
    // below, for the original.
    pin.items = scene_->drawing_items_in(rect);
    pin.next_number = next_number_value(scene_);
    if (layer_shown)
        background->set_overlay_visible(true);
    if (hand_translation) {
        pin.translation_blocks = overlay_->blocks_for_pin();
        pin.translation_shows_original = overlay_->shows_original();
        pin.translation_busy = overlay_->is_busy();
    }
    // The pin takes the plain capture and copies the annotations as items, so they stay editable.
    if (hand_over_pin(pin))
        log_debug("已创建钉图窗口", "PinAction");
    else
        log_warning("钉图不可用，仅复制到剪贴板", "PinAction");
    log_debug({"位置: ({pos_x}, {pos_y})", {{"pos_x", position.x()}, {"pos_y", position.y()}}}, "PinAction");
    log_debug({"底图: {width}x{height}", {{"width", pin.image.width()}, {"height", pin.image.height()}}}, "PinAction");
    log_debug({"继承绘制项目: {count} 个", {{"count", static_cast<int>(pin.items.size())}}}, "PinAction");
    // Reuses the background rendered for the pin instead of rendering it again. A null image means
    // that there are no visible annotations, the same convention as original_of.
    const QImage original = has_visible_annotations(rect) ? pin.image : QImage();
    if (close)
        finish_when_ready(rect, [this, rect, original] { deliver_pin(rect, original, true); });
    else
        deliver_pin(rect, original, false);
}

// Renders a second time, now with the annotations, because the pin itself received the background
// and the items separately. With a fill running this happens after the wait, so the fill's result
// is in the delivered image.
void ActionTools::deliver_pin(const QRectF& rect, const QImage& original, bool close)
{
    const QImage image = export_.render_selection(rect);
    if (window_ && close)
        window_->hide();
    deliver_capture(image, settings_, true, QStringLiteral("pin"), original);
    log_debug("已交给后台复制到剪贴板", "PinAction");
    if (close)
        close_window();
}

// Compares in image pixels rather than scene coordinates, so both sides go through the session's
// own mapping. A session that is shown but has no translation yet does not count.
bool ActionTools::translation_follows(const QRectF& rect) const
{
    return overlay_ && overlay_->is_shown() && overlay_->has_translation() &&
           overlay_->current_image_rect() == overlay_->image_rect(rect);
}

void ActionTools::handle_save(bool close)
{
    // The dialog runs over the open editor and a cancel goes back to it as it was: the tool
    // stays chosen, only a text being typed is committed before the render.
    emit scene_->editing_cleanup_requested();
    // An empty selection saves the whole scene, and that fallback is not remembered as a region.
    QRectF rect = selection_rect();
    if (!(rect.width() > 0) || !(rect.height() > 0))
        rect = scene_->sceneRect();
    else
        remember_region(rect);
    // A second request while the first waits for a fill is dropped here; the first one still opens
    // its dialog.
    if (save_waiting_)
        return;
    auto step = [this, rect, close] { save_with_dialog(rect, close); };
    // With no window there is nothing to own the waiting object, so the dialog opens directly.
    if (!window_ || !has_running_smart_erase(scene_, rect)) {
        step();
        return;
    }
    // The dialog runs over the open editor, so the window stays; rendering now would finish the
    // fill on the spot and freeze it, so the dialog opens once the fill is done.
    auto* waiting = new QObject(window_.data());
    save_waiting_ = waiting;
    wait_for_fills(rect, waiting, [waiting, step = std::move(step)] {
        // Queued before the step, because the step can end the window that owns this object. A
        // direct delete would destroy the context while its own callback is running.
        waiting->deleteLater();
        step();
    });
}

void ActionTools::save_with_dialog(const QRectF& rect, bool close)
{
    ToolSettingsManager* settings = settings_ ? settings_ : ToolSettingsManager::instance();
    const QString name = capture_file_name(*settings, 0, {});
    const QImage image = export_.render_selection(rect);
    // The dialog runs over the open editor: a cancelled dialog leaves the capture, its items and
    // their history as they were, and only a written file ends the session.
    const QPointer<QWidget> window = window_;
    const bool saved = save_image_with_dialog(window, image, name, settings);
    // Only locals are read in this test. The window, and this object with it, may have gone while
    // the dialog was open.
    if (saved && close && window)
        close_window();
}

void ActionTools::handle_quick_save()
{
    switch_to_cursor_tool();
    const QRectF rect = selection_rect();
    remember_region(rect);
    finish_when_ready(rect, [this, rect] {
        // The file is written before the window goes, unlike copy and pin, because a failure must
        // be able to leave the editor open.
        const QuickSaveResult result = quick_save_image(export_.render_selection(rect), *settings_);
        if (result.written) {
            // Renders from the scene, so it has to precede the close. The report comes after it,
            // with no parent window.
            save_original_beside(rect, result.path);
            close_window();
            report_quick_save(result, nullptr);
            return;
        }
        // The user can try again, or pick another action, over the still-open window.
        if (window_ && window_->isVisible()) {
            report_quick_save(result, window_);
            return;
        }
        close_window();
        report_quick_save(result, nullptr);
    });
}

QImage ActionTools::original_of(const QRectF& rect) const
{
    // Without visible annotations the saved file already is the plain capture.
    return has_visible_annotations(rect) ? export_.render_background(rect) : QImage();
}

void ActionTools::save_original_beside(const QRectF& rect, const QString& saved_path)
{
    if (!settings_->screenshot_save_original_enabled())
        return;
    const QImage original = original_of(rect);
    // Null when no annotation is visible, in which case no second file is written.
    if (original.isNull())
        return;
    const SaveService service(settings_);
    const QString suffix = service.original_suffix();
    const SaveOptions options = save_options_from_settings(*settings_);
    try {
        // Suffix and options are read beforehand and everything is captured by value: the window
        // is closed right after this call, so the task must not reach back into this object.
        run_background_task([service, original, saved_path, suffix,
                             options] { service.save_original_beside(original, saved_path, suffix, options); },
                            QStringLiteral("SaveOriginal"));
    } catch (const std::runtime_error& e) {
        // Logged without telling the user, as the capture itself has already been written.
        log_warning(
            {"保存失败 {target_path}: {exc}", {{"target_path", saved_path}, {"exc", QString::fromUtf8(e.what())}}},
            "Save");
    }
}

QImage ActionTools::capture_selection_image()
{
    // Checks confirmation but not area, unlike selection_ready. A render that yields nothing is
    // caught by the null test further down.
    if (!scene_->selection_model()->is_confirmed()) {
        StandardDialog::showNonModal(dialog_parent(), tr("Warning", kContext),
                                     tr("Please select a valid capture area first.", kContext), false);
        return {};
    }
    const QRectF rect = selection_rect();
    remember_region(rect);
    QImage image = export_.render_background(rect);
    if (image.isNull())
        StandardDialog::showNonModal(dialog_parent(), tr("Error", kContext),
                                     tr("Failed to capture the selected area.", kContext), false);
    return image;
}

bool ActionTools::hand_off_ready(HandOff kind) const
{
    // The toolbar and the keys offer only what the application receives; this keeps a bound
    // mouse action from closing the window for nothing.
    return hand_off_accepted(kind);
}

void ActionTools::handle_ocr()
{
    if (!hand_off_ready(HandOff::TextRecognition))
        return;
    const QImage image = capture_selection_image();
    if (image.isNull())
        return;
    // Region and setting are read before the close; after it the call uses locals alone.
    const QRect region = whole_pixels(selection_rect());
    const bool copy_directly = settings_->ocr_copy_directly();
    close_window();
    capture_hand_offs()->recognize_text(image, region, copy_directly);
}

void ActionTools::handle_scan_code()
{
    if (!hand_off_ready(HandOff::CodeScan))
        return;
    const QImage image = capture_selection_image();
    if (image.isNull())
        return;
    const bool copy_single = settings_->barcode_copy_single();
    // The codes are read while the editor closes.
    capture_hand_offs()->scan_codes(image, copy_single, [this] { close_window(); });
}

void ActionTools::handle_translate()
{
    if (settings_ && settings_->screenshot_translate_mode() != QLatin1String("compare")) {
        start_overlay_translation();
        return;
    }
    translate_in_window();
}

void ActionTools::translate_in_window()
{
    log_info("启动截图翻译模式", "ScreenshotTranslate");
    if (!hand_off_ready(HandOff::ImageTranslation))
        return;
    const QImage image = capture_selection_image();
    if (image.isNull())
        return;
    log_debug({"已复制底图用于OCR: {width}x{height}", {{"width", image.width()}, {"height", image.height()}}},
              "ScreenshotTranslate");
    // Read while this object is certain to exist, then passed on after the close.
    const QVariantMap options = settings_->translation_options();
    log_debug("关闭截图窗口，释放内存", "ScreenshotTranslate");
    close_window();
    capture_hand_offs()->translate_image(image, options);
}

bool ActionTools::start_overlay_translation()
{
    // Both refusals, no selection and no session, come before the tool switch, so a refused
    // request leaves the tool and the remembered region as they were.
    if (!selection_ready()) {
        StandardDialog::showNonModal(dialog_parent(), tr("Warning", kContext),
                                     tr("Please select a valid capture area first.", kContext), false);
        return false;
    }
    InPlaceTranslation* session = overlay_session();
    if (!session)
        return false;
    switch_to_cursor_tool();
    const QRectF rect = selection_rect();
    remember_region(rect);
    log_info({"启动覆盖翻译: {width}x{height}", {{"width", int(rect.width())}, {"height", int(rect.height())}}},
             "ScreenshotTranslate");
    return session->show_for_selection(rect);
}

void ActionTools::cancel_overlay_translation()
{
    if (!overlay_ || !overlay_->is_busy())
        return;
    log_info("翻译已由用户取消", "ScreenshotTranslate");
    // Cancelling comes first, so the question whether anything is painted is asked of a session
    // that has stopped.
    overlay_->cancel();
    if (!overlay_->has_translation())
        overlay_->hide();
}

InPlaceTranslation* ActionTools::overlay_session()
{
    // A weak pointer: if the session has been destroyed, the next request makes a new one with
    // fresh connections.
    if (overlay_)
        return overlay_;
    CaptureHandOffs* hand_offs = capture_hand_offs();
    InPlaceTranslation* session = hand_offs ? hand_offs->make_in_place_translation(scene_, settings_) : nullptr;
    if (!session)
        return nullptr;
    overlay_ = session;
    // Moving or resizing the selection re-translates 300 ms after the last change, or at once
    // when a drag ends; a change that keeps the same image pixels does nothing.
    auto* debounce = new QTimer(session);
    debounce->setSingleShot(true);
    debounce->setInterval(300);
    SelectionModel* model = scene_->selection_model();
    QPointer<CanvasScene> scene = scene_;
    QObject::connect(debounce, &QTimer::timeout, session, [scene, session] { retranslate_selection(scene, session); });
    QObject::connect(model, &SelectionModel::rectChanged, session, [session, debounce](const QRectF& rect) {
        if (!session->is_shown() || session->image_rect(rect) == session->current_image_rect())
            return;
        session->suspend();
        // Starting a running timer restarts it: changes at 0, 100 and 250 ms lead to one timeout
        // at 550 ms.
        debounce->start();
    });
    QObject::connect(model, &SelectionModel::draggingChanged, session, [scene, session, debounce](bool dragging) {
        if (dragging || !debounce->isActive())
            return;
        debounce->stop();
        retranslate_selection(scene, session);
    });
    // Copies the weak window pointer instead of capturing this object, so a message arriving after
    // the window is gone is dropped.
    const auto show_message = [window = window_](const QString& message) {
        if (window)
            StandardDialog::showNonModal(window, tr("Translation", kContext), message, false);
    };
    QObject::connect(session, &InPlaceTranslation::failed, session, show_message);
    QObject::connect(session, &InPlaceTranslation::partly_failed, session, show_message);
    QObject::connect(session, &InPlaceTranslation::nothing_to_translate, session, [] {
        show_toast(tr("Nothing to translate: the text is already in the target language.", kContext));
    });
    return session;
}

// Names match exactly, case included. The entries hold plain function pointers, so their lambdas
// must capture nothing and work through the ActionTools reference.
const ActionTools::Finisher* ActionTools::finisher(const QString& name)
{
    static const Finisher finishers[] = {
        {"close", false, [](ActionTools& tools) { tools.close_window(); }},
        {"copy", true, [](ActionTools& tools) { tools.handle_copy(); }},
        {"pin", true, [](ActionTools& tools) { tools.handle_pin(true); }},
        {"save", true, [](ActionTools& tools) { tools.handle_save(true); }},
        {"quick_save", true, [](ActionTools& tools) { tools.handle_quick_save(); }},
        {"upload", true, [](ActionTools& tools) { tools.handle_upload(); }},
    };
    for (const Finisher& entry : finishers)
        if (name == QLatin1String(entry.name))
            return &entry;
    return nullptr;
}

bool ActionTools::runs_action(const QString& name)
{
    return finisher(name) != nullptr;
}

bool ActionTools::run_action(const QString& name)
{
    const Finisher* entry = finisher(name);
    if (!entry || (entry->needs_selection && !selection_ready()))
        return false;
    // The window may be closed by this call, so nothing of the object is used afterwards. True
    // means that the action was started, not that it succeeded: "upload" without a target shows
    // its toast and still returns true.
    entry->run(*this);
    return true;
}

} // namespace velqa
