// Plane geometry of text boxes: hull, minimum-area rectangle, outward expansion, corner order.
// Pure functions on 32-bit float points in image pixels (x right, y down).
#pragma once

#include <vector>

namespace velqa::ocr {

struct Point {
    float x = 0;
    float y = 0;
    bool operator==(const Point&) const = default;
};
using PointList = std::vector<Point>;

// IEEE total order (the sort key of corner order and box order).
bool total_order_less(float a, float b);

PointList ppocr_convex_hull(PointList points);
// A box of four corners, top-left, top-right, bottom-right, bottom-left.
PointList ppocr_min_area_rect(const PointList& hull);
PointList ppocr_expand_box(const PointList& box);
PointList ppocr_order_corners(const PointList& points);

// The ratio by which a box grows: each side moves out by area × ratio / perimeter.
inline constexpr float kExpandRatio = 1.6f;

} // namespace velqa::ocr
