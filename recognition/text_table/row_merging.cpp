// Lines that certainly form one table row: wrapped cells, a cell centred between two lines of
// its neighbours, and the facts the row-pair model and the grid need. Nothing is removed or
// reordered here; only unions and marks are recorded.
#include "recognition/text_table/builder.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace velqa::text_table::detail {

namespace {

bool shares_column(const ColumnSet& a, const ColumnSet& b)
{
    return std::any_of(a.begin(), a.end(), [&](int c) { return b.count(c) > 0; });
}

int common_columns(const ColumnSet& a, const ColumnSet& b)
{
    return int(std::count_if(a.begin(), a.end(), [&](int c) { return b.count(c) > 0; }));
}

// The steps of run fill one RowMarks, and later steps read what earlier ones wrote there, so their
// order is part of the logic. Column widths feed is_group_header, which interleaved relies on; the
// interleaved marks and the box indexes then decide which cells are paired, and the pairs finally
// become row unions.
class Merger {
  public:
    Merger(const Builder& b, const Rows& rows, const RowStats& stats)
        : b(b), rows(rows), s(stats), mh(b.median_height), n(int(rows.size()))
    {
        m.row_parent = DisjointSets(rows.size());
    }

    // The marks are moved out of the member at the end, so a Merger serves a single run.
    RowMarks run()
    {
        long_rules();
        typical_gap();
        column_widths();
        interleaved();
        indexes();
        // Without enough long rules, the limit also stays 1.5 below the usual row distance, so
        // that normal row spacing is not taken for line spacing. With mh 20 the cap is 12: a
        // typical gap of 10 lowers it to 8.5, one of 18 leaves it at 12.
        const double merge_gap = !m.has_rules && m.has_gap_stat ? std::min(m.typical_gap - 1.5, 0.6 * mh) : 0.6 * mh;
        multi_line_cells(merge_gap);
        line_groups();
        return std::move(m);
    }

  private:
    void long_rules()
    {
        for (const Rule& r : b.h_rules) {
            if (b.min_top < r.pos && r.pos < b.max_bottom && r.end - r.start >= 0.5 * b.table_width)
                m.long_rules_inside.insert(round_even(r.pos));
        }
        const double count = double(m.long_rules_inside.size());
        // Nine dense rows ask for four long rules. The size becomes a double before 1 is
        // subtracted, since an unsigned zero would wrap around.
        m.has_rules = count >= 2 && count >= 0.5 * (double(s.dense_rows.size()) - 1);
    }

    // Measures only direct neighbours that are both dense and have at least min_filled columns in
    // common, because a gap next to a sparse line may be line spacing inside a cell. Touching or
    // overlapping lines give no sample.
    void typical_gap()
    {
        std::vector<double> gaps;
        for (std::size_t k = 0; k + 1 < s.dense_rows.size(); ++k) {
            const int i = s.dense_rows[k];
            const int j = s.dense_rows[k + 1];
            if (j != i + 1 || common_columns(s.row_cols[std::size_t(i)], s.row_cols[std::size_t(j)]) < s.min_filled)
                continue;
            const double g = row_gap(b, rows[std::size_t(i)], rows[std::size_t(j)]);
            if (g > 0)
                gaps.push_back(g);
        }
        std::sort(gaps.begin(), gaps.end());
        // Eleven rows need five samples, and a short table still needs three, so the median lookup
        // below cannot meet an empty list. With an even count it takes the upper of the two middle
        // values.
        m.has_gap_stat = double(gaps.size()) >= std::max(3.0, 0.5 * (n - 1));
        if (m.has_gap_stat)
            m.typical_gap = gaps[gaps.size() / 2];
    }

    void column_widths()
    {
        for (const Row& row : rows) {
            for (const int i : row) {
                const auto [first, last] = box_columns(b, i);
                // A box over several columns would inflate the width that cells are later compared
                // with to tell whether their text fills the column.
                if (first != last)
                    continue;
                const Box& box = b.boxes[std::size_t(i)];
                double& w = m.col_max_width[first];
                w = std::max(w, box.right - box.left);
            }
        }
    }

