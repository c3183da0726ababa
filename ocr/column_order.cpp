#include "ocr/column_order.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace velqa {

namespace column_order_rules {

// A word gap is about a third of a line's height and the detector joins the words of a line
// across it; a gutter is an empty band clearly wider than that.
constexpr double MIN_GUTTER_HEIGHTS = 0.6;
constexpr double MIN_GUTTER_PIXELS = 8;
// Boxes that run across a gutter (a title, a figure) may cover it, up to this share of them.
constexpr double CROSSING_SHARE = 0.25;
// A gutter stands between text on both sides at the same heights, on this many rows at least.
constexpr int MIN_SIDE_BY_SIDE = 2;
// A column of running text: its lines are long (several words) and, wrapped at its edge, most
// of them nearly fill it. Table cells and form labels are short or ragged.
constexpr double MIN_TEXT_LINE_HEIGHTS = 5;
constexpr double MIN_TEXT_FILL = 0.6;
// The detector may break a line of small print into pieces a word gap or so apart, some of them
// lower than the line; pieces whose middles lie this close to the line's and no further apart
// than this make one line. A table's cells and a form's label and value stand further apart.
constexpr double SAME_LINE_HEIGHTS = 0.5;
constexpr double PIECE_GAP_HEIGHTS = 1.5;

bool reads_before(const QRectF& a, const QRectF& b)
{
    return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
}

double median_of(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double median_height(const QList<QRectF>& boxes)
{
    QList<double> heights;
    for (const QRectF& r : boxes)
        heights.push_back(std::max(1.0, r.height()));
    return median_of(heights);
}

// The vertical extents of a set of boxes, for asking whether any of them lies at a box's height
// in logarithmic time: tops ascending, with the lowest bottom reached so far.
class Heights {
  public:
    explicit Heights(const QList<QRectF>& boxes)
    {
        QList<QRectF> sorted = boxes;
        std::sort(sorted.begin(), sorted.end(), [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
        double lowest = -std::numeric_limits<double>::infinity();
        for (const QRectF& r : sorted) {
            lowest = std::max(lowest, r.bottom());
            tops_.push_back(r.top());
            lowest_bottoms_.push_back(lowest);
        }
    }
    // Whether a box overlaps the open span (top, bottom) in y.
    bool any_beside(const QRectF& box) const
    {
        const auto above = std::lower_bound(tops_.begin(), tops_.end(), box.bottom()) - tops_.begin();
        return above > 0 && lowest_bottoms_[above - 1] > box.top();
    }

  private:
    QList<double> tops_;
    QList<double> lowest_bottoms_;
};

// The lines on both sides of x that stand beside a line of the other side, at the same height:
// their count, and the empty width between them (the narrowest row's gap). Lines alone at their
// height (a title, the last lines of a longer column) do not measure the gutter.
struct SideBySide {
    int rows = 0;
    double gap = 0;
};

SideBySide side_by_side(const QList<QRectF>& boxes, double x)
{
    QList<QRectF> left, right, across;
    for (const QRectF& r : boxes) {
        if (r.right() <= x)
            left.push_back(r);
        else if (r.left() >= x)
            right.push_back(r);
        else
            across.push_back(r);
    }
    SideBySide out;
    const Heights left_heights(left), right_heights(right);
    // What runs across a gutter stands alone at its height; a line with another beside it is
    // a line of a column, and x lies inside that column.
    for (const QRectF& r : across)
        if (left_heights.any_beside(r) || right_heights.any_beside(r))
            return out;
    double inner_left = -std::numeric_limits<double>::infinity();
    double inner_right = std::numeric_limits<double>::infinity();
    for (const QRectF& l : left) {
        if (!right_heights.any_beside(l))
            continue;
        ++out.rows;
        inner_left = std::max(inner_left, l.right());
    }
    for (const QRectF& r : right)
        if (left_heights.any_beside(r))
            inner_right = std::min(inner_right, r.left());
    out.gap = out.rows > 0 ? inner_right - inner_left : 0;
    return out;
}

// Horizontal coverage of the page in bins of about two pixels: how many boxes cover each.
struct Coverage {
    double left = 0;
    double right = 0;
    double bin_width = 1;
    QList<int> count;

    explicit Coverage(const QList<QRectF>& boxes)
    {
        left = boxes[0].left();
        right = boxes[0].right();
        for (const QRectF& r : boxes) {
            left = std::min(left, r.left());
            right = std::max(right, r.right());
        }
        const long bins = std::clamp(std::lround(right - left) / 2, 16L, 4096L);
        bin_width = (right - left) / double(bins);
        count = QList<int>(bins, 0);
        for (const QRectF& r : boxes)
            for (long b = bin_of(r.left()); b <= bin_of(r.right()); ++b)
                ++count[b];
    }
    long bins() const { return long(count.size()); }
    long bin_of(double x) const { return std::clamp(long(std::trunc((x - left) / bin_width)), 0L, bins() - 1); }
    double x_of(long bin) const { return left + bin_width * double(bin); }
};

// The runs of bins no busier than limit and less covered than the bins on both sides: the bands
// that only boxes across the columns cover, a ragged column's longer lines ending before them.
QList<std::pair<long, long>> least_covered_bands(const Coverage& cover, int limit)
{
    QList<std::pair<long, long>> bands;
    for (long a = 0; a < cover.bins();) {
        long b = a;
        while (b < cover.bins() && cover.count[b] == cover.count[a])
            ++b;
        const int here = cover.count[a];
        if (here <= limit && (a == 0 || cover.count[a - 1] > here) && (b == cover.bins() || cover.count[b] > here))
            bands.push_back({a, b});
        a = b;
    }
    return bands;
}

bool spans_a_gutter(const QRectF& r, const QList<double>& gutters)
{
    return std::any_of(gutters.begin(), gutters.end(), [&](double c) { return r.x() < c && c < r.x() + r.width(); });
}

qsizetype column_of(const QRectF& r, const QList<double>& gutters)
{
    const double centre = r.center().x();
    return std::count_if(gutters.begin(), gutters.end(), [&](double c) { return c < centre; });
}

// A column that is not running text pairs up with the running text beside it when nearly every
// line of each stands at the height of a line of the other: a form's labels beside their values,
// a table's cells. A table or a code block beside a text column has its own pitch and its own
// count of lines, so most of the text's lines have nothing at their height.
constexpr double ROW_PAIR_TOLERANCE_HEIGHTS = 0.3;
constexpr double MIN_PAIRED_SHARE = 0.7;

QList<QList<QRectF>> boxes_by_column(const QList<QRectF>& boxes, const QList<double>& gutters)
{
    QList<QList<QRectF>> columns(gutters.size() + 1);
    for (const QRectF& r : boxes)
        if (!spans_a_gutter(r, gutters))
            columns[column_of(r, gutters)].push_back(r);
    return columns;
}

// The share of a's boxes with a box of b whose middle lies at about the same height.
double paired_share(const QList<QRectF>& a, const QList<QRectF>& b, double tolerance)
{
    if (a.isEmpty())
        return 0;
    QList<double> middles;
    for (const QRectF& r : b)
        middles.push_back(r.center().y());
    std::sort(middles.begin(), middles.end());
    const auto paired = std::count_if(a.begin(), a.end(), [&](const QRectF& r) {
        const auto at = std::lower_bound(middles.begin(), middles.end(), r.center().y() - tolerance);
        return at != middles.end() && *at <= r.center().y() + tolerance;
    });
    return double(paired) / double(a.size());
}

bool rows_pair_up(const QList<QRectF>& a, const QList<QRectF>& b, double line_height)
{
    const double tolerance = ROW_PAIR_TOLERANCE_HEIGHTS * line_height;
    return paired_share(a, b, tolerance) >= MIN_PAIRED_SHARE && paired_share(b, a, tolerance) >= MIN_PAIRED_SHARE;
}

// The columns between the gutters gathered into regions that read on their own: each column of
// running text is one, and neighbouring columns that are not (a table's, a form's, a code
// block's) read across as one, as does such a column with the running text beside it when their
// rows pair up. The region of each column, left to right.
QList<int> column_regions(const QList<QRectF>& boxes, const QList<double>& gutters)
{
    const QList<QList<QRectF>> columns = boxes_by_column(boxes, gutters);
    const double height = median_height(boxes);
    QList<bool> running;
    for (const QList<QRectF>& column : columns)
        running.push_back(!column.isEmpty() && reads_as_running_text(column, height));
    QList<int> region{0};
    for (qsizetype c = 1; c < columns.size(); ++c) {
        const bool joins = (!running[c - 1] && !running[c]) ||
                           (running[c - 1] != running[c] && rows_pair_up(columns[c - 1], columns[c], height));
        region.push_back(region.back() + (joins ? 0 : 1));
    }
    return region;
}

// The region a box reads in, or -1 for one that runs across regions (a title over the page).
int region_of(const QRectF& r, const QList<double>& gutters, const QList<int>& regions)
{
    const auto column_at = [&](double x) {
        return std::count_if(gutters.begin(), gutters.end(), [&](double c) { return c < x; });
    };
    const int first = regions[column_at(r.left())];
    const int last = regions[column_at(r.right())];
    return first == last ? first : -1;
}

// Whether every column between the gutters holds running text (the boxes across a gutter aside).
bool columns_of_running_text(const QList<QRectF>& boxes, const QList<double>& gutters)
{
    const QList<QList<QRectF>> columns = boxes_by_column(boxes, gutters);
    const double height = median_height(boxes);
    return std::all_of(columns.begin(), columns.end(), [&](const QList<QRectF>& column) {
        return column.isEmpty() || reads_as_running_text(column, height);
    });
}

// The boxes (their indexes, in reading order) in sections: each region's boxes between two boxes
// that run across regions, or one such box alone. One region: the whole page, row by row.
QList<QList<qsizetype>> region_sections(const QList<QRectF>& boxes, const QList<qsizetype>& order,
                                        const QList<double>& gutters)
{
    const QList<int> regions = column_regions(boxes, gutters);
    if (regions.back() == 0)
        return {order};
    QList<QList<qsizetype>> sections;
    for (qsizetype at = 0; at < order.size();) {
        if (region_of(boxes[order[at]], gutters, regions) < 0) {
            sections.push_back({order[at++]});
            continue;
        }
        QList<QList<qsizetype>> stretch(regions.back() + 1);
        for (; at < order.size(); ++at) {
            const int region = region_of(boxes[order[at]], gutters, regions);
            if (region < 0)
                break;
            stretch[region].push_back(order[at]);
        }
        for (QList<qsizetype>& region : stretch)
            if (!region.isEmpty())
                sections.push_back(std::move(region));
    }
    return sections;
}

// The widths of a column's lines, the pieces of a line the detector broke apart (at about the
// same middle, a word gap or so apart) taken as one line.
QList<double> line_widths(const QList<QRectF>& column, double line_height)
{
    QList<QRectF> pieces = column;
    std::sort(pieces.begin(), pieces.end(),
              [](const QRectF& a, const QRectF& b) { return a.center().y() < b.center().y(); });
    QList<double> widths;
    for (qsizetype first = 0; first < pieces.size();) {
        const double middle = pieces[first].center().y();
        qsizetype end = first + 1;
        while (end < pieces.size() && pieces[end].center().y() - middle <= SAME_LINE_HEIGHTS * line_height)
            ++end;
        std::sort(pieces.begin() + first, pieces.begin() + end,
                  [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
        double left = pieces[first].left(), right = pieces[first].right();
        for (qsizetype i = first + 1; i < end; ++i) {
            if (pieces[i].left() - right > PIECE_GAP_HEIGHTS * line_height) {
                widths.push_back(right - left);
                left = pieces[i].left();
            }
            right = std::max(right, pieces[i].right());
        }
        widths.push_back(right - left);
        first = end;
    }
    return widths;
}

} // namespace column_order_rules

bool reads_as_running_text(const QList<QRectF>& column, double line_height)
{
    if (column.isEmpty())
        return false;
    double left = column[0].left(), right = column[0].right();
    for (const QRectF& r : column) {
        left = std::min(left, r.left());
        right = std::max(right, r.right());
    }
    const QList<double> widths = column_order_rules::line_widths(column, line_height);
    const double typical = column_order_rules::median_of(widths);
    return typical >= column_order_rules::MIN_TEXT_LINE_HEIGHTS * line_height &&
           typical >= column_order_rules::MIN_TEXT_FILL * (right - left);
}

// A gutter: a band across the lines' heights covered less than the stretches beside it and by at
// most a quarter of the boxes (those that run across the columns, each alone at its height), away
// from both edges, with lines standing side by side on its two sides and as far apart there as
// clearly more than a word gap. Taking the least covered band puts it past the ends of a ragged
// column's longer lines.
QList<double> column_gutters(const QList<QRectF>& boxes)
{
    using namespace column_order_rules;
    if (boxes.size() < 4)
        return {};
    const Coverage cover(boxes);
    if (std::lround(cover.right - cover.left) < 40)
        return {};
    const double min_gap = std::max(MIN_GUTTER_HEIGHTS * median_height(boxes), MIN_GUTTER_PIXELS);
    const int open_limit = std::max(1, int(std::ceil(CROSSING_SHARE * double(boxes.size()))));
    QList<double> gutters;
    for (const auto& [a, b] : least_covered_bands(cover, open_limit)) {
        const double c = (cover.x_of(a) + cover.x_of(b)) / 2;
        const SideBySide sides = side_by_side(boxes, c);
        if (sides.rows >= MIN_SIDE_BY_SIDE && sides.gap >= min_gap && c - cover.left >= min_gap &&
            cover.right - c >= min_gap)
            gutters.push_back(c);
    }
    return gutters;
}

bool reads_as_text_columns(const QList<QRectF>& boxes)
{
    const QList<double> gutters = column_gutters(boxes);
    return !gutters.isEmpty() && column_order_rules::columns_of_running_text(boxes, gutters);
}

QList<QList<qsizetype>> column_sections(const QList<QRectF>& boxes, bool tables_read_across)
{
    using namespace column_order_rules;
    QList<qsizetype> order(boxes.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return reads_before(boxes[a], boxes[b]); });
    if (order.isEmpty())
        return {};
    const QList<double> gutters = column_gutters(boxes);
    if (gutters.isEmpty())
        return {order};
    if (tables_read_across)
        return region_sections(boxes, order, gutters);
    const auto spans_gutter = [&](qsizetype i) { return spans_a_gutter(boxes[i], gutters); };
    QList<QList<qsizetype>> sections;
    for (qsizetype at = 0; at < order.size();) {
        if (spans_gutter(order[at])) {
            sections.push_back({order[at++]});
            continue;
        }
        QList<QList<qsizetype>> columns(gutters.size() + 1);
        for (; at < order.size() && !spans_gutter(order[at]); ++at)
            columns[column_of(boxes[order[at]], gutters)].push_back(order[at]);
        for (QList<qsizetype>& column : columns)
            if (!column.isEmpty())
                sections.push_back(std::move(column));
    }
    return sections;
}

QList<QList<qsizetype>> reading_regions(const QList<QRectF>& boxes)
{
    using namespace column_order_rules;
    const QList<double> gutters = column_gutters(boxes);
    if (gutters.isEmpty())
        return {};
    const QList<int> regions = column_regions(boxes, gutters);
    if (regions.back() == 0)
        return {};
    QList<QList<qsizetype>> out(regions.back() + 1);
    for (qsizetype i = 0; i < boxes.size(); ++i)
        if (const int r = region_of(boxes[i], gutters, regions); r >= 0)
            out[r].push_back(i);
    return out;
}

} // namespace velqa
