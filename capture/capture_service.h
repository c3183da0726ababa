#pragma once
// Turns the screen into an image: the whole virtual desktop or one rectangle, in physical pixels,
// through the standard engine or the HDR session, with the pointer drawn in when a snapshot is
// given. A small value object made for one capture; any thread may capture.

#include "capture/system_cursor.h"
#include "platform/screen_grabber.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QString>

#include <functional>
#include <future>
#include <memory>

namespace velqa {

struct DesktopCapture {
    QImage image;
    QRectF geometry; // the virtual desktop; its size is the image's
};

class CaptureService {
  public:
    // Empty: the capture-engine setting ("auto", "mss" or "hdr").
    explicit CaptureService(QString engine = {});

    DesktopCapture capture_desktop(const std::shared_ptr<SystemCursor>& cursor = {});
    // rect: inclusive corners, as QRect keeps them.
    QImage capture_region(const QRect& rect, const std::shared_ptr<SystemCursor>& cursor = {});
    const QString& engine() const { return engine_; }

    static bool should_use_hdr(const QString& engine);

    // HDR session control for the application and the recorders.
    static void warm_up(const QString& engine);
    static void apply_engine(const QString& engine);
    static void refresh_after_display_change(const QString& engine);
    static void shutdown_hdr();
    static QImage capture_region_hdr(const QRect& rect, bool adaptive);
    static std::shared_future<void> lend_hdr_session(std::function<void()> callback);
    static std::shared_future<void> give_back_hdr_session(std::function<void()> callback);

    // Where the capture-engine setting comes from (default "auto"). The screen the standard
    // engine reads is the platform integration's.
    static void set_engine_setting(std::function<QString()> read_setting);
    // What the HDR grabs do before they grab: pending window changes reach the screen.
    static void flush_screen(platform::ScreenGrabber::Wait wait = platform::ScreenGrabber::Wait::next_frame);
    // A window of the program that stays shown was just drawn again over area: the next grab of
    // area shows that drawing.
    static void flush_redrawn(platform::NativeWindow window, const QRect& area);

  private:
    template <class Result, class Hdr, class Gdi> Result run_with_engine(Hdr&& hdr, Gdi&& gdi);
    DesktopCapture capture_desktop_gdi();
    DesktopCapture capture_desktop_hdr();
    QImage grab_gdi(int left, int top, int width, int height);
    void draw_cursor(QImage& image, int left, int top, const std::shared_ptr<SystemCursor>& cursor);

    QString engine_;
};

} // namespace velqa
