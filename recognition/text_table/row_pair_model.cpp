// For every pair of adjacent lines: do they belong to one table row? A trained ensemble over 57
// features of the pair and its surroundings decides; without its table only the lines that row
// merging and the ruled bands already united stay together.
#include "recognition/text_table/builder.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

namespace velqa::text_table::detail {

namespace {

constexpr double BASE_THRESHOLD = 0.5;
// A pair that is already united needs a score below -0.5 to be separated, while a new union needs
// at least 0.5. Scores in between leave the pair as it was.
constexpr double UNITED_THRESHOLD = -0.5;
// Index of the row_parent flag in the list that features returns. It has to move along if an entry
// is inserted or removed before it.
constexpr int ALREADY_UNITED = 31;

using Features = std::array<float, TableModels::ROW_PAIR_FEATURES>;

// Looks for a last character that suggests the text runs on in the next line. The empty check
// comes first because back() needs a character.
bool ends_with_continuation(const QString& t)
{
    return !t.isEmpty() && QStringView(u"-,(/、，（&").contains(t.back());
}

bool starts_lowercase(const QString& t)
{
    if (t.isEmpty())
        return false;
    const QChar c = t.front();
    // ASCII is decided by range alone, so digits and punctuation give false; other characters go
    // by their Unicode category.
    if (c.unicode() <= 0x7F)
        return c >= u'a' && c <= u'z';
    return c.category() == QChar::Letter_Lowercase;
}

bool starts_with_bracket(const QString& t)
{
    return !t.isEmpty() && QStringView(u"([（【「").contains(t.front());
}

bool looks_numeric(const QString& t)
{
    // The pattern is anchored at both ends, so one letter makes the text non-numeric: "-12.5%"
    // matches, "12 kg" does not. Digits are not required, so a lone "." matches too. Being static,
    // it is compiled once.
    static const QRegularExpression pattern(QString::fromUtf16(u"^[-+±−$€£¥￥]?[\\d.,，．%‰ ]+[%‰]?$"));
    return pattern.match(t).hasMatch();
}

// Gathers statistics over all the gaps on construction, then describes each adjacent pair by
// numbers relative to the text height, the column count and the neighbouring lines. It expects the
// marks to be complete: unions, merge pairs, box rows and ruled bands are read here, and no union
// is added.
class PairModel {
  public:
    PairModel(const Builder& b, const Rows& rows, const RowStats& s, RowMarks& m)
        : b(b), rows(rows), s(s), m(m), mh(b.median_height), n(int(rows.size()))
    {
        for (int i = 0; i + 1 < n; ++i)
            gaps.push_back(row_gap(b, rows[std::size_t(i)], rows[std::size_t(i + 1)]));
        gap_statistics();
        // -1 means not computed yet; fill replaces it on first use.
        fills.assign(std::size_t(n), -1);
        for (const Row& row : rows) {
            for (const int box : row)
                texts[box] = box_text(b.boxes[std::size_t(box)]);
        }
    }

    // Entry i of the result concerns rows i and i + 1. Decisions are not written back to the
    // marks, so an earlier answer does not influence a later pair.
    std::vector<bool> decide()
    {
        std::vector<bool> decisions;
        const TreeEnsemble& model = b.models->row_pair;
        for (int i = 0; i + 1 < n; ++i) {
            const Features f = features(i);
            record_decision(b, TableDecision::Kind::row_pair, f, {&rows[std::size_t(i)], &rows[std::size_t(i + 1)]});
            const bool united = f[ALREADY_UNITED] == 1;
            // Without a model, 0.0 passes the -0.5 limit and -1.0 fails the 0.5 limit, so existing
            // unions are simply repeated.
            const double score = model.empty() ? (united ? 0.0 : -1.0) : model.evaluate(f);
            decisions.push_back(score >= (united ? UNITED_THRESHOLD : BASE_THRESHOLD));
        }
        return decisions;
    }

