/*
 * Computes pin sizes, positions, zooms and opacities from plain values, with no shared state. Zoom
 * results pass through two guards: a rounding to four decimals keeps repeated steps from drifting,
 * and clamp_pin_zoom snaps values next to 100 % to exactly 1.0, so that callers can compare with
 * it. Sizes come from scaled_size, and zoomed_geometry then places such a size around an anchor.
 */
#include "pin/pin_geometry.h"

#include "ui/ui_scale_manager.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

constexpr double GRID_EPSILON = 0.000001;
constexpr double SCREEN_FILL = 0.95;

double round4(double value)
{
    return std::round(value * 10000.0) / 10000.0;
}

} // namespace

int scaled_side(int side, double zoom)
{
    return static_cast<int>(std::max<std::int64_t>(1, round_half_even(side * zoom)));
}

QSize scaled_size(QSize base, double zoom)
{
    return {scaled_side(base.width(), zoom), scaled_side(base.height(), zoom)};
}

InitialPinGeometry initial_pin_geometry(QPoint position, QSize image, std::optional<QRect> screen, bool auto_shrink)
{
    const InitialPinGeometry plain{QRect(position, image), 1.0};
    if (!auto_shrink || !screen)
        return plain;
    if (screen->width() >= image.width() && screen->height() >= image.height())
        return plain;
    // The tighter side decides. A 4000 by 1000 image on a 1920 by 1080 screen gets min(1.026,
    // 0.456) = 0.456, so it is shown at 1824 by 456, centred 48 from the left and 312 from the
    // top.
    const double zoom =
        std::min(screen->height() * SCREEN_FILL / image.height(), screen->width() * SCREEN_FILL / image.width());
    const QSize size = scaled_size(image, zoom);
    const QPoint top_left(screen->left() + (screen->width() - size.width()) / 2,
                          screen->top() + (screen->height() - size.height()) / 2);
    return {QRect(top_left, size), zoom};
}

std::optional<QPointF> parse_zoom_anchor(const QString& text)
{
    if (text == QLatin1String("top_right"))
        return QPointF(1.0, 0.0);
    if (text == QLatin1String("bottom_left"))
        return QPointF(0.0, 1.0);
    if (text == QLatin1String("bottom_right"))
        return QPointF(1.0, 1.0);
    if (text == QLatin1String("center"))
        return QPointF(0.5, 0.5);
    if (text == QLatin1String("mouse"))
        return std::nullopt;
    // Any other text, an empty one included, anchors at the top left.
    return QPointF(0.0, 0.0);
}

double next_zoom_step(double zoom, double step, int direction)
{
    const double grid = (zoom - 1.0) / step;
    // The epsilon keeps a zoom already on the grid from being taken for its neighbour through
    // float error. With step 0.1, zoom 1.25 lies at 2.5 on the grid: outwards gives 1.2, inwards
    // 1.3.
    const double k = direction < 1 ? std::ceil(grid - GRID_EPSILON) - 1 : std::floor(grid + GRID_EPSILON) + 1;
    return round4(k * step + 1.0);
}

double min_pin_zoom(QSize base)
{
    const double w = std::max(base.width(), 1);
    const double h = std::max(base.height(), 1);
    // A 200 by 100 base gives max(0.3, 0.15) = 0.3, a short side of 30. A 20 by 20 base would need
    // 1.5 and is held at 1.0.
    return std::min(std::max(PIN_MIN_SIDE / h, PIN_MIN_SIDE / w), 1.0);
}

double clamp_pin_zoom(double zoom, QSize base)
{
    const double m = std::max(std::min(zoom, PIN_MAX_ZOOM), min_pin_zoom(base));
    return std::abs(m - 1.0) < GRID_EPSILON ? 1.0 : m;
}

QRect zoomed_geometry(QPointF anchor, QPointF fractions, QSize size)
{
    const auto left = static_cast<int>(round_half_even(anchor.x() - size.width() * fractions.x()));
    // The anchor is where the fractional point of the new rectangle must lie: anchor (100, 100)
    // with fractions (1, 0) and size 50 by 40 gives left 50, top 100.
    const auto top = static_cast<int>(round_half_even(anchor.y() - size.height() * fractions.y()));
    return QRect(QPoint(left, top), size);
}

double clamp_pin_opacity(double opacity)
{
    return std::clamp(opacity, PIN_MIN_OPACITY, 1.0);
}

double stepped_opacity(double opacity, int step_percent, int direction)
{
    const double step = step_percent / 100.0;
    return clamp_pin_opacity(round4(direction < 0 ? opacity - step : opacity + step));
}

BorderEdges border_edges(QPoint point, QSize window, double logical_dpi)
{
    // Six pixels at 96 dpi, nine at 144. The quarter limit leaves a small window a middle that is
    // no border: 12 pixels wide gives a margin of 3.
    const int margin = std::min(
        {static_cast<int>(round_half_even(logical_dpi * 6.0 / 96.0)), window.width() / 4, window.height() / 4});
    BorderEdges edges;
    if (point.x() < margin)
        edges.horizontal = -1;
    else if (point.x() >= window.width() - margin)
        edges.horizontal = 1;
    if (point.y() < margin)
        edges.vertical = -1;
    else if (point.y() >= window.height() - margin)
        edges.vertical = 1;
    return edges;
}

double border_drag_zoom(BorderEdges edges, QPoint press, QPoint point, QSize start, QSize base)
{
    const double bw = std::max(base.width(), 1);
    const double bh = std::max(base.height(), 1);
    const double current = start.width() / bw;
    std::optional<double> horizontal;
    std::optional<double> vertical;
    if (edges.horizontal != 0)
        horizontal = (edges.horizontal * (point.x() - press.x()) + start.width()) / bw;
    if (edges.vertical != 0)
        vertical = (edges.vertical * (point.y() - press.y()) + start.height()) / bh;
    if (horizontal && vertical)
        return std::abs(*vertical - current) > std::abs(*horizontal - current) ? *vertical : *horizontal;
    return horizontal.value_or(vertical.value_or(current));
}

} // namespace velqa
