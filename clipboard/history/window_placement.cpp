#include "clipboard/history/window_placement.h"

#include <algorithm>

namespace velqa::clipboard {

namespace {

// Pointer-relative placements keep this distance from the pointer and from the avoided rectangle.
constexpr int kGap = 10;

const ScreenArea* screen_at(const QList<ScreenArea>& screens, QPoint point)
{
    const auto found =
        std::find_if(screens.begin(), screens.end(), [&](const ScreenArea& s) { return s.geometry.contains(point); });
    return found == screens.end() ? nullptr : &*found;
}

std::optional<QPoint> saved_position(const PlacementRequest& request, const QList<ScreenArea>& screens)
{
    if (!request.reopen_at_saved || !request.saved)
        return std::nullopt;
    const int w = request.size.width();
    const int h = request.size.height();
    const QPoint saved = *request.saved;
    const QPoint centre((2 * saved.x() + w - 1) / 2, (2 * saved.y() + h - 1) / 2);
    const ScreenArea* screen = screen_at(screens, centre);
    if (!screen || screen->available.width() < w || screen->available.height() < h)
        return std::nullopt;
    const QRect& area = screen->available;
    return QPoint(std::clamp(saved.x(), area.left(), area.right() - (w - 1)),
                  std::clamp(saved.y(), area.top(), area.bottom() - (h - 1)));
}

std::optional<QPoint> beside_pointer(const PlacementRequest& request, const QList<ScreenArea>& screens)
{
    const ScreenArea* screen = screen_at(screens, request.pointer);
    if (!screen)
        return std::nullopt;
    const QRect& area = screen->available;
    const QPoint p = request.pointer;
    const int w = request.size.width();
    const int h = request.size.height();
    const int x = p.x() + kGap + w > area.right() ? p.x() - w - kGap : p.x() + kGap;
    const int y = p.y() + kGap + h > area.bottom() ? p.y() - h - kGap : p.y() + kGap;
    return QPoint(std::max(x, area.left()), std::max(y, area.top()));
}

QPoint out_of_the_way(const PlacementRequest& request, const QList<ScreenArea>& screens, QPoint position)
{
    const QRect& avoid = request.avoid;
    if (!avoid.isValid() || !avoid.intersects(QRect(position, request.size)))
        return position;
    const ScreenArea* screen = screen_at(screens, avoid.center());
    if (!screen)
        return position;
    const QRect& area = screen->available;
    const int h = request.size.height();
    if (avoid.bottom() + kGap + h <= area.bottom())
        return {position.x(), avoid.bottom() + kGap};
    const int above = avoid.top() - h - kGap;
    return above < area.top() ? position : QPoint(position.x(), above);
}

} // namespace

QPoint position_on_show(const PlacementRequest& request, const QList<ScreenArea>& screens)
{
    std::optional<QPoint> position = saved_position(request, screens);
    if (!position)
        position = beside_pointer(request, screens);
    return out_of_the_way(request, screens, position.value_or(request.current));
}

} // namespace velqa::clipboard
