#pragma once
// The arithmetic of a pin's size and place: the first geometry on its screen, the zoom grid of
// the wheel, the zoom limits, anchored zooming, opacity steps and the border under the pointer.
// Plain functions, so that every rule is tested without a window.

#include <QPointF>
#include <QRect>
#include <QSize>

#include <optional>

namespace velqa {

inline constexpr double PIN_MIN_OPACITY = 0.15;
inline constexpr double PIN_MAX_ZOOM = 4.0;
inline constexpr int PIN_MIN_SIDE = 30;

struct InitialPinGeometry {
    QRect rect;
    double zoom = 1.0;
};

// screen: the full geometry of the screen holding the requested position (none: no screen).
InitialPinGeometry initial_pin_geometry(QPoint position, QSize image, std::optional<QRect> screen, bool auto_shrink);

// Anchor fractions of a zoom anchor text; none for "mouse" (the pointer decides).
std::optional<QPointF> parse_zoom_anchor(const QString& text);

// The next point of the step grid around 100 % in the wheel's direction (direction < 1: out).
double next_zoom_step(double zoom, double step, int direction);

// The smallest zoom that keeps the smaller shown side at 30 pixels, never above 100 %.
double min_pin_zoom(QSize base);
double clamp_pin_zoom(double zoom, QSize base);

// Side length of a base side at a zoom: rounded half to even, at least one pixel.
int scaled_side(int side, double zoom);
QSize scaled_size(QSize base, double zoom);

// The new geometry after zooming to `zoom` with the anchor point kept in place.
QRect zoomed_geometry(QPointF anchor, QPointF fractions, QSize size);

// One opacity step (step in percent, direction < 0 lowers), kept in [0.15, 1].
double stepped_opacity(double opacity, int step_percent, int direction);
double clamp_pin_opacity(double opacity);

// The border edges under a point: -1 left or top, +1 right or bottom, 0 none.
struct BorderEdges {
    int horizontal = 0;
    int vertical = 0;
    bool hit() const { return horizontal != 0 || vertical != 0; }
};
BorderEdges border_edges(QPoint point, QSize window, double logical_dpi);

// The zoom a border drag asks for (the axis that moved farther from the current scale wins).
double border_drag_zoom(BorderEdges edges, QPoint press, QPoint point, QSize start, QSize base);

} // namespace velqa
