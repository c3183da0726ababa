/*
 * Animates a slanted band of the theme colour across the rectangle a subclass returns from
 * sweep_rect(). start() arms a single-shot delay; when it expires, on_show_delay_elapsed()
 * restarts the clock, shows the widget and starts the frame timer, which requests repaints until
 * stop(). The static band functions work from a rectangle and a time alone, so on_frame() and
 * paintEvent() share one geometry. The graphics-view variant calls start() and stop() itself as
 * set_geometry() gives it an area.
 */
#include "translation_ui/translation_sweep.h"

#include "core/window_helpers.h"
#include "ui/kit/fluent_icon.h"

#include <QEvent>
#include <QGraphicsView>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velqa {

namespace {

// The band leans: along the height it shifts left by this many pixels per pixel.
constexpr double LEAN = 0.3;

// Time wraps at CYCLE_MS: 1500 ms lies in the pause, while 1700 ms counts as 0 and begins the next
// crossing.
bool in_pause(qint64 elapsed_ms)
{
    return elapsed_ms % TranslationSweep::CYCLE_MS >= TranslationSweep::CROSSING_MS;
}

QColor with_alpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

} // namespace

TranslationSweep::TranslationSweep(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    show_delay_timer.setSingleShot(true);
    frame_timer.setInterval(FRAME_MS);
    connect(&show_delay_timer, &QTimer::timeout, this, &TranslationSweep::on_show_delay_elapsed);
    connect(&frame_timer, &QTimer::timeout, this, &TranslationSweep::on_frame);
    hide();
}

void TranslationSweep::start()
{
    if (running)
        return;
    running = true;
    show_delay_timer.start(SHOW_DELAY_MS);
}

void TranslationSweep::stop()
{
    running = false;
    visible_sweep = false;
    show_delay_timer.stop();
    frame_timer.stop();
    hide();
}

// Width 1000 gives 350; width 200 is raised to 120 and width 2000 is held at 520.
double TranslationSweep::band_width(int width)
{
    return std::clamp(width * 0.35, 120.0, 520.0);
}

// The centre's x on the top row. The cosine eases the motion at both ends, and the travel includes
// the lean, so the band starts and ends just outside the area. For a 1000 by 200 area at x 0, the
// 350-pixel band's centre runs from -175 to 1235 and passes 530 at 650 ms.
double TranslationSweep::band_centre(const QRect& r, qint64 elapsed_ms)
{
    const double b = band_width(r.width());
    const double p = std::clamp(double(elapsed_ms % CYCLE_MS) / CROSSING_MS, 0.0, 1.0);
    const double eased = 0.5 - std::cos(std::numbers::pi * p) / 2;
    return eased * (r.height() * LEAN + r.width() + b) + (r.left() - b * 0.5);
}

QRect TranslationSweep::band_rect(const QRect& r, qint64 elapsed_ms)
{
    if (r.isEmpty() || in_pause(elapsed_ms))
        return {};
    const double x = band_centre(r, elapsed_ms);
    // Half the band plus 2 pixels of margin. With the lean taken off the left edge for the bottom
    // row, the example in band_centre covers x 293 to 707 at 650 ms.
    const double half = band_width(r.width()) * 0.5 + 2;
    const int left = int(std::floor(x - r.height() * LEAN - half));
    const int right = int(std::ceil(x + half));
    return QRect(QPoint(left, r.top()), QPoint(right, r.bottom())).intersected(r);
}

