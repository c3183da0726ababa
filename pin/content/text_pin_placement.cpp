/*
 * Plain geometry for a new text pin: a font size from recognised row heights, a window position,
 * and the part of a page to show first. Nothing is kept between calls, so results depend on the
 * arguments alone. QRect's right() and bottom() name the last pixel inside, hence the + 1 and - 1
 * in the sums.
 */
#include "pin/content/text_pin_placement.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velqa {

int text_pin_font_size(const QList<OcrTextLine>& rows, double view_scale)
{
    if (rows.isEmpty())
        return 12;
    std::vector<double> heights;
    heights.reserve(size_t(rows.size()));
    for (const OcrTextLine& row : rows)
        heights.push_back(row.bottom - row.top);
    // nth_element settles just this one place, without a full sort. Heights 40, 20, 30, 22 at
    // scale 1 pick 30, giving 27.
    const auto middle = heights.begin() + std::ptrdiff_t(heights.size() / 2);
    std::nth_element(heights.begin(), middle, heights.end());
    const double scale = view_scale > 0 ? view_scale : 1.0;
    return std::clamp(int(std::lround(*middle * 0.9 * scale)), 12, 72);
}

QPoint text_pin_position(const QRect& source_frame, const QRect& available, QSize page)
{
    int x = source_frame.right() + 13;
    int y = source_frame.top();
    if (!available.isValid())
        return {x, y};
    if (x + page.width() - 1 > available.right())
        x = source_frame.left() - 12 - page.width();
    // The outer max wins when the page is wider than the area: its left edge stays inside and the
    // overflow goes right.
    x = std::max(available.left(), std::min(x, available.right() + 1 - page.width()));
    y = std::max(available.top(), std::min(y, available.bottom() + 1 - page.height()));
    return {x, y};
}

QSize text_pin_view_size(QSize page, std::optional<QRect> screen, bool auto_shrink)
{
    constexpr double SCREEN_FILL = 0.95;
    constexpr int ROWS_WITHOUT_SCREEN = 1024;
    const int width = std::max(1, page.width());
    const int height = std::max(1, page.height());
    if (!screen || screen->isEmpty())
        return {page.width(), std::min(page.height(), ROWS_WITHOUT_SCREEN)};
    if (width <= screen->width() && height <= screen->height())
        return page;
    const double width_zoom = auto_shrink ? std::min(1.0, screen->width() * SCREEN_FILL / width) : 1.0;
    if (auto_shrink && std::min(screen->height() * SCREEN_FILL / height, width_zoom) >= TEXT_PIN_READABLE_ZOOM)
        return page;
    // A 1000 x 10000 page on a 1680 x 1050 screen has width zoom 1 and shows floor(997.5) = 997
    // rows.
    const int rows = std::max(1, int(std::floor(screen->height() * SCREEN_FILL / width_zoom)));
    return {page.width(), std::min(page.height(), rows)};
}

QPoint text_pin_view_position(QPoint position, QSize window, const QRect& screen)
{
    const int x = std::max(screen.left(), std::min(position.x(), screen.right() + 1 - window.width()));
    const int y = std::max(screen.top(), std::min(position.y(), screen.bottom() + 1 - window.height()));
    return {x, y};
}

} // namespace velqa
