/*
 * Answers point queries for picking a capture region. Window lookups read the list stored by the
 * last refresh(), so they can lag behind the desktop until it is called again, while monitor
 * lookups ask Qt for the screens each time.
 */
#include "canvas/top_level_window_list.h"

#include <QGuiApplication>
#include <QScreen>

#include <limits>

namespace velqa {

namespace {

IntRect to_int_rect(const QRect& r)
{
    // QRect::right() is left + width - 1, so the edges are computed: a 1920 wide screen at 0 gets
    // right 1920, not 1919.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

} // namespace

void TopLevelWindowList::refresh()
{
    entries_ = enumerator_ ? enumerator_() : std::vector<WindowEntry>{};
}

std::optional<WindowEntry> TopLevelWindowList::window_at(int x, int y) const
{
    // The first hit wins, so the enumerator's order decides between overlapping windows.
    for (const WindowEntry& entry : entries_) {
        if (entry.rect.contains_inclusive(x, y))
            return entry;
    }
    return std::nullopt;
}

IntRect TopLevelWindowList::monitor_rect_at(int x, int y) const
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return {0, 0, 1920, 1080};
    QScreen* nearest = nullptr;
    qint64 best = std::numeric_limits<qint64>::max();
    for (QScreen* screen : screens) {
        const QRect g = screen->geometry();
        if (g.contains(x, y))
            return to_int_rect(g);
        // Each distance is 0 while the point lies within the screen's span on that axis. For a
        // screen covering 0 to 1919, x = 2000 gives 81.
        const qint64 dx = x < g.left() ? g.left() - x : (x > g.right() ? x - g.right() : 0);
        const qint64 dy = y < g.top() ? g.top() - y : (y > g.bottom() ? y - g.bottom() : 0);
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = screen;
        }
    }
    return nearest ? to_int_rect(nearest->geometry()) : to_int_rect(screens.first()->virtualGeometry());
}

} // namespace velqa