  private:
    // Summarises the gaps so that a pair can be judged against the whole table. With a single gap
    // the split loop does not run, so split_gap is that gap and separation keeps its default of 1.
    void gap_statistics()
    {
        median_row_gap = median(gaps);
        sorted = gaps;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t count = sorted.size();
        if (count > 0) {
            // The index is rounded down: ten gaps give the ninth smallest, five give the largest.
            q80 = sorted[std::min(4 * count / 5, count - 1)];
            split_gap = sorted[count - 1];
        }
        double best = -1;
        // Tries every cut of the sorted gaps into a small and a large class and keeps the one with
        // the greatest weighted squared distance between the means. For 2, 2, 10, 10 the middle
        // cut scores 2 * 2 * 64 = 256, so split_gap is 6 and separation is 8 / mh. Equal gaps give
        // separation 0.
        for (std::size_t k = 1; k < count; ++k) {
            double m1 = 0, m2 = 0;
            for (std::size_t j = 0; j < k; ++j)
                m1 += sorted[j];
            for (std::size_t j = k; j < count; ++j)
                m2 += sorted[j];
            m1 /= double(k);
            m2 /= double(count - k);
            const double d = m2 - m1;
            const double score = double(k) * double(count - k) * d * d;
            if (score > best) {
                best = score;
                split_gap = 0.5 * (sorted[k - 1] + sorted[k]);
                separation = d / mh;
            }
        }
        // Takes the first rule in list order that is more than half a text height from the table's
        // top and bottom and has at least two rows starting below it. This leaves out the outer
        // border and a rule above a lone last line.
        for (const double y : m.rule_ys) {
            if (!(b.min_top + 0.5 * mh < y && y < b.max_bottom - 0.5 * mh))
                continue;
            const auto below = std::count_if(rows.begin(), rows.end(), [&](const Row& r) { return row_top(b, r) > y; });
            if (below >= 2) {
                first_interior_rule = y;
                has_interior_rule = true;
                break;
            }
        }
    }

    // Cached because each inner row is asked for twice, as the lower row of one pair and the upper
    // row of the next.
    double fill(int i)
    {
        double& f = fills[std::size_t(i)];
        if (f < 0)
            f = fill_level(b, rows[std::size_t(i)], b.min_left, b.max_right);
        return f;
    }

    double fraction(const Row& row, const std::function<bool(int)>& test) const
    {
        if (row.empty())
            return 0;
        return double(std::count_if(row.begin(), row.end(), test)) / double(row.size());
    }

    double box_heights(const Row& row) const
    {
        std::vector<double> h;
        for (const int i : row)
            h.push_back(b.boxes[std::size_t(i)].bottom - b.boxes[std::size_t(i)].top);
        return median(h);
    }

    // An unknown column yields 0, which makes wide_in_column true for any box that starts there.
    double widest(int c) const
    {
        const auto it = m.col_max_width.find(c);
        return it == m.col_max_width.end() ? 0 : it->second;
    }

    bool wide_in_column(int box) const
    {
        const Box& bx = b.boxes[std::size_t(box)];
        return bx.right - bx.left >= 0.75 * widest(box_columns(b, box).first);
    }

    const ColumnSet& cols(int r) const { return s.row_cols[std::size_t(r)]; }

