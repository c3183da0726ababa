/*
 * Connects quick capture and the display watcher to the capture triggers and the global hotkeys.
 * Requests run both ways: the controller reaches the triggers through the host adapter below,
 * while the triggers' signals suspend the gestures or ask for a fixed area. A hotkey pause, a
 * resume or a fresh application of the hotkeys binds the gestures anew. Both helpers are stopped
 * by end steps, each registered twice, so stopping has to bear repetition.
 */
#include "app/capture_companions.h"

#include "app/app_context.h"
#include "app/capture_triggers.h"
#include "app/hotkey_wiring.h"
#include "capture/capture_service.h"
#include "core/logger.h"
#include "input/shortcut_manager.h"
#include "longshot/scroll_capture_window.h"
#include "screenshot/display_change_watcher.h"
#include "screenshot/quick_capture_controller.h"
#include "screenshot/quick_capture_host.h"
#include "screenshot/screenshot_window.h"
#include "settings/tool_settings_manager.h"

namespace velqa {

namespace {

constexpr int kDisplaySettleMs = 500;

class AppQuickCaptureHost final : public QuickCaptureHost {
  public:
    explicit AppQuickCaptureHost(CaptureTriggers& capture) : capture_(capture) {}

    ToolSettingsManager* quick_capture_settings() override { return ToolSettingsManager::instance(); }
    // True for a capture still waiting for its countdown or grab as well as for an editor session
    // that is running.
    bool capture_pending() const override { return capture_.is_capturing(); }
    ScreenshotWindow* current_screenshot_window() const override { return capture_.screenshot_window(); }
    ScreenshotWindow* open_quick_capture_editor(const QImage& image, const QRectF& geometry,
                                                std::shared_ptr<SystemCursor> cursor) override
    {
        // The call returns nothing, so the window is read back from the triggers. When a modal
        // window is in the way no editor is made, so the caller must be ready for null.
        capture_.show_screenshot_window(image, geometry, cursor);
        return capture_.screenshot_window();
    }
    bool start_long_screenshot_on(const QRect& region) override
    {
        // A null window means no scrolling capture was opened, which the controller learns as
        // false.
        return open_scroll_capture(region, ToolSettingsManager::instance()) != nullptr;
    }
    void report_failed_save(const QString& path, const QString& why) override
    {
        capture_.report_failed_save(path, why);
    }
    void show_tray_warning(const QString& title, const QString& text) override
    {
        // The title and text reach the user only in a resident acting for itself; a one-shot or a
        // waiting start gets a fixed reason and a failing exit code instead.
        capture_.report_quick_capture_failure(title, text);
    }

  private:
    CaptureTriggers& capture_;
};

} // namespace

CaptureCompanions::CaptureCompanions(AppContext& app, CaptureTriggers& capture, HotkeyWiring& hotkeys) : app_(app)
{
    display_watcher_ = new DisplayChangeWatcher(
        [&app, &capture] {
            log_info("显示器配置变化，后台重建截图会话", "MainApp");
            CaptureService::refresh_after_display_change(app.settings->capture_engine());
            // Does nothing unless an editor window was prepared before, and leaves a running
            // session alone.
            capture.prepare_editor_window_again();
        },
        &app_.owner, kDisplaySettleMs);
    // Made before the controller, which takes a raw pointer to it. This object owns the host,
    // while the context's owner is the controller's parent.
    quick_capture_host_ = std::make_unique<AppQuickCaptureHost>(capture);
    quick_capture_ = new QuickCaptureController(&app_.owner, quick_capture_host_.get());
    // The mouse gestures are global shortcuts too: they follow every pause and resume, the
    // user's and the game mode's.
    connect(app_.shortcuts, &ShortcutManager::global_hotkeys_paused_changed, quick_capture_,
            [capture = quick_capture_] { capture->apply_bindings(); });
    // The flag passes straight through as "suspended". It turns true when a capture is accepted,
    // so a capture delayed by 3 seconds holds the gestures back through its countdown too.
    connect(&capture, &CaptureTriggers::capturing_changed, this, &CaptureCompanions::set_quick_capture_suspended);
    // The triggers take their pending capture out before emitting this, so it no longer counts in
    // capture_pending() when the area is grabbed. The gestures stay suspended until
    // capturing_changed(false) follows.
    connect(&capture, &CaptureTriggers::area_requested, this, &CaptureCompanions::capture_area);
    connect(&hotkeys, &HotkeyWiring::hotkeys_applied, this, &CaptureCompanions::apply_quick_capture);
    // Stopped when the end closes what is open and again at the quit, which a request of the
    // session can reach without the orderly end.
    app.ends.add(EndStepId::stop_quick_capture, [this] { stop_quick_capture(); });
    app.ends.add(EndStepId::stop_display_watch, [this] { stop_display_watch(); });
    app.ends.add(EndStepId::stop_quick_capture_at_quit, [this] { stop_quick_capture(); });
    app.ends.add(EndStepId::stop_display_watch_at_quit, [this] { stop_display_watch(); });
}

// Defined here because the header only declares QuickCaptureHost, and the unique_ptr needs the
// complete type to delete it.
CaptureCompanions::~CaptureCompanions() = default;

void CaptureCompanions::apply_quick_capture()
{
    if (quick_capture_)
        quick_capture_->apply_bindings();
}

void CaptureCompanions::set_quick_capture_suspended(bool suspended)
{
    if (quick_capture_)
        quick_capture_->set_suspended(suspended);
}

void CaptureCompanions::capture_area(const QRect& rect, const QString& action)
{
    // A refusal goes to the start waiting for the job, or else to this one-shot's error output and
    // exit code; a resident acting for itself says nothing here.
    if (!quick_capture_ || !quick_capture_->capture_area(rect, action))
        app_.fail_one_shot(QStringLiteral("another capture or a modal window is in the way; nothing was captured"),
                           ONE_SHOT_REFUSED_EXIT_CODE);
}

void CaptureCompanions::stop_quick_capture()
{
    // The pointer is kept after the shutdown, so the second end step calls shutdown() on the same
    // controller again.
    if (quick_capture_)
        quick_capture_->shutdown();
}

void CaptureCompanions::stop_display_watch()
{
    if (display_watcher_)
        display_watcher_->stop();
}

} // namespace velqa
