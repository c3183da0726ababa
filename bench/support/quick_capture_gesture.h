#pragma once
// What the benchmarks of quick capture share: a host that has no editor, scrolling capture or
// tray, and a gesture held just before its release, as a hand makes it.

#include "canvas/selection_model.h"
#include "screenshot/quick_capture_controller.h"
#include "screenshot/quick_capture_host.h"
#include "screenshot/quick_capture_overlay.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include <QCursor>
#include <QWindow>

#include <cstdint>

namespace velqa::bench {

constexpr std::uint32_t kControlL = 0xffe3;

class BenchHost : public QuickCaptureHost {
  public:
    ToolSettingsManager* quick_capture_settings() override { return ToolSettingsManager::instance(); }
    bool capture_pending() const override { return false; }
    ScreenshotWindow* current_screenshot_window() const override { return nullptr; }
    ScreenshotWindow* open_quick_capture_editor(const QImage&, const QRectF&, std::shared_ptr<SystemCursor>) override
    {
        return nullptr;
    }
    bool start_long_screenshot_on(const QRect&) override { return false; }
    void show_tray_warning(const QString&, const QString&) override {}
    void report_failed_save(const QString&, const QString&) override {}
};

// Ctrl held, the button down at the region's top-left and the pointer past its bottom-right,
// until the overlay shows the whole region: what is left is the release.
inline void hold_gesture(test::X11Driver& input, const QuickCaptureController& controller, const QRect& region)
{
    input.move_to(region.left(), region.top());
    input.key(kControlL, true);
    input.button(1, true);
    input.sync();
    test::wait_until([&] { return controller.is_dragging(); }, 5000);
    input.move_to(region.left() + region.width(), region.top() + region.height());
    input.sync();
    test::wait_until([&] { return QCursor::pos() == region.bottomRight() + QPoint(1, 1); }, 5000);
    test::wait_until(
        [&] {
            const QuickCaptureOverlay* overlay = controller.overlay();
            return overlay && overlay->windowHandle() && overlay->windowHandle()->isExposed() &&
                   overlay->model()->rect().toRect() == region;
        },
        5000);
}

inline void release_gesture(test::X11Driver& input)
{
    input.button(1, false);
    input.key(kControlL, false);
    input.sync();
}

} // namespace velqa::bench