    Features features(int i)
    {
        const Row& a = rows[std::size_t(i)];
        const Row& bb = rows[std::size_t(i + 1)];
        const double cc = s.col_count;
        // Both sets have to iterate in ascending order, because std::includes further down works
        // on sorted ranges only.
        const ColumnSet& ca = cols(i);
        const ColumnSet& cb = cols(i + 1);
        int common = 0;
        for (const int c : ca)
            common += cb.count(c) ? 1 : 0;
        const bool last_pair = i + 1 == n - 1;

        // Column pairs: each single-column box of the lower row with the first upper box in
        // exactly that column.
        int singles_b = 0, aligned = 0, left_aligned = 0, centre_aligned = 0, pairs = 0;
        double min_gap = 0, max_gap = 0;
        for (const int y : bb) {
            const auto [c, last] = box_columns(b, y);
            if (c != last)
                continue;
            ++singles_b;
            const auto partner = std::find_if(a.begin(), a.end(), [&](int x) {
                return box_columns(b, x) == std::pair{c, c};
            });
            if (partner == a.end())
                continue;
            const Box& px = b.boxes[std::size_t(*partner)];
            const Box& py = b.boxes[std::size_t(y)];
            const double gap = py.top - px.bottom;
            // The first pair sets both extremes, so pairs may be incremented only after these two
            // lines. If no pair is found, the features use 9 in place of the gaps.
            min_gap = pairs == 0 ? gap : std::min(min_gap, gap);
            max_gap = pairs == 0 ? gap : std::max(max_gap, gap);
            ++pairs;
            const bool left = std::abs(px.left - py.left) <= 0.3 * mh;
            const bool right = std::abs(px.right - py.right) <= 0.3 * mh;
            // The halving is left out on both sides: sums of edges within 0.6 mh mean centres
            // within 0.3 mh.
            const bool centre = std::abs((px.left + px.right) - (py.left + py.right)) <= 0.6 * mh;
            left_aligned += left ? 1 : 0;
            centre_aligned += centre ? 1 : 0;
            // Alignment counts only if the upper box takes up three quarters of the column's
            // widest cell, as text that wraps would. left_aligned and centre_aligned ignore this
            // condition.
            aligned += px.right - px.left >= 0.75 * widest(c) && (left || right || centre) ? 1 : 0;
        }
        int singles_a = 0, wide_a = 0;
        for (const int x : a) {
            const auto [c, last] = box_columns(b, x);
            if (c != last)
                continue;
            ++singles_a;
            wide_a += wide_in_column(x) ? 1 : 0;
        }
        const double gi = gaps[std::size_t(i)];
        // Becomes the smaller of the two adjacent gaps, capped at 9 mh. With just two rows there
        // is no adjacent gap and the cap itself remains.
        double least = 9 * mh;
        if (i > 0)
            least = std::min(least, gaps[std::size_t(i - 1)]);
        if (!last_pair)
            least = std::min(least, gaps[std::size_t(i + 1)]);
        // Walks up from row i through the rows united with it, row i included, and collects their
        // columns. If row 1 fills 1 and 2, row 2 fills 0 and the two are united, a row 3 with
        // column 1 scores one hit here, although it has nothing in common with row 2.
        ColumnSet block;
        for (int k = i; k >= 0 && m.row_parent.same(k, i); --k)
            block.insert(cols(k).begin(), cols(k).end());
        int in_block = 0;
        for (const int c : cb)
            in_block += block.count(c) ? 1 : 0;
        // Strictly smaller gaps only, so the pair's own gap and its equals do not raise the rank.
        const auto less = std::count_if(sorted.begin(), sorted.end(), [&](double g) { return g < gi; });
        const bool pair_merged = std::any_of(m.merge_pairs.begin(), m.merge_pairs.end(), [&](const auto& p) {
            return m.row_of_box[p.first] == i && m.row_of_box[p.second] == i + 1;
        });
        // Share of columns that x and y both fill but not_in lacks, a hint that the row in between
        // is partial. In a table of four columns, x {0, 1, 2}, y {0, 1} and not_in {0} leave
        // column 1, which gives 0.25.
        auto gap_between = [&](int k, const ColumnSet& x, const ColumnSet& y, const ColumnSet& not_in) {
            Q_UNUSED(k);
            int count = 0;
            for (const int c : x)
                count += y.count(c) && !not_in.count(c) ? 1 : 0;
            return count / cc;
        };
        Row both = a;
        both.insert(both.end(), bb.begin(), bb.end());
        const bool ruled_bands = !m.rule_ys.empty();
        // Read even when there are no ruled bands, so row_band needs an entry for every row.
        const int band_a = m.row_band[std::size_t(i)];
        const auto band_rows = m.band_count.find(band_a);

        // The model knows a feature by its position alone, so the order must match the trained
        // table. A missing entry would go unnoticed, since the array fills up with zeros. Values
        // such as -9, 9 and -1 stand for absent neighbours, pairs or bands. The division by n - 1
        // is sound because a pair implies at least two rows.
        return {float(gi / mh),
                float(i == 0 ? -9 : gaps[std::size_t(i - 1)] / mh),
                float(last_pair ? -9 : gaps[std::size_t(i + 1)] / mh),
                float((gi - median_row_gap) / mh),
                float(m.has_gap_stat ? (gi - m.typical_gap) / mh : -9),
                float(pairs ? min_gap / mh : 9),
                float(pairs ? max_gap / mh : 9),
                float(box_heights(a) / mh),
                float(box_heights(bb) / mh),
                float(ca.size() / cc),
                float(cb.size() / cc),
                float(common / cc),
                float(std::includes(ca.begin(), ca.end(), cb.begin(), cb.end()) ? 1 : 0),
                float(std::includes(cb.begin(), cb.end(), ca.begin(), ca.end()) ? 1 : 0),
                float((double(cb.size()) - common) / cc),
                float((double(ca.size()) - common) / cc),
                float(a.size()),
                float(bb.size()),
                float(cc),
                float(rule_between(b, a, bb) ? 1 : 0),
                float(h_rule_near(b, row_bottom(b, a), row_top(b, bb), b.min_left, b.max_right, 0.5 * b.table_width)
                          ? 1
                          : 0),
                float(m.has_rules ? 1 : 0),
                float(b.ruled ? 1 : 0),
                float(!ruled_bands                               ? -1
                      : band_a == m.row_band[std::size_t(i + 1)] ? 1
                                                                 : 0),
                float(!ruled_bands                      ? 0
                      : band_rows == m.band_count.end() ? 0
                                                        : band_rows->second),
                float(singles_b ? double(aligned) / singles_b : 0),
                float(singles_a ? double(wide_a) / singles_a : 0),
                float(singles_b ? double(left_aligned) / singles_b : 0),
                float(std::min(i, 6)),
                float(double(i) / (n - 1)),
                float(has_interior_rule && first_interior_rule > row_bottom(b, bb) ? 1 : 0),
                float(m.row_parent.same(i, i + 1) ? 1 : 0),
                float(is_group_header(b, m, a, bb) ? 1 : 0),
                float(pair_merged ? 1 : 0),
                float(fraction(both, [&](int x) { return has_cjk(texts[x]); })),
                float(fraction(a, [&](int x) { return ends_with_continuation(texts[x]); })),
                float(fraction(bb, [&](int x) { return starts_lowercase(texts[x]); })),
                float(fraction(bb, [&](int x) { return starts_with_bracket(texts[x]); })),
                float(fraction(a, [&](int x) { return looks_numeric(texts[x]); })),
                float(fraction(bb, [&](int x) { return looks_numeric(texts[x]); })),
                float(std::abs(fill(i + 1) - fill(i))),
                float(n),
                float(singles_b ? double(centre_aligned) / singles_b : 0),
                float(sorted.empty() ? 0 : double(less) / double(sorted.size())),
                float((gi - q80) / mh),
                float((gi - split_gap) / mh),
                float(separation),
                float((gi - least) / mh),
                float(cb.empty() ? 0 : double(in_block) / double(cb.size())),
                float(in_block),
                float(m.interleaved_rows.count(i) ? 1 : 0),
                float(m.interleaved_rows.count(i + 1) ? 1 : 0),
                float(m.after_interleaved.count(i + 1) ? 1 : 0),
                float(i == 0 ? -1 : cols(i - 1).size() / cc),
                float(i + 2 >= n ? -1 : cols(i + 2).size() / cc),
                float(i > 0 ? gap_between(i, cols(i - 1), cols(i + 1), cols(i)) : 0),
                float(i + 2 < n ? gap_between(i, cols(i), cols(i + 2), cols(i + 1)) : 0)};
    }

    const Builder& b;
    const Rows& rows;
    const RowStats& s;
    RowMarks& m;
    double mh;
    int n;
    std::vector<double> gaps;
    std::vector<double> sorted;
    double median_row_gap = 0;
    double q80 = 0;
    double split_gap = 0;
    double separation = 1.0;
    bool has_interior_rule = false;
    double first_interior_rule = 0;
    std::vector<double> fills;
    std::map<int, QString> texts;
};

} // namespace

// Returns one decision fewer than there are rows, and an empty list for zero or one row. Call it
// after merge_rows, whose marks it reads.
std::vector<bool> row_pair_decisions(Builder& b, const Rows& rows, const RowStats& stats, RowMarks& m)
{
    if (rows.size() < 2)
        return {};
    return PairModel(b, rows, stats, m).decide();
}

} // namespace velqa::text_table::detail
