#include "ocr/column_order.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace velqa {

namespace {

bool reads_before(const QRectF& a, const QRectF& b)
{
    return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
}

double median_height(const QList<QRectF>& boxes)
{
    QList<double> heights;
    for (const QRectF& r : boxes)
        heights.push_back(std::max(1.0, r.height()));
    std::sort(heights.begin(), heights.end());
    return heights[heights.size() / 2];
}

template <typename ColumnOf, typename SpansGutter>
bool has_narrow_column(const QList<QRectF>& boxes, const QList<double>& gutters, const ColumnOf& column_of,
                       const SpansGutter& spans_gutter, double min_heights)
{
    QList<double> lefts(gutters.size() + 1, std::numeric_limits<double>::infinity());
    QList<double> rights(gutters.size() + 1, -std::numeric_limits<double>::infinity());
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        if (spans_gutter(i))
            continue;
        const auto c = column_of(i);
        lefts[c] = std::min(lefts[c], boxes[i].left());
        rights[c] = std::max(rights[c], boxes[i].right());
    }
    const double least = min_heights * median_height(boxes);
    for (qsizetype c = 0; c < lefts.size(); ++c)
        if (rights[c] > lefts[c] && rights[c] - lefts[c] < least)
            return true;
    return false;
}

} // namespace

// The gutters are runs of horizontal bins that at most a quarter of the boxes cover, wide enough
// and away from both edges. The bins are span / bins pixels wide, so content of any width keeps
// its gutters (the bin count is capped).
QList<double> column_gutters(const QList<QRectF>& boxes)
{
    if (boxes.size() < 4)
        return {};
    double left = boxes[0].x(), right = boxes[0].right();
    QList<double> heights;
    for (const QRectF& r : boxes) {
        left = std::min(left, r.x());
        right = std::max(right, r.x() + r.width());
        heights.push_back(std::max(1.0, r.height()));
    }
    const long span = std::lround(right - left);
    if (span < 40)
        return {};
    std::sort(heights.begin(), heights.end());
    const double min_gap = std::max(1.6 * heights[heights.size() / 2], 12.0);
    const long bins = std::clamp(span / 2, 16L, 4096L);
    const double bin_width = double(span) / double(bins);
    QList<int> cover(bins, 0);
    const auto bin_of = [&](double x) { return std::clamp(long(std::trunc((x - left) / bin_width)), 0L, bins - 1); };
    for (const QRectF& r : boxes)
        for (long b = bin_of(r.x()); b <= bin_of(r.x() + r.width()); ++b)
            ++cover[b];
    const int open_limit = std::max(1, int(std::ceil(0.25 * double(boxes.size()))));
    QList<double> gutters;
    for (long s = 0; s < bins;) {
        if (cover[s] > open_limit) {
            ++s;
            continue;
        }
        long e = s;
        while (e < bins && cover[e] <= open_limit)
            ++e;
        const double c = left + bin_width * double(s + e) / 2;
        if (bin_width * double(e - s) >= min_gap && c - left >= min_gap && right - c >= min_gap)
            gutters.push_back(c);
        s = e;
    }
    return gutters;
}

QList<QList<qsizetype>> column_sections(const QList<QRectF>& boxes, double min_column_heights)
{
    QList<qsizetype> order(boxes.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return reads_before(boxes[a], boxes[b]); });
    if (order.isEmpty())
        return {};
    const QList<double> gutters = column_gutters(boxes);
    if (gutters.isEmpty())
        return {order};
    const auto spans_gutter = [&](qsizetype i) {
        const QRectF& r = boxes[i];
        return std::any_of(gutters.begin(), gutters.end(),
                           [&](double c) { return r.x() < c && c < r.x() + r.width(); });
    };
    const auto column_of = [&](qsizetype i) {
        const double centre = boxes[i].center().x();
        return std::count_if(gutters.begin(), gutters.end(), [&](double c) { return c < centre; });
    };
    if (min_column_heights > 0 && has_narrow_column(boxes, gutters, column_of, spans_gutter, min_column_heights))
        return {order};
    QList<QList<qsizetype>> sections;
    for (qsizetype at = 0; at < order.size();) {
        if (spans_gutter(order[at])) {
            sections.push_back({order[at++]});
            continue;
        }
        QList<QList<qsizetype>> columns(gutters.size() + 1);
        for (; at < order.size() && !spans_gutter(order[at]); ++at)
            columns[column_of(order[at])].push_back(order[at]);
        for (QList<qsizetype>& column : columns)
            if (!column.isEmpty())
                sections.push_back(std::move(column));
    }
    return sections;
}

} // namespace velqa