void TranslationSweep::paint_band(QPainter& painter, const QRect& r, bool dark, qint64 elapsed_ms)
{
    const QRect band = band_rect(r, elapsed_ms);
    if (band.isEmpty())
        return;
    const double b = band_width(r.width());
    // Across the leaning band, spanning exactly b pixels on every row.
    const QPointF p0(band_centre(r, elapsed_ms) - b / 2, r.top());
    // 1.09 is 1 + LEAN * LEAN and has to change with LEAN. The gradient runs at right angles to
    // the slanted edges; beyond its ends the outer stops go on with alpha 0, so the corners of the
    // band's rectangle stay unpainted.
    QLinearGradient gradient(p0, p0 + QPointF(b / 1.09, LEAN * b / 1.09));
    const QColor c = theme_color();
    if (dark) {
        gradient.setColorAt(0, with_alpha(c, 0));
        gradient.setColorAt(0.3, with_alpha(c, 40));
        gradient.setColorAt(0.5, QColor(255, 255, 255, 80));
        gradient.setColorAt(0.7, with_alpha(c, 40));
        gradient.setColorAt(1, with_alpha(c, 0));
    } else {
        gradient.setColorAt(0, with_alpha(c, 0));
        gradient.setColorAt(0.5, with_alpha(c, 90));
        gradient.setColorAt(1, with_alpha(c, 0));
    }
    painter.save();
    // Replaces the clip the painter came with; restore() brings that one back.
    painter.setClipRect(r, Qt::ReplaceClip);
    painter.fillRect(band, gradient);
    painter.restore();
}

QRegion TranslationSweep::frame_region(const QRect& r, qint64 last_ms, qint64 now_ms)
{
    QRegion dirty(band_rect(r, last_ms));
    dirty += band_rect(r, now_ms);
    return dirty;
}

void TranslationSweep::paintEvent(QPaintEvent*)
{
    if (!visible_sweep)
        return;
    QPainter painter(this);
    paint_band(painter, sweep_rect(), dark_background(), clock.elapsed());
}

void TranslationSweep::on_show_delay_elapsed()
{
    if (!running)
        return;
    visible_sweep = true;
    // The clock starts after the delay, so the first crossing begins at the left edge instead of
    // 200 ms in.
    clock.restart();
    last_elapsed = 0;
    show();
    raise();
    frame_timer.start();
    update();
}

void TranslationSweep::on_frame()
{
    const qint64 now = clock.elapsed();
    // In the pause both rectangles are null and no repaint is requested.
    const QRegion dirty = frame_region(sweep_rect(), last_elapsed, now);
    if (!dirty.isEmpty())
        update(dirty);
    last_elapsed = now;
}

TranslationSweepWindow::TranslationSweepWindow(const QRect& screen_geometry, bool dark_image)
    : TranslationSweep(nullptr), dark(dark_image)
{
    // Unmanaged: a window manager's frame around it would take the clicks its own empty input
    // region lets through.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                   Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setGeometry(screen_geometry);
    // winId() creates the native window, so the flags and attributes have to be set before this
    // call.
    set_window_excluded_from_capture(winId(), true);
}

OverlayTranslationIndicator::OverlayTranslationIndicator(QGraphicsView* graphics_view)
    : TranslationSweep(graphics_view->viewport()), view(graphics_view)
{
    setGeometry(graphics_view->viewport()->rect());
    graphics_view->viewport()->installEventFilter(this);
}

QRect OverlayTranslationIndicator::sweep_rect() const
{
    if (!view)
        return {};
    // The indicator sits at the viewport's origin, so viewport coordinates are also its own. The
    // mapped rectangle is rounded outwards to whole pixels.
    return view->viewportTransform().mapRect(area.rect).toAlignedRect();
}

bool OverlayTranslationIndicator::eventFilter(QObject* watched, QEvent* event)
{
    if (view && watched == view->viewport() && event->type() == QEvent::Resize)
        setGeometry(view->viewport()->rect());
    return false;
}

void OverlayTranslationIndicator::set_geometry(const OverlaySweepGeometry& g)
{
    if (g == area)
        return;
    // The old place has to be invalidated before area changes, because sweep_rect() is computed
    // from area.
    if (visible_sweep)
        update(sweep_rect());
    area = g;
    if (g.rect.width() <= 0 || g.rect.height() <= 0) {
        stop();
        return;
    }
    // Does nothing if already running, so a moved area keeps its place in the cycle.
    start();
    if (visible_sweep)
        update(sweep_rect());
}

} // namespace velqa
