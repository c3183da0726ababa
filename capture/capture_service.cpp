/*
 * Each capture goes through run_with_engine, which picks the HDR session or the platform's screen
 * grabber, and then gets the pointer drawn on top. The engine name decides how failure is handled:
 * "hdr" reports it as an exception, "auto" falls back to the grabber. The HDR session is one
 * process-wide instance, so the static methods that warm, lend or reset it affect every
 * CaptureService. The engine setting's reader is shared too, behind a mutex.
 */
#include "capture/capture_service.h"

#include "capture/hdr_session.h"

#include "core/logger.h"
#include "platform/integration.h"
#include "platform/screen_grabber.h"

#include <mutex>
#include <stdexcept>

namespace velqa {
namespace {

const char* const kTag = "CaptureService";

// The engine setting's reader; set once at start-up (tests swap it), read by every capture.
struct Seams {
    std::mutex mutex;
    std::function<QString()> engine_setting;
};

Seams& seams()
{
    static Seams s;
    return s;
}

QString engine_setting()
{
    // The lock is held while the reader runs and is not recursive, so the reader must not call
    // set_engine_setting or build a CaptureService without an engine name.
    std::lock_guard lock(seams().mutex);
    const QString value = seams().engine_setting ? seams().engine_setting() : QString();
    return value.isEmpty() ? QStringLiteral("auto") : value;
}

std::shared_ptr<platform::ScreenGrabber> screen_grabber()
{
    return platform::integration().screen_grabber();
}

HdrSession::Predicate predicate_for(const QString& engine)
{
    // "hdr" does not depend on the state of the displays, so it passes an empty predicate.
    if (engine == QLatin1String("hdr")) {
        return {};
    }
    return [] { return any_display_hdr_on(); };
}

} // namespace

// An empty name is resolved once, here; a later change of the setting does not reach this object.
CaptureService::CaptureService(QString engine) : engine_(engine.isEmpty() ? engine_setting() : std::move(engine)) {}

bool CaptureService::should_use_hdr(const QString& engine)
{
    const QString name = engine.isEmpty() ? engine_setting() : engine;
    if (name == QLatin1String("hdr")) {
        return true;
    }
    // Asked again for every capture, so "auto" follows a display whose HDR is switched on or off.
    // Names other than "hdr" and "auto" mean the standard engine.
    if (name == QLatin1String("auto")) {
        return any_display_hdr_on();
    }
    return false;
}

template <class Result, class Hdr, class Gdi> Result CaptureService::run_with_engine(Hdr&& hdr, Gdi&& gdi)
{
    HdrSession& session = HdrSession::instance();
    if (!should_use_hdr(engine_)) {
        // The session is released before the standard engine grabs, as this capture does not need
        // it.
        session.release();
        return gdi();
    }
    const bool open = session.acquire();
    // An explicit "hdr" never falls back: a session that does not open, or a grab that throws,
    // reaches the caller. Only "auto" goes on to the standard engine below.
    if (engine_ == QLatin1String("hdr")) {
        if (!open) {
            throw std::runtime_error("HDR capture session unavailable");
        }
        return hdr();
    }
    if (!open) {
        return gdi();
    }
    try {
        return hdr();
    } catch (const std::exception& e) {
        log_warning({"HDR 截图失败，回落 mss: {error}", {{"error", QString::fromUtf8(e.what())}}}, kTag);
        return gdi();
    }
}

DesktopCapture CaptureService::capture_desktop(const std::shared_ptr<SystemCursor>& cursor)
{
    DesktopCapture capture = run_with_engine<DesktopCapture>([this] { return capture_desktop_hdr(); },
                                                             [this] { return capture_desktop_gdi(); });
    // The image's top-left corner goes along in desktop coordinates, since the desktop need not
    // start at 0,0: a monitor to the left of the primary one gives a negative left.
    draw_cursor(capture.image, static_cast<int>(capture.geometry.left()), static_cast<int>(capture.geometry.top()),
                cursor);
    return capture;
}

DesktopCapture CaptureService::capture_desktop_gdi()
{
    // Geometry and pixels come from one read so that a display change cannot split them.
    platform::DesktopImage desktop = screen_grabber()->grab_desktop();
    return {desktop.image, QRectF(desktop.geometry)};
}

DesktopCapture CaptureService::capture_desktop_hdr()
{
    const std::vector<VqHdrMonitor> monitors = HdrSession::instance().monitors();
    // Throwing, rather than returning an empty image, lets "auto" fall back in run_with_engine.
    if (monitors.empty()) {
        throw std::runtime_error("HDR capture session unavailable");
    }
    // The first entry stands for the whole desktop: its index selects the grab and its bounds
    // become the geometry.
    const VqHdrMonitor& desktop = monitors.front();
    HdrFrame frame = hdr_grab(desktop.index, true);
    return {frame.image,
            QRectF(desktop.left, desktop.top, static_cast<double>(desktop.width), static_cast<double>(desktop.height))};
}

QImage CaptureService::capture_region(const QRect& rect, const std::shared_ptr<SystemCursor>& cursor)
{
    // The corners are inclusive, hence the + 1: left 10 and right 19 are 10 pixels. Widening to 64
    // bits before subtracting keeps far apart corners from overflowing.
    const qint64 width = qint64{rect.right()} - rect.left() + 1;
    const qint64 height = qint64{rect.bottom()} - rect.top() + 1;
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("Capture region must have positive dimensions");
    }
    QImage image = run_with_engine<QImage>(
        [&] { return hdr_grab_region(rect, true); },
        [&] { return grab_gdi(rect.left(), rect.top(), static_cast<int>(width), static_cast<int>(height)); });
    draw_cursor(image, rect.left(), rect.top(), cursor);
    return image;
}