    // Looks for a line whose cells sit beside a two-line neighbour and so fell between its lines.
    // Such a line has no column in common with the line above or below, has its centre within
    // their joint height, and is close to both with no rule in between. The first and last line
    // cannot qualify.
    bool is_interleaved(int i)
    {
        if (i == 0 || i + 1 >= n)
            return false;
        const ColumnSet& mid = s.row_cols[std::size_t(i)];
        const ColumnSet& above = s.row_cols[std::size_t(i - 1)];
        const ColumnSet& below = s.row_cols[std::size_t(i + 1)];
        if (shares_column(mid, above) || shares_column(mid, below))
            return false;
        const Row& r = rows[std::size_t(i)];
        const Row& up = rows[std::size_t(i - 1)];
        const Row& down = rows[std::size_t(i + 1)];
        const double c = 0.5 * (row_bottom(b, r) + row_top(b, r));
        if (!(row_top(b, up) < c && c < row_bottom(b, down)))
            return false;
        if (row_gap(b, up, r) > 0.6 * mh || row_gap(b, r, down) > 0.6 * mh)
            return false;
        if (rule_between(b, up, r) || rule_between(b, r, down))
            return false;
        // One further sign is required: fewer columns than both neighbours, a heading relation
        // between them, or enough room between them to hold a line. With mh 20 that room must
        // exceed 14.
        if (mid.size() < above.size() && mid.size() < below.size())
            return true;
        if (is_group_header(b, m, up, down))
            return true;
        return row_gap(b, up, down) > 0.7 * mh;
    }

    double column_centre(int c) const
    {
        // Column 1 lies between separators 0 and 1. The outermost columns lack a separator on one
        // side and use the table edge there.
        const double left = c == 0 ? b.min_left : b.separators[std::size_t(c - 1)];
        const double right = c == s.col_count - 1 ? b.max_right : b.separators[std::size_t(c)];
        return 0.5 * (left + right);
    }

    // The distance is 0 when the column centre falls within the box horizontally. On a tie the
    // earlier box of the row wins, and an empty row gives -1.
    int nearest_box(const Row& row, int c) const
    {
        const double centre = column_centre(c);
        int best = -1;
        double best_distance = 0;
        for (const int i : row) {
            const Box& box = b.boxes[std::size_t(i)];
            const double d = box.left > centre ? box.left - centre : box.right < centre ? centre - box.right : 0;
            if (best < 0 || d < best_distance) {
                best = i;
                best_distance = d;
            }
        }
        return best;
    }

    // Stretches the boxes above interleaved row i over adjacent columns that row i + 1 fills but
    // rows i - 1 and i leave empty. With column 2 filled above, 0 in row i and 1 to 3 below, the
    // upper box comes to span 1 to 3 and stops before 0.
    void widen_heading(int i)
    {
        const Row& prev = rows[std::size_t(i - 1)];
        auto free_around = [&](int c) {
            return c >= 0 && c < s.col_count && !s.row_cols[std::size_t(i)].count(c) &&
                   s.row_cols[std::size_t(i + 1)].count(c) && !s.row_cols[std::size_t(i - 1)].count(c);
        };
        const double y0 = row_top(b, prev) + 0.2 * mh;
        const double y1 = row_bottom(b, prev) - 0.2 * mh;
        for (const int box : prev) {
            auto [first, last] = box_columns(b, box);
            // free_around must be tested first: it rejects columns outside the table, which keeps
            // the separator index valid. The nearest_box test gives a free column to one box only,
            // even when two boxes could reach it.
            while (free_around(first - 1) && nearest_box(prev, first - 1) == box &&
                   !v_rule_at(b, b.separators[std::size_t(first - 1)], y0, y1))
                --first;
            while (free_around(last + 1) && nearest_box(prev, last + 1) == box &&
                   !v_rule_at(b, b.separators[std::size_t(last)], y0, y1))
                ++last;
            m.span_override[box] = {first, last};
        }
    }

