// Boxes side by side on one text line form a visual row; titles, captions and notes at the top
// and bottom are trimmed off to leave the first guess of the table body.
#include "recognition/text_table/builder.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velqa::text_table::detail {

namespace {

// How many of the latest rows a box may join. Boxes arrive by vertical centre, so older rows
// rarely still overlap it.
constexpr std::size_t NEWEST_ROWS = 4;

double centre_y(const Box& box)
{
    return (box.top + box.bottom) / 2;
}

// Gives 0 for a row without text runs, which therefore never counts as wide.
double largest_run(const Builder& b, const Row& row)
{
    const std::vector<double> runs = text_runs(b, row);
    return runs.empty() ? 0 : *std::max_element(runs.begin(), runs.end());
}

// Measures taken once from all rows before trimming starts, so the thresholds stay put while rows
// are removed. It refers to the builder, which must outlive it.
struct TrimContext {
    const Builder& b;
    double a = FAR;
    double right = -FAR;
    double width = 0;
    bool ruled = false;
    double top_rule = 0;
    double bottom_rule = 0;
    double f = 0;
    double g = 0;
    double mh = 0;
    double w6 = 0;

    const Box& only_box(const Row& row) const { return b.boxes[std::size_t(row.front())]; }
    // Expects a one-box row, as does loose_line, because both look at the first box alone. With a
    // single long rule the top and bottom rule coincide and no box fits between them.
    bool between_rules(const Row& row) const
    {
        const Box& box = only_box(row);
        return ruled && box.top > top_rule && bottom_rule > box.bottom;
    }
    // The judgement shared by both ends on a one-box row that is neither wide nor a continuation.
    bool loose_line(const Row& row, double gap) const
    {
        const Box& box = only_box(row);
        return gap > 1.4 * g + 2 || box.bottom - box.top > 1.15 * mh || box.right - box.left > w6;
    }
};

TrimContext trim_context(const Builder& b, const Rows& rows)
{
    TrimContext t{b};
    for (const Row& row : rows) {
        for (const int i : row) {
            t.a = std::min(t.a, b.boxes[std::size_t(i)].left);
            t.right = std::max(t.right, b.boxes[std::size_t(i)].right);
        }
    }
    t.width = t.right - t.a;
    for (const Rule& r : b.h_rules) {
        // Rules shorter than half the width of the text are ignored, as they do not frame the
        // whole table.
        if (r.end - r.start < 0.5 * t.width)
            continue;
        t.top_rule = t.ruled ? std::min(t.top_rule, r.pos) : r.pos;
        t.bottom_rule = t.ruled ? std::max(t.bottom_rule, r.pos) : r.pos;
        t.ruled = true;
    }
    std::vector<double> sizes;
    for (const Row& row : rows)
        sizes.push_back(double(row.size()));
    std::sort(sizes.begin(), sizes.end());
    // The upper middle for an even count: row sizes 1, 1, 3, 4 give 3.
    t.f = sizes[sizes.size() / 2];
    std::vector<double> gaps;
    for (std::size_t i = 0; i + 1 < rows.size(); ++i)
        gaps.push_back(row_gap(b, rows[i], rows[i + 1]));
    std::sort(gaps.begin(), gaps.end());
    // The lower middle for an even count. There must be at least two rows, or the list of gaps is
    // empty; trim_rows returns early to ensure that.
    t.g = gaps[(gaps.size() - 1) / 2];
    t.mh = b.median_height;
    t.w6 = 0.6 * t.width;
    return t;
}

} // namespace

