// Bands between long horizontal rules: in tables whose bands hold few lines, the lines of one
// interior band are one table row even when a cell wraps. The bands also feed the row-pair model.
#include "recognition/text_table/builder.h"

#include <algorithm>
#include <cmath>

namespace velqa::text_table::detail {

namespace {

// Works through one table's rows in three steps whose order matters: assign_bands numbers the
// bands, collect_rules uses those numbers to mark bands that shorter rules divide, and join_bands
// unites neighbouring rows in the bands left over. Results go into the caller's RowMarks; the
// containers declared below are scratch data for a single run.
class Bands {
  public:
    Bands(const Builder& b, const Rows& rows, const RowStats& stats, RowMarks& m)
        : b(b), rows(rows), s(stats), m(m), mh(b.median_height), n(int(rows.size()))
    {
    }

    // join_bands may return early, but rule_ys, row_band and band_count are filled by then, so the
    // band data is available even when no rows are joined.
    void run()
    {
        assign_bands();
        collect_rules();
        join_bands();
    }

  private:
    void assign_bands()
    {
        // The set sorts the positions and drops those equal after round_even. The lower_bound
        // search below depends on that ascending order.
        std::set<double> ys;
        for (const Rule& r : b.h_rules) {
            if (b.min_top - 1.5 * mh < r.pos && r.pos < b.max_bottom + 1.5 * mh &&
                r.end - r.start >= 0.5 * b.table_width)
                ys.insert(round_even(r.pos));
        }
        m.rule_ys.assign(ys.begin(), ys.end());
        m.row_band.clear();
        m.band_count.clear();
        for (const Row& row : rows) {
            const double c = row_centre(b, row);
            // A row's band is the number of long rules strictly above its centre. With rule_ys 10,
            // 50 and 90, a centre at 30 gives band 1, one exactly at 50 also gives 1, and one at
            // 95 gives 3.
            const int band = int(std::lower_bound(m.rule_ys.begin(), m.rule_ys.end(), c) - m.rule_ys.begin());
            m.row_band.push_back(band);
            ++m.band_count[band];
        }
    }

    // A rectangle drawn tightly around one text is a frame, not a row rule.
    bool is_tight_frame(const Rule& r) const
    {
        // A vertical rule that meets either end and runs more than 3 px past the line on both
        // sides shows that the line belongs to a grid, so no text box needs checking.
        for (const Rule& v : b.v_rules) {
            const bool at_end = std::abs(v.pos - r.start) <= 3 || std::abs(v.pos - r.end) <= 3;
            if (at_end && v.start < r.pos - 3 && v.end > r.pos + 3)
                return false;
        }
        for (const Row& row : rows) {
            for (const int i : row) {
                const Box& box = b.boxes[std::size_t(i)];
                // A frame is hardly wider than its text: the rule may stick out by at most 0.8 of
                // the median height on either side.
                if (!(r.start >= box.left - 0.8 * mh && r.end <= box.right + 0.8 * mh))
                    continue;
                const double centre = 0.5 * (box.top + box.bottom);
                // The rule must sit near one edge of the text, and the loop below looks for its
                // partner on the other side of the centre. With mh 20 and a box from 100 to 120, a
                // rule at 97 is an upper one, and a rule at 123 sharing its left or right end
                // within 3 px completes the frame.
                const bool upper = box.top - 0.25 * mh < r.pos && r.pos <= centre;
                const bool lower = centre <= r.pos && r.pos < box.bottom + 0.25 * mh;
                if (!upper && !lower)
                    continue;
                for (const Rule& q : b.h_rules) {
                    if (!(std::abs(q.start - r.start) <= 3 || std::abs(q.end - r.end) <= 3))
                        continue;
                    if (upper && centre < q.pos && q.pos < box.bottom + 0.25 * mh)
                        return true;
                    if (lower && box.top - 0.25 * mh < q.pos && q.pos < centre)
                        return true;
                }
            }
        }
        return false;
    }

