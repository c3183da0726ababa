/*
 * Builds the path one pointer position at a time: start() lays the first element, add_point()
 * appends to the path or moves its end, and finish() gives a lone point some length. With
 * smoothing on, a new point also rewrites the last few curves, so elements already in the path can
 * still move. Changes after start() set or lower a dirty index that take_dirty_index() hands out
 * and clears. start() must come first, because later steps read elements of the path.
 */
#include "canvas/items/stroke_path_builder.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

double length(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

bool fuzzy_same(double a, double b)
{
    if (a == 0.0 || b == 0.0)
        return std::abs(a - b) <= 1e-12;
    return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

// Turns the 6e-17 that cos gives for 90 degrees into 0, so a vertical segment keeps its x exactly.
double round_to_12_places(double v)
{
    return std::nearbyint(v * 1e12) / 1e12; // the default rounding mode sends halves to even
}

// Pulls b towards its neighbours by up to a quarter of the second difference, only for close
// points (neighbours nearer than 8 units).
QPointF smoothed(QPointF a, QPointF b, QPointF c)
{
    const double spread = std::max(length(c - b), length(b - a));
    const double f = (8.0 - spread) / 5.0;
    if (f <= 0)
        return b;
    const double w = std::min(1.0, f) * 0.25;
    return b + (a - 2 * b + c) * w;
}

} // namespace

void StrokePathBuilder::start(QPointF start_point, int step, bool smooth)
{
    path = QPainterPath(start_point);
    angle_step = step;
    smoothing = smooth;
    last_point = start_point;
    anchor = start_point;
    straight_mode = false;
    straight_started = false;
    dirty_valid = false;
    dirty_from = 0;
    restart_smoothing();
}

void StrokePathBuilder::restart_smoothing()
{
    base_index = path.elementCount() - 1;
    const QPainterPath::Element last = path.elementAt(base_index);
    const QPointF position(last.x, last.y);
    raw = {position};
    smooth1 = {position};
    smooth2 = {position};
}

void StrokePathBuilder::mark_dirty(int index)
{
    if (!dirty_valid || index < dirty_from) {
        dirty_from = index;
        dirty_valid = true;
    }
}

void StrokePathBuilder::set_element(int index, QPointF point)
{
    path.setElementPositionAt(index, point.x(), point.y());
}

bool StrokePathBuilder::add_point(QPointF point, bool shift)
{
    if (shift) {
        if (!straight_mode) {
            straight_mode = true;
            anchor = last_point;
        }
        QPointF target = point;
        if (angle_step != 0 && point != anchor) {
            const double step = angle_step * M_PI / 180.0;
            const QPointF d = point - anchor;
            // With a 45 degree step, an anchor at (0, 0) and a point at (10, 8), 38.7 degrees
            // rounds to 45 and the projection puts the target at (9, 9).
            const double angle = std::nearbyint(std::atan2(d.y(), d.x()) / step) * step;
            const double c = round_to_12_places(std::cos(angle));
            const double s = round_to_12_places(std::sin(angle));
            const double t = d.x() * c + d.y() * s;
            target = anchor + t * QPointF(c, s);
        }
        if (fuzzy_same(target.x(), last_point.x()) && fuzzy_same(target.y(), last_point.y()))
            return false;
        if (straight_started) {
            mark_dirty(path.elementCount() - 1);
            set_element(path.elementCount() - 1, target);
        } else {
            mark_dirty(path.elementCount());
            path.lineTo(target);
            straight_started = true;
        }
        last_point = target;
        return true;
    }
    // The straight end becomes the new base; its single element would otherwise upset the count of
    // three per curve.
    if (straight_mode) {
        straight_mode = false;
        straight_started = false;
        restart_smoothing();
    }
    // last_point stays put on a rejected move, so slow small moves add up until they reach the
    // limit.
    if (std::abs(point.x() - last_point.x()) + std::abs(point.y() - last_point.y()) < 1.5)
        return false;
    last_point = point;
    if (smoothing) {
        add_smoothed_point(point);
    } else {
        mark_dirty(path.elementCount());
        path.lineTo(point);
    }
    return true;
}

void StrokePathBuilder::add_smoothed_point(QPointF point)
{
    raw.append(point);
    const int n = static_cast<int>(raw.size());
    if (n >= 3)
        smooth1[n - 2] = smoothed(raw[n - 3], raw[n - 2], raw[n - 1]);
    smooth1.append(point);
    // The new point changes smooth1 at n - 2 and n - 1, which reaches smooth2 from n - 3 on; index
    // 0 is never moved.
    for (int i = std::max(n - 3, 1); i <= n - 2; ++i)
        smooth2[i] = smoothed(smooth1[i - 1], smooth1[i], smooth1[i + 1]);
    smooth2.append(point);

    // A curve reads smooth2 up to i + 2, so the change at n - 3 reaches back to curve n - 5: with
    // n = 8, curves 3 to 5 are rewritten and curve 6 is appended.
    const int first = n >= 6 ? n - 5 : 0;
    mark_dirty(base_index + 3 * first + 1);
    for (int i = first; i <= n - 2; ++i) {
        const QPointF p0 = smooth2[std::max(i - 1, 0)];
        const QPointF p1 = smooth2[i];
        const QPointF p2 = smooth2[i + 1];
        const QPointF p3 = smooth2[std::min(i + 2, n - 1)];
        const auto [c1, c2] = catmull_rom_controls(p0, p1, p2, p3);
        if (i == n - 2) {
            path.cubicTo(c1, c2, p2);
            continue;
        }
        const int at = base_index + 3 * i + 1;
        set_element(at, c1);
        set_element(at + 1, c2);
        set_element(at + 2, p2);
    }
}

bool StrokePathBuilder::finish()
{
    if (path.elementCount() > 1)
        return false;
    mark_dirty(1);
    const QPainterPath::Element first = path.elementAt(0);
    path.lineTo(first.x + 0.01, first.y);
    return true;
}

int StrokePathBuilder::take_dirty_index()
{
    // With nothing changed, the result is the element count, one past the last index.
    const int index = dirty_valid ? dirty_from : path.elementCount();
    dirty_valid = false;
    return index;
}

std::pair<QPointF, QPointF> catmull_rom_controls(QPointF p0, QPointF p1, QPointF p2, QPointF p3)
{
    // The square roots make the spacing centripetal; the floor avoids a division by zero where the
    // caller repeats an end point. Points at 0, 9, 18 and 27 on a line give controls at 12 and 15.
    const double d0 = std::sqrt(std::max(length(p1 - p0), 1e-6));
    const double d1 = std::sqrt(std::max(length(p2 - p1), 1e-6));
    const double d2 = std::sqrt(std::max(length(p3 - p2), 1e-6));
    const QPointF m1 = (p1 - p0) / d0 - (p2 - p0) / (d0 + d1) + (p2 - p1) / d1;
    const QPointF m2 = (p2 - p1) / d1 - (p3 - p1) / (d1 + d2) + (p3 - p2) / d2;
    return {p1 + m1 * d1 / 3.0, p2 - m2 * d1 / 3.0};
}

} // namespace velqa
