/*
 * Builds the rects of a window's frame.
 */
#include "platform/input_region.h"

namespace velqa::platform {

std::vector<QRect> border_rects(QSize size, int border)
{
    // Too small to have an inside: the whole window is the frame.
    if (size.width() <= 2 * border || size.height() <= 2 * border)
        return {QRect(QPoint(0, 0), size)};
    const int w = size.width();
    const int h = size.height();
    // The sides start below the top strip, so nothing overlaps: 100 by 50 with border 4 gives
    // sides 42 high.
    return {QRect(0, 0, w, border), QRect(0, h - border, w, border), QRect(0, border, border, h - 2 * border),
            QRect(w - border, border, border, h - 2 * border)};
}

} // namespace velqa::platform