    void collect_rules()
    {
        col_edges.push_back(b.min_left);
        col_edges.insert(col_edges.end(), b.separators.begin(), b.separators.end());
        col_edges.push_back(b.max_right);
        for (const Rule& r : b.h_rules) {
            if (is_tight_frame(r))
                continue;
            // Kept before the position and length checks below, because join_bands applies its own
            // limits when it looks for rules between two rows.
            frame_free.push_back(r);
            if (!(b.min_top < r.pos && r.pos < b.max_bottom && r.end - r.start >= 1.5 * mh))
                continue;
            const bool near_long =
                std::any_of(m.rule_ys.begin(), m.rule_ys.end(), [&](double y) { return std::abs(y - r.pos) <= 3; });
            if (near_long)
                continue;
            bool covers_column = false;
            for (std::size_t k = 0; k + 1 < col_edges.size(); ++k) {
                covers_column = covers_column ||
                                std::min(col_edges[k + 1], double(r.end)) - std::max(col_edges[k], double(r.start)) >=
                                    0.8 * (col_edges[k + 1] - col_edges[k]);
            }
            // A rule covering at least 80% of some column divides the band it lies in. Long rules
            // within 3 px were ruled out above, so counting those before r.pos - 3 yields the band
            // number: with long rules at 10, 50 and 90, a short one at 30 marks band 1.
            if (covers_column)
                structured.insert(
                    int(std::count_if(m.rule_ys.begin(), m.rule_ys.end(), [&](double y) { return y < r.pos - 3; })));
        }
    }

    // Interior bands have a long rule on both sides. Three rules make bands 0 to 3, of which 1 and
    // 2 are interior.
    bool interior(int band) const { return band > 0 && band < int(m.rule_ys.size()); }

    // Collects signs that a band holds several table rows. Crossed rows are recorded per row and
    // block only the pairs they belong to, while an entry in structured excludes the whole band
    // from joining.
    void mark_structure(std::vector<bool>& crossed)
    {
        for (int r = 0; r < n; ++r) {
            const double top = row_top(b, rows[std::size_t(r)]);
            const double bottom = row_bottom(b, rows[std::size_t(r)]);
            // The 2 px margin keeps a rule that merely touches the top or bottom of the text from
            // counting as crossing it.
            crossed[std::size_t(r)] = std::any_of(m.rule_ys.begin(), m.rule_ys.end(),
                                                  [&](double y) { return top + 2 < y && y < bottom - 2; });
        }
        for (int i = 0; i < n; ++i) {
            for (const int box : rows[std::size_t(i)]) {
                const auto [first, last] = box_columns(b, box);
                if (first >= last)
                    continue;
                for (int j = i + 1; j < n; ++j) {
                    if (m.row_band[std::size_t(j)] != m.row_band[std::size_t(i)])
                        continue;
                    const ColumnSet& cols = s.row_cols[std::size_t(j)];
                    const auto within =
                        std::count_if(cols.begin(), cols.end(), [&](int c) { return c >= first && c <= last; });
                    // A box over several columns with a lower row filling two or more of them
                    // looks like a heading above its subheadings, which must remain separate rows.
                    if (within >= 2)
                        structured.insert(m.row_band[std::size_t(i)]);
                }
            }
        }
        for (const auto& [band, count] : m.band_count) {
            std::vector<int> members;
            for (int r = 0; r < n; ++r) {
                if (m.row_band[std::size_t(r)] == band)
                    members.push_back(r);
            }
            if (members.size() < 2)
                continue;
            double top = FAR, bottom = -FAR;
            for (const int r : members) {
                top = std::min(top, row_top(b, rows[std::size_t(r)]));
                bottom = std::max(bottom, row_bottom(b, rows[std::size_t(r)]));
            }
            const double centre = 0.5 * (top + bottom);
            // Starts from the columns of the band's first row and grows row by row, so each box is
            // compared with the rows above it in the band.
            ColumnSet used = s.row_cols[std::size_t(members.front())];
            for (std::size_t k = 1; k < members.size(); ++k) {
                const int r = members[k];
                for (const int box : rows[std::size_t(r)]) {
                    const auto [first, last] = box_columns(b, box);
                    bool in_used = false;
                    for (int c = first; c <= last; ++c)
                        in_used = in_used || used.count(c) > 0;
                    if (first <= last && in_used)
                        continue;
                    const Box& bx = b.boxes[std::size_t(box)];
                    // A lower box in columns still unused above is accepted if it is vertically
                    // centred in the band, like a short cell beside a wrapped one. With mh 20, a
                    // centre more than 7 px off the band's centre marks the band as structured.
                    // Boxes without a column take this test too.
                    if (std::abs(0.5 * (bx.top + bx.bottom) - centre) > 0.35 * mh)
                        structured.insert(band);
                }
                used.insert(s.row_cols[std::size_t(r)].begin(), s.row_cols[std::size_t(r)].end());
            }
        }
    }