QImage CaptureService::grab_gdi(int left, int top, int width, int height)
{
    return screen_grabber()->grab(QRect(left, top, width, height));
}

void CaptureService::draw_cursor(QImage& image, int left, int top, const std::shared_ptr<SystemCursor>& cursor)
{
    if (!cursor) {
        return;
    }
    // The pointer is an extra: if drawing it throws, the error is logged and the capture is still
    // returned.
    try {
        cursor->draw(image, left, top);
    } catch (const std::exception& e) {
        log_exception(e, "绘制鼠标指针", true);
    }
}

void CaptureService::warm_up(const QString& engine)
{
    HdrSession::instance().warm_up(predicate_for(engine));
}

void CaptureService::apply_engine(const QString& engine)
{
    HdrSession& session = HdrSession::instance();
    session.clear_failed();
    // With "mss" the session is reset and not warmed up again; other engines prepare it ahead of
    // the first capture.
    if (engine == QLatin1String("mss")) {
        session.reset();
        return;
    }
    session.warm_up(predicate_for(engine));
}

void CaptureService::refresh_after_display_change(const QString& engine)
{
    // The standard engine does not use the session, so there is nothing to refresh.
    if (engine == QLatin1String("mss")) {
        return;
    }
    HdrSession::instance().refresh(predicate_for(engine));
}

void CaptureService::shutdown_hdr()
{
    HdrSession::instance().shutdown();
}

QImage CaptureService::capture_region_hdr(const QRect& rect, bool adaptive)
{
    // Unlike capture_region, this ignores the engine setting, draws no pointer and has no
    // fallback, so callers must handle the exception.
    if (!HdrSession::instance().acquire()) {
        throw std::runtime_error("HDR capture session unavailable");
    }
    return hdr_grab_region(rect, adaptive);
}

std::shared_future<void> CaptureService::lend_hdr_session(std::function<void()> callback)
{
    HdrSession& session = HdrSession::instance();
    // The session is marked as lent before the loan is requested, so the mark is already set when
    // the caller gets the future.
    session.set_lent();
    return session.lend(std::move(callback));
}

std::shared_future<void> CaptureService::give_back_hdr_session(std::function<void()> callback)
{
    return HdrSession::instance().give_back(std::move(callback));
}

void CaptureService::set_engine_setting(std::function<QString()> read_setting)
{
    // The same lock as in engine_setting(), so the reader cannot be swapped while a capture is
    // calling it.
    std::lock_guard lock(seams().mutex);
    seams().engine_setting = std::move(read_setting);
}

void CaptureService::flush_screen(platform::ScreenGrabber::Wait wait)
{
    screen_grabber()->flush_before_grab(wait);
}

void CaptureService::flush_redrawn(platform::NativeWindow window, const QRect& area)
{
    screen_grabber()->flush_redrawn(window, area);
}

} // namespace velqa
