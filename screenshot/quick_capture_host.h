#pragma once
// What quick capture asks of the application that owns it: its settings, whether another
// capture is under way, the editor it opens on a capture, the scrolling screenshot and the tray
// message. GUI thread.

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QString>

#include <memory>

class QWidget;

namespace velqa {

class ScreenshotWindow;
class SystemCursor;
class ToolSettingsManager;

class QuickCaptureHost {
  public:
    virtual ~QuickCaptureHost() = default;
    virtual ToolSettingsManager* quick_capture_settings() = 0;
    // In the middle of a capture of its own (grabbing or about to open the editor).
    virtual bool capture_pending() const = 0;
    // The open editor, or null.
    virtual ScreenshotWindow* current_screenshot_window() const = 0;
    // Opens the editor over geometry on the image; null when it could not.
    virtual ScreenshotWindow* open_quick_capture_editor(const QImage& image, const QRectF& geometry,
                                                        std::shared_ptr<SystemCursor> cursor) = 0;
    // Starts the scrolling screenshot on the region; false when it did not start.
    virtual bool start_long_screenshot_on(const QRect& region) = 0;
    virtual void show_tray_warning(const QString& title, const QString& text) = 0;
    // A quick save wrote nothing (path empty: no name could be had); why is the system's reason.
    virtual void report_failed_save(const QString& path, const QString& why) = 0;
};

} // namespace velqa