    bool neighbours_sparse(int k) const
    {
        // A row beyond either end of the table counts as sparse, so the first and last rows can
        // pass.
        const auto sparse = [&](int r) {
            return r < 0 || r >= n || int(s.row_cols[std::size_t(r)].size()) < s.min_filled;
        };
        return sparse(k - 1) && sparse(k + 1);
    }

    void join_bands()
    {
        std::vector<int> counts;
        for (const auto& [band, count] : m.band_count) {
            if (interior(band))
                counts.push_back(count);
        }
        // Fewer than three occupied interior bands are too few to judge how the table uses its
        // rules.
        if (counts.size() < 3)
            return;
        std::sort(counts.begin(), counts.end());
        // For an even number of bands this picks the upper of the two middle values: counts 1, 2,
        // 2, 5 give 2, and joining goes on.
        if (counts[counts.size() / 2] > 3)
            return;
        std::vector<bool> crossed(std::size_t(n), false);
        mark_structure(crossed);
        std::vector<double> band_gaps;
        for (int i = 1; i < n; ++i) {
            if (m.row_band[std::size_t(i)] != m.row_band[std::size_t(i - 1)])
                band_gaps.push_back(row_gap(b, rows[std::size_t(i - 1)], rows[std::size_t(i)]));
        }
        std::sort(band_gaps.begin(), band_gaps.end());
        // The typical distance between rows that a long rule separates, the yardstick for the gaps
        // inside a band. If it is not clearly above zero, wrapped lines cannot be told from
        // separate rows by distance and nothing is joined.
        const double median_band_gap = band_gaps.empty() ? 0 : band_gaps[band_gaps.size() / 2];
        if (!(median_band_gap > 0.2 * mh))
            return;
        for (int i = 1; i < n; ++i) {
            const int band = m.row_band[std::size_t(i)];
            if (band != m.row_band[std::size_t(i - 1)] || structured.count(band) || !interior(band))
                continue;
            if (crossed[std::size_t(i)] || crossed[std::size_t(i - 1)])
                continue;
            // If either row of the pair is interleaved, the rows around that one must be sparse;
            // when both are, row i is the one checked.
            if (m.interleaved_rows.count(i) ? !neighbours_sparse(i)
                                            : m.interleaved_rows.count(i - 1) && !neighbours_sparse(i - 1))
                continue;
            const Row& up = rows[std::size_t(i - 1)];
            const Row& down = rows[std::size_t(i)];
            const double g = row_gap(b, up, down);
            // With mh 20 and a median band gap of 12, lines join when their gap is below 8.4. The
            // first test also admits nearly touching or overlapping lines, here up to 2.
            if (!(g <= 0.1 * mh || g < 0.7 * median_band_gap))
                continue;
            const double lo = row_bottom(b, up) - 2;
            const double hi = row_top(b, down) + 2;
            const bool ruled_apart = std::any_of(frame_free.begin(), frame_free.end(), [&](const Rule& q) {
                // The gap is widened by 2 px at both ends, which also leaves a window to search
                // when the two rows overlap slightly.
                return lo <= q.pos && q.pos <= hi &&
                       std::min(b.max_right, double(q.end)) - std::max(b.min_left, double(q.start)) >= 1.5 * mh;
            });
            if (ruled_apart)
                continue;
            // Only neighbours are united, so a cell wrapped over three lines is joined through two
            // successive pairs.
            m.row_parent.unite(i - 1, i);
            m.extend_down_boxes.insert(up.begin(), up.end());
            m.extend_down_boxes.insert(down.begin(), down.end());
        }
    }

    const Builder& b;
    const Rows& rows;
    const RowStats& s;
    RowMarks& m;
    double mh;
    int n;
    std::vector<double> col_edges;
    std::vector<Rule> frame_free;
    std::set<int> structured;
};

} // namespace

void find_ruled_bands(const Builder& b, const Rows& rows, const RowStats& stats, RowMarks& m)
{
    Bands(b, rows, stats, m).run();
}

} // namespace velqa::text_table::detail
