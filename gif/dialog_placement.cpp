/*
 * Works out a dialog position from rectangles alone: it measures the room on each side of the
 * region, drops the sides where the frame does not fit and takes the roomiest of the rest.
 */
#include "gif/dialog_placement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <array>

namespace velqa {
namespace {

// value within [low, high]; low when the range is empty.
int clamped(int value, int low, int high)
{
    // The outer max lets low win, so a frame larger than the screen is aligned with its left or
    // top edge.
    return std::max(low, std::min(value, high));
}

} // namespace

std::optional<QPoint> position_outside(QSize frame, const QRect& region, const QRect& screen, int gap)
{
    const int w = frame.width();
    const int h = frame.height();
    const int middle_x = clamped(region.center().x() - w / 2, screen.left(), screen.right() + 1 - w);
    const int middle_y = clamped(region.center().y() - h / 2, screen.top(), screen.bottom() + 1 - h);
    struct Side {
        int room;   // pixels between the region (with its gap) and the screen's edge
        int needed; // the frame's extent across that side
        QPoint at;
    };
    // QRect::right() is the last column inside. With a screen right of 1919, a region right of 999
    // and a gap of 10, the room is 910 and the frame starts at x 1010.
    const std::array<Side, 4> sides{{
        {screen.right() - region.right() - gap, w, {region.right() + 1 + gap, middle_y}},
        {region.left() - screen.left() - gap, w, {region.left() - gap - w, middle_y}},
        {screen.bottom() - region.bottom() - gap, h, {middle_x, region.bottom() + 1 + gap}},
        {region.top() - screen.top() - gap, h, {middle_x, region.top() - gap - h}},
    }};
    const Side* best = nullptr;
    // On equal room the earlier side wins: right, left, below, above.
    for (const Side& side : sides)
        if (side.room >= side.needed && (best == nullptr || side.room > best->room))
            best = &side;
    if (best == nullptr)
        return std::nullopt;
    return best->at;
}

QRect screen_geometry_at(QPoint point)
{
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

} // namespace velqa