Rows visual_rows(const Builder& b)
{
    std::vector<int> order(b.boxes.size());
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps boxes with equal centres in input order, so the grouping is
    // repeatable.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        return centre_y(b.boxes[std::size_t(x)]) < centre_y(b.boxes[std::size_t(y)]);
    });
    Rows rows;
    for (const int i : order) {
        const Box& box = b.boxes[std::size_t(i)];
        int match = -1;
        const std::size_t from = rows.size() > NEWEST_ROWS ? rows.size() - NEWEST_ROWS : 0;
        for (std::size_t r = from; r < rows.size(); ++r) {
            std::vector<double> tops;
            std::vector<double> bottoms;
            for (const int k : rows[r]) {
                tops.push_back(b.boxes[std::size_t(k)].top);
                bottoms.push_back(b.boxes[std::size_t(k)].bottom);
            }
            // Medians keep one unusually tall or displaced box from stretching the row's extent
            // and drawing in its neighbours.
            const double top = median(tops);
            const double bottom = median(bottoms);
            // The overlap must reach half the smaller height. A row from 10 to 30 and a box from
            // 18 to 40 share 12, and half of 20 is 10, so the box joins. If several rows qualify,
            // the newest wins.
            if (std::min(box.bottom, bottom) - std::max(box.top, top) >=
                0.5 * std::min(box.bottom - box.top, bottom - top))
                match = int(r);
        }
        if (match < 0)
            rows.push_back({i});
        else
            rows[std::size_t(match)].push_back(i);
    }
    // Boxes were added by vertical centre, so the left-to-right order has to be made here.
    for (Row& row : rows) {
        std::stable_sort(row.begin(), row.end(),
                         [&](int x, int y) { return b.boxes[std::size_t(x)].left < b.boxes[std::size_t(y)].left; });
    }
    return rows;
}

Rows trim_rows(const Builder& b, Rows rows)
{
    if (rows.size() <= 2)
        return rows;
    const TrimContext t = trim_context(b, rows);
    const double mh = t.mh;
    // Boxes of the wide lines and their continuations just removed from the top; a following short
    // line is measured against them.
    std::vector<int> pending;
    while (rows.size() > 2) {
        const Row& r0 = rows[0];
        const Row& r1 = rows[1];
        double pending_bottom = -FAR;
        for (const int i : pending)
            pending_bottom = std::max(pending_bottom, b.boxes[std::size_t(i)].bottom);
        // A single run starting at most half a median height below the removed text is its wrapped
        // remainder. With a median height of 20 and text ending at 100, a top of 110 still counts.
        const bool cont =
            !pending.empty() && text_runs(b, r0).size() == 1 && 0.5 * mh >= row_top(b, r0) - pending_bottom;
        const bool wide = r0.size() == 1 && largest_run(b, r0) > t.w6;
        if (!cont && !wide) {
            const double gap = row_gap(b, r0, r1);
            // Several boxes, a place between the rules, or a tight fit above a row of several
            // boxes mark the start of the body, and trimming stops.
            if (r0.size() > 1 || t.between_rules(r0) || (0.3 * mh >= gap && r1.size() > 1))
                break;
            const Box& box = t.only_box(r0);
            bool remove = false;
            if (t.f >= 3) {
                // In a table of typically three or more columns, a lone box goes if it starts near
                // the left edge, is nearly centred or is tall. For text from 0 to 1000, a box from
                // 300 to 620 has its centre at 460, within 100 of the middle, and is removed.
                remove = 1.5 * mh >= box.left - t.a ||
                         0.1 * t.width >= std::abs((box.left + box.right) / 2 - (t.a + t.right) / 2) ||
                         box.bottom - box.top > 1.15 * mh;
            } else {
                remove = t.loose_line(r0, gap);
            }
            if (!remove)
                break;
            // A short title is no wrapped paragraph, so the next row must not count as its
            // continuation.
            pending.clear();
        } else {
            pending.insert(pending.end(), r0.begin(), r0.end());
        }
        rows.erase(rows.begin());
    }
    while (rows.size() > 2) {
        const Row& rl = rows.back();
        const Row& rp = rows[rows.size() - 2];
        // From below, the wrapped remainder comes before its wide first line, so the row above is
        // examined instead of a pending list. That wide line then goes in the next pass, as long
        // as more than two rows remain.
        const bool cont = text_runs(b, rl).size() == 1 && rp.size() == 1 && largest_run(b, rp) > t.w6 &&
                          0.5 * mh >= row_top(b, rl) - row_bottom(b, rp);
        const bool wide = rl.size() == 1 && largest_run(b, rl) > t.w6;
        if (!cont && !wide) {
            const double gap = row_gap(b, rp, rl);
            if (rl.size() > 1 || t.between_rules(rl) || (0.3 * mh >= gap && rp.size() > 1))
                break;
            if (!t.loose_line(rl, gap))
                break;
        }
        rows.pop_back();
    }
    return rows;
}

} // namespace velqa::text_table::detail
