// What the screenshot window finishes itself: the action a capture request names, run on the
// first confirmed selection instead of showing the toolbar, and the hand-overs of the selection
// to GIF recording, the scrolling screenshot and translation.

#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/selection_model.h"
#include "core/logger.h"
#include "screenshot/action_tools.h"
#include "screenshot/capture_hand_over.h"
#include "screenshot/dialog_stacking.h"
#include "screenshot/hand_offs/in_place_translation.h"
#include "screenshot/screenshot_shortcut_handler.h"
#include "screenshot/screenshot_window.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/toolbar.h"
#include "toolbar/translation_panel.h"
#include "toolbar/translation_strip.h"
#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"

#include <QGraphicsTextItem>
#include <QTimer>

#include <utility>

namespace velqa {

namespace {

const char* const DISPATCH_TAG = "ScreenshotWindow";
const char* const LONG_TAG = "LongScreenshot";

// on_dragging_changed makes the same test inline on requested_action_; the two have to agree, or
// the toolbar would show after a drag in one case and stay hidden in the other.
bool plain_editing(const QString& action)
{
    return action.isEmpty() || action == QLatin1String("edit");
}

// Scene coordinates are desktop coordinates: truncation toward zero, no offset.
QRect truncated(const QRectF& r)
{
    // Each part is cut by itself, so the far edge can move by more than the near one: x 10.6 with
    // width 20.6 ends at 31.2, but becomes x 10 with width 20, ending at 30. A negative x of -10.7
    // becomes -10, not -11.
    return QRect(static_cast<int>(r.x()), static_cast<int>(r.y()), static_cast<int>(r.width()),
                 static_cast<int>(r.height()));
}

} // namespace

void ScreenshotWindow::set_requested_action(const QString& action)
{
    // A request that comes while the session is not active, or after follow_up_parent_ is set, is
    // dropped without a message.
    if (active_ && !follow_up_parent_)
        requested_action_ = action;
}

// Runs on every confirmation of the selection, not just the first. The first one uses up the
// requested action; later ones find it empty and show the toolbar as in plain editing.
void ScreenshotWindow::on_selection_confirmed()
{
    if (ended_ || !scene_)
        return;
    bool show = plain_editing(requested_action_);
    if (!show) {
        // Without a confirmed selection the request is kept and nothing is shown, so the next
        // confirmation can still run it.
        if (scene_->selection_model()->is_confirmed()) {
            // Emptied before the action runs, so a second confirmation cannot start it again, and
            // on_dragging_changed stops holding the toolbar back.
            const QString action = std::exchange(requested_action_, QString());
            // Put off to the next turn of the event loop, because the scene is still emitting its
            // signal here and an action may close the session. The call is dropped if the window
            // is deleted first, and ended_ covers a session that ended in between.
            QTimer::singleShot(0, this, [this, action] {
                if (!ended_)
                    dispatch_action(action);
            });
            // The translation painted in place keeps editing around it.
            show = action == QLatin1String("translate") &&
                   settings_->screenshot_translate_mode() != QLatin1String("compare");
        }
    }
    if (!show)
        return;
    // This comes before the queued dispatch. Translation in place depends on that, since
    // start_screenshot_translate returns at once when there is no toolbar.
    show_toolbar();
    activateWindow();
    focus_inside(this);
}

// The first three actions are carried out by the window and make their own checks; the others go
// to actions_. A name that matches none, "edit" included, does nothing.
void ScreenshotWindow::dispatch_action(const QString& action)
{
    if (action == QLatin1String("record"))
        return start_gif_recording();
    if (action == QLatin1String("long_screenshot"))
        return start_long_screenshot();
    if (action == QLatin1String("translate"))
        return start_screenshot_translate();
    if (!actions_)
        return;
    if (action == QLatin1String("copy"))
        actions_->handle_copy();
    else if (action == QLatin1String("pin") || action == QLatin1String("copy_pin"))
        actions_->handle_pin(true);
    else if (action == QLatin1String("quick_save"))
        actions_->handle_quick_save();
    else if (action == QLatin1String("ocr"))
        actions_->handle_ocr();
    else if (action == QLatin1String("scan_code"))
        actions_->handle_scan_code();
}

// True means the caller has to stop. False also promises that scene_ is set, which the callers
// rely on when they read the selection without a check of their own. The dialog does not block, so
// the caller returns while it is still open.
bool ScreenshotWindow::warn_without_selection()
{
    if (scene_ && scene_->selection_model()->is_confirmed())
        return false;
    StandardDialog::showNonModal(this, velqa::tr("Warning", DISPATCH_TAG),
                                 velqa::tr("Please select a valid capture area first.", DISPATCH_TAG), false);
    return true;
}

void ScreenshotWindow::start_gif_recording()
{
    log_info("启动GIF录制模式", DISPATCH_TAG);
    if (warn_without_selection())
        return;
    // A refused hand-over leaves the editor open with its selection.
    if (!hand_off_accepted(HandOff::GifRecording))
        return;
    // Read before close_session, while the scene is still there to ask.
    const QRect region = truncated(scene_->selection_model()->rect());
    log_debug({"GIF录制区域: x={x}, y={y}, w={w}, h={h}",
               {{"x", region.x()}, {"y", region.y()}, {"w", region.width()}, {"h", region.height()}}},
              DISPATCH_TAG);
    capture_hand_offs()->record_gif(region);
    close_session();
}

void ScreenshotWindow::start_long_screenshot()
{
    log_info("启动长截图模式", DISPATCH_TAG);
    if (warn_without_selection())
        return;
    if (!hand_off_accepted(HandOff::ScrollCapture))
        return;
    const QRectF selection = scene_->selection_model()->rect();
    log_debug({"selection_rect（场景坐标）: x={x}, y={y}, w={w}, h={h}",
               {{"x", selection.x()}, {"y", selection.y()}, {"w", selection.width()}, {"h", selection.height()}}},
              LONG_TAG);
    // The offset is only logged; the region below is taken from the selection without shifting it.
    log_debug({"virtual偏移: x={x}, y={y}", {{"x", geometry_.x()}, {"y", geometry_.y()}}}, LONG_TAG);
    const QRect region = truncated(selection);
    log_debug({"选中区域（屏幕坐标）: x={x}, y={y}, w={w}, h={h}",
               {{"x", region.x()}, {"y", region.y()}, {"w", region.width()}, {"h", region.height()}}},
              LONG_TAG);
    // Unlike the GIF hand-over, this one can fail: on false the editor stays open and the
    // selection is kept.
    if (!capture_hand_offs()->scroll_capture(region))
        return;
    log_info("滚动截图窗口已显示并激活", LONG_TAG);
    log_debug("释放截图窗口内存", LONG_TAG);
    close_session();
}

// Compare mode, or a window without settings, goes through handle_translate. Otherwise the overlay
// session is started first, the panel filled from it, the two connected once, and the strip
// brought up to date last.
void ScreenshotWindow::start_screenshot_translate()
{
    if (!actions_ || !toolbar_)
        return;
    if (!settings_ || settings_->screenshot_translate_mode() == QLatin1String("compare")) {
        actions_->handle_translate();
        return;
    }
    InPlaceTranslation* session = actions_->overlay_session();
    // A second press while a translation is under way stops it; once it is done, it puts the
    // strip away or brings it back, never restarts.
    if (session && session->is_shown() && session->is_busy()) {
        // Tested before the plain is_shown case, which a busy session also meets; in the other
        // order a second press would toggle the layer instead of stopping the work.
        actions_->cancel_overlay_translation();
        return;
    }
    if (session && session->is_shown()) {
        toolbar_->translation().toggle_translation_layer();
        return;
    }
    if (!actions_->start_overlay_translation())
        return;
    // Asked for again, since the pointer read above may have been null before the start.
    session = actions_->overlay_session();
    TranslationPanel* panel = toolbar_->translation().translation_panel();
    // On the first start the panel is filled before it is connected, so signals from these setters
    // do not reach the session as if the user had made a choice.
    panel->set_original_shown(false);
    panel->set_providers(session->available_providers(), settings_->translation_provider());
    panel->set_target_language(
        settings_->translation_options().value(QStringLiteral("target_lang"), QStringLiteral("ZH")).toString());
    // Connecting on every start would run each slot once more per translation. The flag relies on
    // later starts using the same session object.
    if (!translation_wired_) {
        translation_wired_ = true;
        TranslationStrip* strip = &toolbar_->translation();
        connect(panel, &TranslationPanel::original_shown_changed, session, &InPlaceTranslation::set_show_original);
        connect(panel, &TranslationPanel::target_language_changed, session, &InPlaceTranslation::set_target_language);
        connect(panel, &TranslationPanel::provider_changed, session, &InPlaceTranslation::set_provider);
        // The lambda ends with the session, its context object, and checks actions_ because it
        // reaches it through the window.
        connect(panel, &TranslationPanel::cancel_requested, session, [this] {
            if (actions_)
                actions_->cancel_overlay_translation();
        });
        connect(session, &InPlaceTranslation::shown_changed, strip, &TranslationStrip::set_translation_mode);
        connect(session, &InPlaceTranslation::busy_changed, strip, &TranslationStrip::set_translate_busy);
        connect(session, &InPlaceTranslation::waiting_changed, strip, [strip, session] {
            const auto [value, total] = session->progress();
            strip->set_translate_progress(value, total);
        });
    }
    TranslationStrip& strip = toolbar_->translation();
    // On the first start the session began before the connections were made, so its signals up to
    // here were missed; the strip is given the current state by hand.
    strip.set_translation_mode(true);
    strip.set_translate_busy(session->is_busy());
    const auto [value, total] = session->progress();
    strip.set_translate_progress(value, total);
}

// Returns silently when something is lacking, where the hand-overs to recording and scrolling show
// a warning.
void ScreenshotWindow::pin_from_hotkey()
{
    if (!shortcuts_ || !shortcuts_->is_active() || !scene_ || !scene_->selection_model()->is_confirmed() || !actions_)
        return;
    actions_->handle_pin(true);
}

QRect ScreenshotWindow::text_edit_global_rect() const
{
    QGraphicsTextItem* text = view_ ? view_->editing_text_item() : nullptr;
    if (!text)
        return {};
    // A scene rectangle maps to a polygon in the view, hence the bounding rectangle. From view to
    // screen only the corner needs mapping, as that step is a plain shift and keeps the size.
    const QRect in_view = view_->mapFromScene(text->sceneBoundingRect()).boundingRect();
    return QRect(view_->mapToGlobal(in_view.topLeft()), in_view.size());
}

} // namespace velqa
