// Where the table's columns divide: boxes that never span two columns, white channels in a
// projection of the words, and vertical rules. Gaps between CJK characters are suspect: CJK
// text carries no spaces and the engine splits it into words anywhere.
#include "recognition/text_table/builder.h"

#include <algorithm>
#include <cmath>

namespace velqa::text_table::detail {

namespace {

// A horizontal range in page coordinates.
struct Interval {
    double x0 = 0;
    double x1 = 0;
};

bool ends_with_cjk(const Word& w)
{
    return !w.text.isEmpty() && is_cjk(w.text.back());
}

bool starts_with_cjk(const Word& w)
{
    return !w.text.isEmpty() && is_cjk(w.text.front());
}

// A box that overlaps two or more boxes of another row spans columns there and cannot show where
// one column lies. The remaining boxes, the anchors, are merged into the ranges that columns
// occupy.
std::vector<Interval> occupied_intervals(const Builder& b, const Rows& rows)
{
    std::vector<const Box*> anchors;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (const int d : rows[i]) {
            const Box& box = b.boxes[std::size_t(d)];
            int j = 0;
            for (std::size_t k = 0; k < rows.size(); ++k) {
                if (k == i)
                    continue;
                int overlapping = 0;
                for (const int o : rows[k]) {
                    const Box& other = b.boxes[std::size_t(o)];
                    // Strict comparisons, so boxes that merely touch do not overlap.
                    overlapping += other.left < box.right && other.right > box.left ? 1 : 0;
                }
                j += overlapping >= 2 ? 1 : 0;
            }
            // One conflicting row is forgiven from seven rows on, as 0.15 * 7 = 1.05 while 0.15 *
            // 6 = 0.9.
            if (j == 0 || (j == 1 && 0.15 * double(rows.size()) > 1))
                anchors.push_back(&box);
        }
    }
    std::stable_sort(anchors.begin(), anchors.end(), [](const Box* x, const Box* y) { return x->left < y->left; });
    std::vector<Interval> occupied;
    for (const Box* a : anchors) {
        // Ranges that only share an edge stay separate, which leaves a gap of zero width that
        // still yields a separator.
        if (!occupied.empty() && occupied.back().x1 > a->left)
            occupied.back().x1 = std::max(occupied.back().x1, a->right);
        else
            occupied.push_back({a->left, a->right});
    }
    return occupied;
}

// Takes the value a tenth of the way up the sorted gaps, so it is a low estimate and not an
// average: with 25 gaps it is the third smallest. Gaps next to CJK characters are left out, and so
// are those of 0.6 of the median height or more, which may be column gaps.
double typical_word_gap(const Builder& b, const Rows& rows)
{
    const double mh = b.median_height;
    std::vector<double> gaps;
    for (const Row& row : rows) {
        for (const int i : row) {
            const auto& words = b.boxes[std::size_t(i)].words;
            for (std::size_t k = 1; k < words.size(); ++k) {
                const double g = words[k].left - words[k - 1].right;
                if (g > 0 && g < 0.6 * mh && !ends_with_cjk(words[k - 1]) && !starts_with_cjk(words[k]))
                    gaps.push_back(g);
            }
        }
    }
    if (gaps.empty())
        return 0.25 * mh;
    std::sort(gaps.begin(), gaps.end());
    return gaps[gaps.size() / 10];
}

// Channels between CJK characters on most rows are spacing inside CJK text, not a column gap.
bool passes_cjk_test(const Builder& b, const std::vector<const Row*>& rows, int s, int e, int origin)
{
    const double mh = b.median_height;
    // For each row, the nearest word on either side of the channel is sought within 1.5 median
    // heights. Rows lacking one side do not vote, and with no votes the channel fails. Of five
    // voting rows, four must have a side that is not CJK.
    int both = 0;
    int not_cjk = 0;
    for (const Row* row : rows) {
        const Word* left = nullptr;
        const Word* right = nullptr;
        for (const int i : *row) {
            for (const Word& w : b.boxes[std::size_t(i)].words) {
                const double r = w.right - origin;
                // The one pixel of slack allows for word edges having been rounded outwards to
                // whole pixels in the projection.
                if (s + 1 >= r && r > s - 1.5 * mh && (!left || w.right > left->right))
                    left = &w;
                const double l = w.left - origin;
                if (e - 1 <= l && l < e + 1.5 * mh && (!right || w.left < right->left))
                    right = &w;
            }
        }
        if (!left || !right)
            continue;
        ++both;
        not_cjk += !(ends_with_cjk(*left) && starts_with_cjk(*right)) ? 1 : 0;
    }
    return both > 0 && not_cjk >= 0.8 * both;
}

// A run of empty projection columns, from s up to but not including e, counted from origin and not
// from the page edge.
struct Channel {
    int s = 0;
    int e = 0;
};

// A column of the projection with ink from at most one row is absorbed into a neighbour.
void drop_thin_columns(std::vector<Channel>& channels, const std::vector<int>& projection)
{
    // Each pass removes one channel, so the loop ends. Columns are measured again from the start
    // after a removal, since the merged column may now hold enough ink.
    while (!channels.empty()) {
        int found = -1;
        for (std::size_t m = 0; m <= channels.size(); ++m) {
            const int from = m == 0 ? 0 : channels[m - 1].e;
            const int to = m == channels.size() ? int(projection.size()) : channels[m].s;
            int most = 0;
            for (int x = from; x < to; ++x)
                most = std::max(most, projection[std::size_t(x)]);
            if (to <= from || most < 2) {
                found = int(m);
                break;
            }
        }
        if (found < 0)
            return;
        const bool has_before = found > 0;
        const bool has_after = found < int(channels.size());
        // The narrower of the two channels beside the thin column goes, and the left one on a tie.
        // At either end of the table there is just one to drop.
        std::size_t drop = has_before ? std::size_t(found - 1) : std::size_t(found);
        if (has_before && has_after &&
            channels[std::size_t(found)].e - channels[std::size_t(found)].s <
                channels[std::size_t(found - 1)].e - channels[std::size_t(found - 1)].s)
            drop = std::size_t(found);
        channels.erase(channels.begin() + std::ptrdiff_t(drop));
    }
}

} // namespace