    void interleaved()
    {
        if (n < 3)
            return;
        for (int i = 1; i + 1 < n; ++i) {
            if (!is_interleaved(i))
                continue;
            // Under a heading, the next line starts the body. This mark later keeps its cells from
            // being paired with lines further down.
            if (is_group_header(b, m, rows[std::size_t(i - 1)], rows[std::size_t(i + 1)]))
                m.after_interleaved.insert(i + 1);
            for (const int box : rows[std::size_t(i)])
                m.extend_down_boxes.insert(box);
            m.interleaved_rows.insert(i);
            widen_heading(i);
        }
    }

    void indexes()
    {
        for (int r = 0; r < n; ++r) {
            for (const int box : rows[std::size_t(r)]) {
                m.row_of_box[box] = r;
                const auto [first, last] = box_columns(b, box);
                // Boxes that span columns get a row index but no column entry, so they are not
                // considered as wrapped text.
                if (first == last)
                    column_boxes[first].push_back(box);
            }
        }
    }

    struct Candidate {
        int a, b_;
        double gap;
    };

    // Tries to separate line spacing from row spacing by the clearest jump in the sorted gaps. For
    // gaps 1, 2, 8, 9 the jump from 2 to 8 gives ratio 10 / 4 = 2.5 and threshold 5, so only the
    // first two pairs merge.
    void merge_pass(const std::vector<Candidate>& candidates, double merge_gap)
    {
        std::vector<double> g;
        for (const Candidate& c : candidates) {
            if (c.gap <= merge_gap)
                g.push_back(c.gap);
        }
        std::sort(g.begin(), g.end());
        bool found = false;
        double hi = 0, lo = 0, ratio = 0;
        // Starting at 1 means that at least two gaps lie below a jump; a single small gap is not
        // enough evidence.
        for (std::size_t k = 1; k + 1 < g.size(); ++k) {
            if (g[k + 1] - g[k] < 2)
                continue;
            const double h = g[k + 1], l = g[k];
            // Negative gaps count as 0, and the added 2 keeps the ratio finite and damps jumps
            // between tiny gaps. Equal ratios are settled by the larger lower gap, then the larger
            // upper one.
            const double rt = (std::max(0.0, h) + 2) / (std::max(0.0, l) + 2);
            if (!found || std::tie(rt, l, h) > std::tie(ratio, lo, hi)) {
                found = true;
                hi = h;
                lo = l;
                ratio = rt;
            }
        }
        // A jump from 10 to 13 gives 15 / 12 = 1.25, which is too weak, so the general limit
        // applies. It also applies in tables with long rules.
        const double threshold = found && !m.has_rules && ratio >= 1.3 ? 0.5 * (hi + lo) : merge_gap;
        for (const Candidate& c : candidates) {
            if (c.gap <= threshold)
                m.merge_pairs.push_back({c.a, c.b_});
        }
    }

