// The application's side of quick capture, the delayed capture's countdown and the display
// change watcher: quick capture reaches the application through a small host, and the watcher
// rebuilds the HDR capture session once the displays have settled.
#include "app/main_app.h"

#include "capture/capture_service.h"
#include "core/logger.h"
#include "input/shortcut_manager.h"
#include "longshot/scroll_capture_window.h"
#include "screenshot/display_change_watcher.h"
#include "screenshot/quick_capture_controller.h"
#include "screenshot/quick_capture_host.h"
#include "screenshot/screenshot_countdown.h"
#include "screenshot/screenshot_window.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace velqa {

namespace {

constexpr int kDisplaySettleMs = 500;

class MainAppQuickCaptureHost final : public QuickCaptureHost {
  public:
    explicit MainAppQuickCaptureHost(MainApp& app) : app_(app) {}

    ToolSettingsManager* quick_capture_settings() override { return ToolSettingsManager::instance(); }
    bool capture_pending() const override { return app_.is_capturing(); }
    ScreenshotWindow* current_screenshot_window() const override { return app_.screenshot_window(); }
    ScreenshotWindow* open_quick_capture_editor(const QImage& image, const QRectF& geometry,
                                                std::shared_ptr<SystemCursor> cursor) override
    {
        app_.show_screenshot_window(image, geometry, cursor);
        return app_.screenshot_window();
    }
    bool start_long_screenshot_on(const QRect& region) override
    {
        return open_scroll_capture(region, ToolSettingsManager::instance()) != nullptr;
    }
    void show_tray_warning(const QString& title, const QString& text) override
    {
        app_.report_quick_capture_failure(title, text);
    }

  private:
    MainApp& app_;
};

} // namespace

ScreenshotWindow* MainApp::screenshot_window() const
{
    return screenshot_window_;
}

void MainApp::install_capture_companions()
{
    display_watcher_ = new DisplayChangeWatcher(
        [this] {
            log_info("显示器配置变化，后台重建截图会话", "MainApp");
            CaptureService::refresh_after_display_change(settings_->capture_engine());
            if (editor_surface_)
                prepare_editor_window();
        },
        this, kDisplaySettleMs);
    quick_capture_host_ = std::make_unique<MainAppQuickCaptureHost>(*this);
    quick_capture_ = new QuickCaptureController(this, quick_capture_host_.get());
    // The mouse gestures are global shortcuts too: they follow every pause and resume, the
    // user's and the game mode's.
    connect(shortcuts_, &ShortcutManager::global_hotkeys_paused_changed, quick_capture_,
            [capture = quick_capture_] { capture->apply_bindings(); });
}

void MainApp::apply_quick_capture()
{
    if (quick_capture_)
        quick_capture_->apply_bindings();
}

void MainApp::set_quick_capture_suspended(bool suspended)
{
    if (quick_capture_)
        quick_capture_->set_suspended(suspended);
}

void MainApp::stop_capture_companions()
{
    if (display_watcher_)
        display_watcher_->stop();
    if (quick_capture_)
        quick_capture_->shutdown();
}

void MainApp::start_countdown(int seconds, std::function<void()> then)
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    auto* badge = new ScreenshotCountdown(screen ? screen : QGuiApplication::primaryScreen(), seconds);
    countdown_ = badge;
    connect(badge, &ScreenshotCountdown::finished, this, [badge, then = std::move(then)] {
        badge->deleteLater();
        then();
    });
}

} // namespace velqa
