/*
 * Turns the points of a text region into an ordered four-corner box. ppocr_convex_hull reduces the
 * points to their outline, ppocr_min_area_rect fits the smallest rectangle around that outline,
 * and ppocr_expand_box moves its sides outward. ppocr_order_corners fixes the corner order that
 * the expansion relies on. The functions share no state, and degenerate input falls back to a
 * bounding box or comes back unchanged.
 */
#include "box_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace velqa::ocr {

namespace {

// Positive when the path o, a, b turns from +x towards +y, which is clockwise on screen as y
// points down; 0 when the three are collinear.
float cross(Point o, Point a, Point b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

float length(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

float distance(Point a, Point b)
{
    return length(a.x - b.x, a.y - b.y);
}

// Needs at least one point; with none, the start values would come back as corners.
PointList bounding_box(const PointList& points)
{
    float min_x = std::numeric_limits<float>::max(), min_y = min_x;
    float max_x = -min_x, max_y = -min_x;
    for (const Point& p : points) {
        min_x = std::min(min_x, p.x), min_y = std::min(min_y, p.y);
        max_x = std::max(max_x, p.x), max_y = std::max(max_y, p.y);
    }
    return {{min_x, min_y}, {max_x, min_y}, {max_x, max_y}, {min_x, max_y}};
}

} // namespace

bool total_order_less(float a, float b)
{
    // IEEE totalOrder through the bits: negative values have their magnitude bits reversed.
    int32_t ia, ib;
    std::memcpy(&ia, &a, sizeof a);
    std::memcpy(&ib, &b, sizeof b);
    // Flipping the magnitude bits makes a larger negative value the smaller integer, so -2 sorts
    // before -1 and -0 before +0. NaN gets a fixed place as well, which a plain < cannot give a
    // sort.
    ia = ia < 0 ? ia ^ INT32_MAX : ia;
    ib = ib < 0 ? ib ^ INT32_MAX : ib;
    return ia < ib;
}

// Monotone chain: one pass left to right builds one side, one pass back builds the other.
// Collinear points are dropped, so points on one line leave just their two ends.
PointList ppocr_convex_hull(PointList points)
{
    if (points.size() <= 2)
        return points;
    std::sort(points.begin(), points.end(), [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() <= 2)
        return points;
    PointList hull;
    hull.reserve(points.size() * 2);
    for (const Point& p : points) {
        while (hull.size() >= 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0)
            hull.pop_back();
        hull.push_back(p);
    }
    const std::size_t lower = hull.size();
    // The last point is pushed a second time here, but its cross product with the next point is 0,
    // so that point pops it again.
    for (auto it = points.rbegin(); it != points.rend(); ++it) {
        while (hull.size() > lower && cross(hull[hull.size() - 2], hull.back(), *it) <= 0)
            hull.pop_back();
        hull.push_back(*it);
    }
    // The way back ends on the starting point, which is already hull[0].
    hull.pop_back();
    return hull;
}

// A smallest enclosing rectangle has a side along a hull edge, so trying each edge is enough.
// Fewer than three points, or no usable edge, give the axis-aligned box.
PointList ppocr_min_area_rect(const PointList& hull)
{
    const std::size_t n = hull.size();
    if (n < 3)
        return bounding_box(hull);
    float best = std::numeric_limits<float>::max();
    PointList rect;
    for (std::size_t j = 0; j < n; ++j) {
        const Point a = hull[j], b = hull[(j + 1) % n];
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float len = length(ex, ey);
        if (len < 1e-6f)
            continue;
        const float ux = ex / len, uy = ey / len;
        float min_a = std::numeric_limits<float>::max(), max_a = -min_a, min_b = min_a, max_b = -min_a;
        for (const Point& p : hull) {
            // pa is the position along the edge and pb the position across it; corner() turns such
            // a pair back into image coordinates.
            const float pa = ux * p.x + uy * p.y;
            const float pb = ux * p.y - uy * p.x;
            min_a = std::min(min_a, pa), max_a = std::max(max_a, pa);
            min_b = std::min(min_b, pb), max_b = std::max(max_b, pb);
        }
        const float area = (max_a - min_a) * (max_b - min_b);
        if (area < best) {
            best = area;
            const auto corner = [&](float ca, float cb) { return Point{ca * ux + cb * -uy, ca * uy + cb * ux}; };
            rect = {corner(min_a, min_b), corner(max_a, min_b), corner(max_a, max_b), corner(min_a, max_b)};
        }
    }
    if (rect.empty())
        return bounding_box(hull);
    return ppocr_order_corners(rect);
}

// Expects the corners in the order of ppocr_order_corners, since the signs passed to move depend
// on it. A 100x20 box has area 2000 and perimeter 240, so d = 2000 × 1.6 / 240 ≈ 13.3 and the
// result is about 126.7x46.7.
PointList ppocr_expand_box(const PointList& box)
{
    if (box.size() != 4)
        return box;
    const Point p0 = box[0], p1 = box[1], p2 = box[2], p3 = box[3];
    const float perimeter = distance(p1, p0) + distance(p2, p1) + distance(p3, p2) + distance(p0, p3);
    if (perimeter < 1e-6f)
        return box;
    const float area = std::fabs((p0.x * p1.y - p1.x * p0.y) + (p1.x * p2.y - p2.x * p1.y) +
                                 (p2.x * p3.y - p3.x * p2.y) + (p3.x * p0.y - p0.x * p3.y)) *
                       0.5f;
    const float d = area * kExpandRatio / perimeter;
    const float l1 = std::max(distance(p1, p0), 1e-6f), l2 = std::max(distance(p3, p0), 1e-6f);
    const Point e1{(p1.x - p0.x) / l1, (p1.y - p0.y) / l1};
    const Point e2{(p3.x - p0.x) / l2, (p3.y - p0.y) / l2};
    const auto move = [&](Point p, float s1, float s2) {
        return Point{p.x + s1 * d * e1.x + s2 * d * e2.x, p.y + s1 * d * e1.y + s2 * d * e2.y};
    };
    return {move(p0, -1, -1), move(p1, 1, -1), move(p2, 1, 1), move(p3, -1, 1)};
}

// Splits the corners by x into a left and a right pair, then orders each pair by y. From (10,50),
// (0,0), (100,5), (90,55) the left pair gives (0,0) over (10,50) and the right pair (100,5) over
// (90,55).
PointList ppocr_order_corners(const PointList& points)
{
    if (points.size() != 4)
        return points;
    PointList s = points;
    std::stable_sort(s.begin(), s.end(), [](Point a, Point b) { return total_order_less(a.x, b.x); });
    const bool left_in_order = s[1].y >= s[0].y;
    const Point top_left = left_in_order ? s[0] : s[1], bottom_left = left_in_order ? s[1] : s[0];
    const bool right_in_order = s[3].y >= s[2].y;
    const Point top_right = right_in_order ? s[2] : s[3], bottom_right = right_in_order ? s[3] : s[2];
    return {top_left, top_right, bottom_right, bottom_left};
}

} // namespace velqa::ocr