    void multi_line_cells(double merge_gap)
    {
        for (auto& [c, boxes] : column_boxes) {
            std::stable_sort(boxes.begin(), boxes.end(),
                             [&](int x, int y) { return b.boxes[std::size_t(x)].top < b.boxes[std::size_t(y)].top; });
            // The text of the upper box picks the list. Each list gets its own threshold, so the
            // spacing of one script does not shift the cut for the other.
            std::vector<Candidate> cjk, other;
            for (std::size_t k = 0; k + 1 < boxes.size(); ++k) {
                const int a = boxes[k], bb = boxes[k + 1];
                const int ra = m.row_of_box[a], rb = m.row_of_box[bb];
                const double gap = b.boxes[std::size_t(bb)].top - b.boxes[std::size_t(a)].bottom;
                if (m.after_interleaved.count(ra) && rb > ra)
                    continue;
                const bool crosses_interleaved =
                    std::any_of(m.interleaved_rows.begin(), m.interleaved_rows.end(),
                                [&](int r) { return std::min(ra, rb) < r && r < std::max(ra, rb); });
                if (crosses_interleaved || ra == rb)
                    continue;
                // A line with few filled columns is probably a continuation. Two well-filled lines
                // are paired only in a table with long rules and at a gap of at most a quarter of
                // mh, where the rules already mark the real row borders.
                const bool sparse = int(s.row_cols[std::size_t(ra)].size()) < s.min_filled ||
                                    int(s.row_cols[std::size_t(rb)].size()) < s.min_filled;
                if (!(sparse || (m.has_rules && gap <= 0.25 * mh)) || rule_between(b, {a}, {bb}))
                    continue;
                (has_cjk(box_text(b.boxes[std::size_t(a)])) ? cjk : other).push_back({a, bb, gap});
            }
            merge_pass(cjk, merge_gap);
            merge_pass(other, merge_gap);
        }
    }

    // Uniting the covered rows is a conflict if a column outside the group would receive boxes
    // from two rows that no merge pair links, since two separate cells would then collapse into
    // one. Boxes of the same row do not conflict with each other.
    bool group_conflicts(const std::vector<int>& group, const std::vector<int>& covered, DisjointSets& sets,
                         const std::vector<bool>& merged)
    {
        std::map<int, std::vector<std::pair<int, int>>> seen;
        for (const int r : covered) {
            for (const int box : rows[std::size_t(r)]) {
                if (std::find(group.begin(), group.end(), box) != group.end())
                    continue;
                const auto [first, last] = box_columns(b, box);
                for (int c = first; c <= last; ++c) {
                    for (const auto& [other_row, other] : seen[c]) {
                        if (other_row == r)
                            continue;
                        const bool joined = merged[std::size_t(other)] && merged[std::size_t(box)] &&
                                            sets.find(other) == sets.find(box);
                        if (!joined)
                            return true;
                    }
                    seen[c].push_back({r, box});
                }
            }
        }
        return false;
    }

    // Chains merge pairs into groups, one per wrapped cell, and unites every row whose centre lies
    // within the group's height, including rows that hold none of its boxes. A conflicting group
    // is split and both parts are examined again.
    void line_groups()
    {
        DisjointSets sets(b.boxes.size());
        std::vector<bool> merged(b.boxes.size(), false);
        for (const auto& [x, y] : m.merge_pairs) {
            merged[std::size_t(x)] = merged[std::size_t(y)] = true;
            sets.unite(x, y);
        }
        std::map<int, std::vector<int>> by_root;
        for (std::size_t i = 0; i < merged.size(); ++i) {
            if (merged[i])
                by_root[sets.find(int(i))].push_back(int(i));
        }
        std::vector<std::vector<int>> stack;
        for (auto& [root, group] : by_root) {
            std::stable_sort(group.begin(), group.end(),
                             [&](int x, int y) { return b.boxes[std::size_t(x)].top < b.boxes[std::size_t(y)].top; });
            stack.push_back(std::move(group));
        }
        while (!stack.empty()) {
            std::vector<int> g = std::move(stack.back());
            stack.pop_back();
            if (g.size() < 2)
                continue;
            double top = FAR, bottom = -FAR;
            for (const int i : g) {
                top = std::min(top, b.boxes[std::size_t(i)].top);
                bottom = std::max(bottom, b.boxes[std::size_t(i)].bottom);
            }
            std::vector<int> covered;
            for (int r = 0; r < n; ++r) {
                const double c = row_centre(b, rows[std::size_t(r)]);
                if (c >= top - 0.1 * mh && c <= bottom + 0.1 * mh)
                    covered.push_back(r);
            }
            if (group_conflicts(g, covered, sets, merged)) {
                int split = -1;
                double widest = 0;
                for (std::size_t k = 0; k + 1 < g.size(); ++k) {
                    const double gap = b.boxes[std::size_t(g[k + 1])].top - b.boxes[std::size_t(g[k])].bottom;
                    // With mh 20 a gap must exceed 5 to be a split point, and the last of equal
                    // widest gaps wins: 4, 9, 9 splits off the final box, which is then dropped as
                    // a group of one. If no gap is wide enough, the rows are united despite the
                    // conflict.
                    if (gap > 0.25 * mh && (split < 0 || gap >= widest)) {
                        split = int(k);
                        widest = gap;
                    }
                }
                if (split >= 0) {
                    stack.emplace_back(g.begin(), g.begin() + split + 1);
                    stack.emplace_back(g.begin() + split + 1, g.end());
                    continue;
                }
            }
            for (const int r : covered)
                m.row_parent.unite(covered.front(), r);
        }
        // The line joins the one above it only; the line below is not united with it here.
        // Interleaved rows start at 1, so k - 1 is valid.
        for (const int k : m.interleaved_rows)
            m.row_parent.unite(k - 1, k);
    }

