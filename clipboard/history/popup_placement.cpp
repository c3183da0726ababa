#include "clipboard/history/popup_placement.h"

#include "ui/ui_scale_manager.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace velqa::clipboard {

namespace {

int side_beside(const QRect& area, int width, const QRect& rect, bool prefer_left, int gap)
{
    const int right_x = rect.right() + gap;
    const int left_x = rect.left() - width - gap;
    const int room_right = area.right() - rect.right();
    const int room_left = rect.left() - area.left();
    const int needed = width + gap;
    if (prefer_left) {
        if (room_left >= needed)
            return left_x;
        if (room_right >= needed)
            return right_x;
    } else {
        if (room_right >= needed)
            return right_x;
        if (room_left >= needed)
            return left_x;
    }
    return room_left > room_right ? left_x : right_x;
}

} // namespace

QPoint popup_position_in(const QRect& area, QSize size, QPoint anchor, const std::optional<QRect>& rect,
                         const QString& placement, int gap)
{
    if (gap < 0)
        gap = ui_px(10);
    const int w = size.width();
    const int h = size.height();
    int x = 0;
    if (rect) {
        x = side_beside(area, w, *rect, placement == QLatin1String("left"), gap);
    } else {
        const int offset = ui_px(20);
        x = anchor.x() + offset;
        if (x + w > area.right())
            x = anchor.x() - w - offset;
    }
    int y = anchor.y();
    if (x + w > area.right())
        x = area.right() - w - gap;
    if (y + h > area.bottom())
        y = area.bottom() - h - gap;
    return {std::max(x, area.left()), std::max(y, area.top())};
}

QPoint popup_position(QSize size, QPoint anchor, const std::optional<QRect>& rect, const QString& placement, int gap)
{
    QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(anchor, size);
    return popup_position_in(area, size, anchor, rect, placement, gap);
}

} // namespace velqa::clipboard
