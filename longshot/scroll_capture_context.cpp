/*
 * Holds the state a session's parts share, with both rectangles equal at first, and answers
 * questions derived from it.
 */
#include "longshot/scroll_capture_context.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace velqa {

ScrollContext::ScrollContext(QWidget& window, ToolSettingsManager* settings, ScrollFrame& frame, const QRect& rect)
    : window(window), settings(settings), frame(frame), capture_rect(rect), base_rect(rect)
{
}

bool ScrollContext::horizontal() const
{
    return direction == QLatin1String("horizontal");
}

bool ScrollContext::busy() const
{
    return modes.dragging_edge || modes.extension_pending || modes.saving;
}

QRect ScrollContext::screen_geometry() const
{
    // Without a screen for the window or a primary one, a fixed rectangle at the origin stands in,
    // so callers always get a usable size.
    const QScreen* s = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1920, 1080);
}

} // namespace velqa