    const Builder& b;
    const Rows& rows;
    const RowStats& s;
    double mh;
    int n;
    RowMarks m;
    std::map<int, std::vector<int>> column_boxes;
};

} // namespace

// Tells whether upper reads as a heading over the columns of lower rather than as the first line
// of the same cells. It reads col_max_width from the marks, so the widths must be collected before
// it is called.
bool is_group_header(const Builder& b, const RowMarks& m, const Row& upper, const Row& lower)
{
    const double mh = b.median_height;
    bool aligned = false;
    for (const int a : upper) {
        const auto ca = box_columns(b, a);
        const Box& ba = b.boxes[std::size_t(a)];
        const auto width = m.col_max_width.find(ca.first);
        const double widest = width == m.col_max_width.end() ? 0 : width->second;
        // Text that wraps has normally filled its column first, so a short upper box is no sign of
        // wrapping. A column without a recorded width has 0 here and lets every box through.
        if (ba.right - ba.left < 0.75 * widest)
            continue;
        for (const int x : lower) {
            if (box_columns(b, x) != ca)
                continue;
            const Box& bb = b.boxes[std::size_t(x)];
            aligned = aligned || std::abs(ba.left - bb.left) <= 0.3 * mh || std::abs(ba.right - bb.right) <= 0.3 * mh ||
                      std::abs((ba.left + ba.right) / 2 - (bb.left + bb.right) / 2) <= 0.3 * mh;
        }
    }
    // Aligned cells at a small distance look like wrapped text, which overrules the heading signs
    // below.
    if (aligned && row_gap(b, upper, lower) <= 0.5 * mh)
        return false;
    const ColumnSet lower_cols = row_columns(b, lower);
    // Fewer boxes, all above filled columns, is the plain case: one box over column 1 with boxes
    // in 1 and 2 below it counts as a heading.
    if (upper.size() < lower.size()) {
        const ColumnSet upper_cols = row_columns(b, upper);
        if (std::all_of(upper_cols.begin(), upper_cols.end(), [&](int c) { return lower_cols.count(c) > 0; }))
            return true;
    }
    std::set<int> sources;
    for (const int a : upper)
        sources.insert(b.boxes[std::size_t(a)].source);
    // The columns are taken from the source box, which can be wider than the box in the row. Two
    // filled lower columns beneath it are enough.
    for (const int src : sources) {
        const auto [first, last] = box_columns(b, src);
        int covered = 0;
        for (int c = first; c <= last; ++c)
            covered += lower_cols.count(c) ? 1 : 0;
        if (covered >= 2)
            return true;
    }
    return false;
}

RowMarks merge_rows(const Builder& b, const Rows& rows, const RowStats& stats)
{
    return Merger(b, rows, stats).run();
}

} // namespace velqa::text_table::detail