// A single box also counts when two of its words stand at least half a median height apart. The
// words are sorted on a copy, since the gaps make sense only from left to right.
bool is_multicell_row(const Builder& b, const Row& row)
{
    if (row.size() >= 2)
        return true;
    if (row.empty())
        return false;
    std::vector<Word> words = b.boxes[std::size_t(row.front())].words;
    std::stable_sort(words.begin(), words.end(), [](const Word& x, const Word& y) { return x.left < y.left; });
    for (std::size_t k = 1; k < words.size(); ++k) {
        if (words[k].left - words[k - 1].right >= 0.5 * b.median_height)
            return true;
    }
    return false;
}

// Replaces b.separators and b.ruled. Gaps between anchors and white channels are combined into
// intervals, and each interval gives one separator, placed on a vertical rule if one fits. With no
// boxes in the rows, the result is no separators and ruled false.
void find_separators(Builder& b, const Rows& rows, bool multicell_rows)
{
    const double mh = b.median_height;
    double a = FAR, right = -FAR, top = FAR, bottom = -FAR;
    for (const Row& row : rows) {
        for (const int i : row) {
            const Box& box = b.boxes[std::size_t(i)];
            a = std::min(a, box.left);
            right = std::max(right, box.right);
            top = std::min(top, box.top);
            bottom = std::max(bottom, box.bottom);
        }
    }
    b.separators.clear();
    b.ruled = false;
    if (rows.empty() || a > right)
        return;
    const std::vector<Interval> occupied = occupied_intervals(b, rows);

    const int origin = int(std::trunc(a));
    const int width = int(std::ceil(right)) - origin;
    std::vector<int> projection(std::size_t(width + 2), 0);
    std::vector<const Row*> qualifying;
    for (const Row& row : rows) {
        // With multicell_rows set, a row of one box with a wide word gap also adds to the
        // projection.
        if (multicell_rows ? is_multicell_row(b, row) : row.size() >= 2)
            qualifying.push_back(&row);
    }
    // Ink is marked as 0 or 1 per row before it is added, so the projection counts rows and not
    // words. drop_thin_columns depends on this.
    std::vector<std::uint8_t> ink(projection.size());
    for (const Row* row : qualifying) {
        std::fill(ink.begin(), ink.end(), 0);
        for (const int i : *row) {
            for (const Word& w : b.boxes[std::size_t(i)].words) {
                const int x0 = std::max(0, int(std::trunc(w.left)) - origin);
                const int x1 = std::min(int(std::ceil(w.right)) - origin, width + 2);
                for (int x = x0; x < x1; ++x)
                    ink[std::size_t(x)] = 1;
            }
        }
        for (std::size_t x = 0; x < ink.size(); ++x)
            projection[x] += ink[x];
    }

    const double o = typical_word_gap(b, rows);
    std::vector<Channel> channels;
    for (int x = 0; x < int(projection.size());) {
        if (projection[std::size_t(x)] != 0) {
            ++x;
            continue;
        }
        const int s = x;
        while (x < int(projection.size()) && projection[std::size_t(x)] == 0)
            ++x;
        const int e = x;
        // Runs that touch either side of the table are margins, not gaps between columns.
        if (s <= 1 || e >= width)
            continue;
        // A wide channel is accepted outright, while a narrow one must beat the word gap and pass
        // the CJK test. With a median height of 20 and a word gap of 4, 8 pixels are enough alone
        // and 5 to 7 need the test.
        if (e - s >= 0.4 * mh ||
            (e - s >= std::max(1.2 * o, 0.25 * mh) && passes_cjk_test(b, qualifying, s, e, origin)))
            channels.push_back({s, e});
    }
    // In two rows a single blank cell leaves a column with ink from one row, so the test waits for
    // a third row.
    if (rows.size() >= 3)
        drop_thin_columns(channels, projection);
    std::vector<Interval> absolute;
    for (const Channel& c : channels)
        absolute.push_back({double(c.s + origin), double(c.e + origin)});

    // A gap between anchors is narrowed to each white channel within half a median height of it,
    // and several channels give several separators. A gap from 100 to 140 with a channel from 110
    // to 130 becomes 110 to 130. Without a channel the whole gap is used.
    std::vector<Interval> intervals;
    for (std::size_t k = 0; k + 1 < occupied.size(); ++k) {
        const double end = occupied[k].x1;
        const double next = occupied[k + 1].x0;
        bool any = false;
        for (const Interval& p : absolute) {
            if (p.x0 <= next + 0.5 * mh && p.x1 >= end - 0.5 * mh) {
                intervals.push_back({std::max(end, p.x0), std::min(next, p.x1)});
                any = true;
            }
        }
        if (!any)
            intervals.push_back({end, next});
    }
    // Fixed before the loop appends, so channels are compared with the anchor gaps and not with
    // one another.
    const std::size_t from_anchors = intervals.size();
    for (const Interval& p : absolute) {
        bool overlaps = false;
        for (std::size_t k = 0; k < from_anchors; ++k)
            overlaps = overlaps || (p.x0 <= intervals[k].x1 && p.x1 >= intervals[k].x0);
        if (overlaps)
            continue;
        // Rows of a single cell never enter the projection, so this is where they can object. One
        // crossing is allowed, such as a heading over the full width.
        int crossing = 0;
        for (const Row& row : rows) {
            if (row.empty() || is_multicell_row(b, row))
                continue;
            const auto& words = b.boxes[std::size_t(row.front())].words;
            crossing += std::any_of(words.begin(), words.end(),
                                    [&](const Word& w) { return w.left < p.x1 - 2 && w.right > p.x0 + 2; })
                            ? 1
                            : 0;
        }
        if (crossing <= 1)
            intervals.push_back(p);
    }
    // Separators are pushed in this order, and the early return below leaves them without another
    // sort.
    std::sort(intervals.begin(), intervals.end(),
              [](const Interval& x, const Interval& y) { return x.x0 != y.x0 ? x.x0 < y.x0 : x.x1 < y.x1; });

    // Rules within two pixels of the outer edges are left out, as they would be the table's frame.
    std::vector<const Rule*> candidates;
    for (const Rule& r : b.v_rules) {
        if (a + 2 < r.pos && r.pos < right - 2 && r.end - r.start >= 1.2 * mh)
            candidates.push_back(&r);
    }
    int matched = 0;
    for (const Interval& q : intervals) {
        const Rule* best = nullptr;
        for (const Rule* r : candidates) {
            // Of several rules in the interval, the longest wins. Without one, the separator is
            // the middle.
            if (q.x0 - 2 <= r->pos && r->pos <= q.x1 + 2 && (!best || r->end - r->start > best->end - best->start))
                best = r;
        }
        b.separators.push_back(best ? best->pos : (q.x0 + q.x1) / 2);
        matched += best ? 1 : 0;
    }
    // The table counts as ruled when at least 60 percent of the intervals met a rule, as with 3 of
    // 5. Below that, the positions already taken from rules are kept.
    if (intervals.empty() || matched < 0.6 * double(intervals.size()))
        return;
    b.ruled = true;
    // A copy, because the loop adds to b.separators. Further rules are checked against the
    // positions found so far, not against each other.
    const std::vector<double> found = b.separators;
    for (const Rule* r : candidates) {
        const bool near = std::any_of(found.begin(), found.end(), [&](double s) { return std::abs(r->pos - s) <= 3; });
        if (!near && r->end - r->start >= 0.3 * (bottom - top))
            b.separators.push_back(r->pos);
    }
    std::sort(b.separators.begin(), b.separators.end());
}

} // namespace velqa::text_table::detail
