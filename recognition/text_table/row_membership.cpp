// The final say on which visual rows form the table, and which lines around it are its caption
// and its notes, by two trained models over row and line features. Without their tables the
// heuristic rows stand and no caption or note is taken.
#include "recognition/text_table/builder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velqa::text_table::detail {

namespace {

// The two limits favour the heuristic choice: a row already in the table stays down to -0.5, while
// one outside needs 0.5. A score of 0 changes nothing.
constexpr double ROW_IN_THRESHOLD = -0.5;
constexpr double ROW_OUT_THRESHOLD = 0.5;
constexpr double LINE_THRESHOLD = 0.5;
constexpr int CAPTION_SEARCH = 4;
constexpr int NOTE_SEARCH = 3;

// The number of characters other than spaces, up to a cap, and the shares of digits and CJK among
// them, from 0 to 1.
struct CharStats {
    double chars = 0;
    double digits = 0;
    double cjk = 0;
};

CharStats char_stats(const QString& text)
{
    int n = 0, digits = 0, cjk = 0;
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        ++n;
        digits += c.isDigit() ? 1 : 0;
        cjk += is_cjk(c) ? 1 : 0;
    }
    if (n == 0)
        return {};
    // Only the count is capped. A text of 400 characters with 100 digits gives 300 and 0.25.
    return {double(std::min(n, 300)), double(digits) / n, double(cjk) / n};
}

// Just the beginning is compared, ignoring case, so a text starting with "Notebook" counts as
// marked by "Note".
bool starts_with_any(const QString& text, std::initializer_list<const char16_t*> markers)
{
    return std::any_of(markers.begin(), markers.end(),
                       [&](const char16_t* m) { return text.startsWith(QString::fromUtf16(m), Qt::CaseInsensitive); });
}

bool note_marked(const QString& text)
{
    return starts_with_any(text, {u"*", u"※", u"注", u"Note", u"Source", u"来源", u"資料", u"出典", u"出所", u"备注"});
}

bool caption_marked(const QString& text)
{
    return starts_with_any(text, {u"Table", u"表", u"Fig", u"图", u"圖"});
}

bool ends_with_any(const QString& text, QChar a, QChar b)
{
    return !text.isEmpty() && (text.back() == a || text.back() == b);
}

// The horizontal extent of a row and the heights of its boxes. A row without boxes keeps left
// above right.
struct RowShape {
    double left = FAR;
    double right = -FAR;
    double h_median = 0;
    double h_max = 0;
};

RowShape shape_of(const Builder& b, const Row& row)
{
    RowShape s;
    std::vector<double> heights;
    for (const int i : row) {
        const Box& box = b.boxes[std::size_t(i)];
        s.left = std::min(s.left, box.left);
        s.right = std::max(s.right, box.right);
        heights.push_back(box.bottom - box.top);
        s.h_max = std::max(s.h_max, box.bottom - box.top);
    }
    s.h_median = median(heights);
    return s;
}

double largest(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// The share is taken of the first set, so the order of arguments matters: {0, 1, 2} with {1, 2, 3,
// 4} gives 2/3, and the other way round 2/4. An empty first set gives 0.
double shared_columns(const ColumnSet& of, const ColumnSet& with)
{
    int n = 0;
    for (const int c : of)
        n += with.count(c) ? 1 : 0;
    return double(n) / std::max<double>(1, double(of.size()));
}

// Measures the visual rows once, then scores each row and finally the lines next to the rows
// chosen. It keeps references to the builder, the rows and the callback, so it must not outlive
// them.
class Selection {
  public:
    Selection(Builder& b, const Rows& visual, const std::function<int(const Row&)>& crossed)
        : b(b), v(visual), crossed(crossed), n(int(visual.size())), mh(b.median_height)
    {
        for (const Row& row : v) {
            for (const int i : row) {
                l = std::min(l, b.boxes[std::size_t(i)].left);
                r = std::max(r, b.boxes[std::size_t(i)].right);
            }
        }
        // The width covers the visual rows as a whole, not just the heuristic table. At least 1,
        // because features are divided by it.
        wd = std::max(1.0, r - l);
        for (const Rule& rule : b.h_rules) {
            if (rule.end - rule.start >= 0.5 * wd)
                long_rules.push_back(rule.pos);
        }
        // Sorted so that front() is the highest long rule and back() the lowest, as the frame
        // features expect.
        std::sort(long_rules.begin(), long_rules.end());
        // gaps[i] lies between rows i and i + 1, so there is one entry fewer than there are rows.
        for (int i = 0; i + 1 < n; ++i)
            gaps.push_back(row_gap(b, v[std::size_t(i)], v[std::size_t(i + 1)]));
        medgap = median(gaps);
        std::vector<double> counts;
        for (const Row& row : v)
            counts.push_back(double(row.size()));
        medsegs = median(counts);
        // -1 means not measured yet. It cannot clash with a result, since fill_level returns 0 to
        // 255.
        fills.assign(std::size_t(n), -1);
        for (const Row& row : v)
            cols.push_back(row_columns(b, row));
    }

    Rows select(const Rows& table)
    {
        // With an empty table, last is below first, so no row passes the test for being inside.
        int first = -1, last = -2;
        if (!table.empty()) {
            // The table is located by its first row and must be an unbroken run of the visual
            // rows, because last is worked out from its size. If that row is not found, the table
            // is returned as it came and the caption and note lines are not touched.
            const auto at = std::find(v.begin(), v.end(), table.front());
            if (at == v.end())
                return table;
            first = int(at - v.begin());
            last = first + int(table.size()) - 1;
        }
        const int s = int(b.separators.size());
        std::vector<bool> kept(static_cast<std::size_t>(n), false);
        scores.assign(std::size_t(n), 0);
        for (int i = 0; i < n; ++i) {
            const bool in = first <= i && i <= last;
            const TreeEnsemble& model = b.models->row_membership;
            const auto features = row_features(i, first, last);
            // Recorded before the model is consulted, so the features are reported even when there
            // is no model.
            record_decision(b, TableDecision::Kind::row_membership, features, {&v[std::size_t(i)]});
            // Without a model, 1 and 0 fall on the proper sides of both limits and reproduce the
            // heuristic rows.
            const double score = model.empty() ? (in ? 1.0 : 0.0) : model.evaluate(features);
            scores[std::size_t(i)] = score;
            // A row from outside must also keep the count from crossed below a limit, which is 2
            // for up to eight separators and a third of them beyond that. Rows already inside are
            // not held to it.
            kept[std::size_t(i)] = in ? score >= ROW_IN_THRESHOLD
                                      : score >= ROW_OUT_THRESHOLD && crossed(v[std::size_t(i)]) < std::max(s / 3, 2);
        }
        // Only the first and last kept rows matter. If rows 2, 3 and 5 are kept, the table is 2 to
        // 5 and row 4 comes along despite its score.
        int k = -1, p = -1;
        for (int i = 0; i < n; ++i) {
            if (kept[std::size_t(i)]) {
                k = k < 0 ? i : k;
                p = i;
            }
        }
        // If the model rejects every row, the heuristic table stands. If there was none, the empty
        // table goes back.
        if (k < 0) {
            if (first < 0)
                return table;
            k = first;
            p = last;
        }
        // Has to follow the scoring loop, because line_features reads scores.
        find_caption_and_notes(k, p, first, last);
        return Rows(v.begin() + k, v.begin() + p + 1);
    }

  private:
    // Measured on first use and kept, since the features of a row also ask for its neighbours'
    // fill and each measurement walks over pixels.
    double fill(int i)
    {
        double& f = fills[std::size_t(i)];
        if (f < 0)
            f = fill_level(b, v[std::size_t(i)], l, r);
        return f;
    }

    bool long_rule_in(double lo, double hi) const
    {
        return std::any_of(long_rules.begin(), long_rules.end(), [&](double y) { return lo <= y && y <= hi; });
    }

    // The model knows the values by position alone, so their order and number must stay as they
    // are. Lengths are mostly divided by the median height or the table width, so the scale of the
    // image matters little. Where there is no row above or below, -9 or -1 fills the place.
    std::array<float, TableModels::ROW_MEMBERSHIP_FEATURES> row_features(int i, int first, int last)
    {
        const Row& row = v[std::size_t(i)];
        const RowShape shape = shape_of(b, row);
        const double top = row_top(b, row);
        const double bottom = row_bottom(b, row);
        const std::vector<double> runs = text_runs(b, row);
        const QString text = row_text(b, row);
        const CharStats cs = char_stats(text);
        const int s = int(b.separators.size());
        int straddle = 0;
        // Counts separators, not words: one that cuts through several words of the row adds one. A
        // word must reach more than a pixel past the separator on both sides.
        for (const double x : b.separators) {
            bool crosses = false;
            for (const int k : row) {
                for (const Word& w : b.boxes[std::size_t(k)].words)
                    crosses = crosses || (w.left + 1 < x && x < w.right - 1);
            }
            straddle += crosses ? 1 : 0;
        }
        // The first and last rows have no neighbour, so the search for a rule beyond them reaches
        // two median heights instead.
        const double u = i == 0 ? top - 2 * mh : row_bottom(b, v[std::size_t(i - 1)]);
        const double t = i + 1 == n ? bottom + 2 * mh : row_top(b, v[std::size_t(i + 1)]);
        const bool framed = long_rules.size() >= 2;
        // A single vertical rule has to run along the row's height, give or take 0.2 of the median
        // height at each end. It may lie up to one median height outside the rows.
        const bool vrule = std::any_of(b.v_rules.begin(), b.v_rules.end(), [&](const Rule& rule) {
            return l - mh < rule.pos && rule.pos < r + mh && rule.start <= top + 0.2 * mh &&
                   rule.end >= bottom - 0.2 * mh;
        });
        const bool last_row = i + 1 == n;
        return {float(std::min(i, 6)),
                float(std::min(n - i - 1, 6)),
                float(n),
                float(row.size()),
                float((shape.right - shape.left) / wd),
                float((shape.left - l) / mh),
                float((r - shape.right) / mh),
                float(std::abs((shape.left + shape.right) / 2 - (l + r) / 2) / wd),
                float(shape.h_median / mh),
                float(shape.h_max / mh),
                float(i == 0 ? -9 : gaps[std::size_t(i - 1)] / mh),
                float(last_row ? -9 : gaps[std::size_t(i)] / mh),
                float(i == 0 ? -9 : (gaps[std::size_t(i - 1)] - medgap) / mh),
                float(last_row ? -9 : (gaps[std::size_t(i)] - medgap) / mh),
                float(crossed(row)),
                float(straddle),
                float(s),
                float(double(cols[std::size_t(i)].size()) / (s + 1)),
                float(largest(runs) / wd),
                float(runs.size()),
                float(long_rule_in(u - 2, top + 2) ? 1 : 0),
                float(long_rule_in(bottom - 2, t + 2) ? 1 : 0),
                float(framed && top > long_rules.front() && long_rules.back() > bottom ? 1 : 0),
                float(framed && long_rules.front() > bottom ? 1 : 0),
                float(framed && top > long_rules.back() ? 1 : 0),
                float(vrule ? 1 : 0),
                float(last_row ? 0 : std::abs(fill(i) - fill(i + 1))),
                float(i == 0 ? 0 : std::abs(fill(i) - fill(i - 1))),
                float(first <= i && i <= last ? 1 : 0),
                float(ends_with_any(text, u':', QChar(0xFF1A)) ? 1 : 0),
                float(ends_with_any(text, u'.', QChar(0x3002)) ? 1 : 0),
                float(note_marked(text) ? 1 : 0),
                float(caption_marked(text) ? 1 : 0),
                float(cs.chars),
                float(cs.digits),
                float(cs.cjk),
                float(i == 0 ? -1 : double(v[std::size_t(i - 1)].size())),
                float(last_row ? -1 : double(v[std::size_t(i + 1)].size())),
                float(last_row ? -1 : shared_columns(cols[std::size_t(i)], cols[std::size_t(i + 1)])),
                float(i == 0 ? -1 : shared_columns(cols[std::size_t(i)], cols[std::size_t(i - 1)])),
                float(fill(i) / 255),
                float(double(row.size()) / std::max(medsegs, 1.0))};
    }

    // k to p are the rows finally chosen and first to last the heuristic ones, both inclusive. The
    // remaining fields describe the chosen rows: left, right, width and median box height, the
    // last two at least 1 as they are divisors.
    struct TableSpan {
        int k, p, first, last;
        double tl = FAR, tr = -FAR, tw = 1, body_h = 1;
    };

    // The decision is recorded with or without a model, but without one no line is accepted.
    bool line_accepts(const TableSpan& t, int row_index, bool above, int distance)
    {
        const TreeEnsemble& model = b.models->caption_line;
        const auto features = line_features(t, row_index, above, distance);
        record_decision(b, TableDecision::Kind::caption_line, features, {&v[std::size_t(row_index)]});
        return !model.empty() && model.evaluate(features) >= LINE_THRESHOLD;
    }

    std::array<float, TableModels::CAPTION_LINE_FEATURES> line_features(const TableSpan& t, int ri, bool above, int d)
    {
        const Row& row = v[std::size_t(ri)];
        const RowShape shape = shape_of(b, row);
        const double top = row_top(b, row);
        const double bottom = row_bottom(b, row);
        const QString text = row_text(b, row);
        const CharStats cs = char_stats(text);
        const std::vector<double> runs = text_runs(b, row);
        // The next line on the table's side. At distance 1 it is the table's edge row, further out
        // it is the line accepted just before, so the gap to it and the gap to the table differ.
        const Row& toward = v[std::size_t(above ? ri + 1 : ri - 1)];
        const double gap_toward = above ? row_top(b, toward) - bottom : top - row_bottom(b, toward);
        const double gap_table =
            above ? row_top(b, v[std::size_t(t.k)]) - bottom : top - row_bottom(b, v[std::size_t(t.p)]);
        // y grows downwards, so lower is the smaller value. The pair bounds the strip between this
        // line and the one towards the table, where a long rule is looked for.
        const double lower = above ? bottom : row_bottom(b, toward);
        const double upper = above ? row_top(b, toward) : top;
        const double edge_fill = fill(above ? t.k : t.p);
        return {float(above ? 1 : 0),
                float(d),
                float(gap_toward / mh),
                float(gap_table / mh),
                float(row.size()),
                float((shape.right - shape.left) / t.tw),
                float((shape.left - t.tl) / mh),
                float((t.tr - shape.right) / mh),
                float(std::abs((shape.left + shape.right) / 2 - (t.tl + t.tr) / 2) / t.tw),
                float(shape.h_median / mh),
                float(shape.h_max / mh),
                float(shape.h_median / t.body_h),
                float(cs.chars),
                float(cs.digits),
                float(cs.cjk),
                float(ends_with_any(text, u':', QChar(0xFF1A)) ? 1 : 0),
                float(ends_with_any(text, u'.', QChar(0x3002)) ? 1 : 0),
                float(note_marked(text) ? 1 : 0),
                float(caption_marked(text) ? 1 : 0),
                float(runs.size()),
                float(largest(runs) / t.tw),
                float(crossed(row)),
                float(long_rule_in(lower - 2, upper + 2) ? 1 : 0),
                float(std::abs(fill(ri) - edge_fill)),
                float(above ? ri : n - ri - 1),
                float(above ? top / mh : (b.image.height() - bottom) / mh),
                float(scores[std::size_t(ri)]),
                float(t.first <= ri && ri <= t.last ? 1 : 0),
                float(above ? t.k : n - t.p - 1),
                float(t.p - t.k + 1)};
    }

    // Walks outwards from the chosen rows, up to four lines above and three below. Rows that the
    // heuristic had in the table and the model cut off can become caption or note here.
    void find_caption_and_notes(int k, int p, int first, int last)
    {
        // Cleared first, so lines from an earlier call do not remain.
        b.caption_lines.clear();
        b.note_lines.clear();
        TableSpan t{k, p, first, last};
        std::vector<double> heights;
        for (int i = k; i <= p; ++i) {
            for (const int x : v[std::size_t(i)]) {
                const Box& box = b.boxes[std::size_t(x)];
                t.tl = std::min(t.tl, box.left);
                t.tr = std::max(t.tr, box.right);
                heights.push_back(box.bottom - box.top);
            }
        }
        t.tw = std::max(1.0, t.tr - t.tl);
        t.body_h = std::max(1.0, median(heights));
        for (int d = 1; d <= CAPTION_SEARCH && k - d >= 0; ++d) {
            // The first refusal ends the search, so the caption is an unbroken block next to the
            // table. A line beyond a refused one is not examined.
            if (!line_accepts(t, k - d, true, d))
                break;
            // The search goes upwards, so inserting at the front keeps the lines in reading order.
            b.caption_lines.insert(b.caption_lines.begin(), v[std::size_t(k - d)]);
        }
        for (int d = 1; d <= NOTE_SEARCH && p + d < n; ++d) {
            if (!line_accepts(t, p + d, false, d))
                break;
            b.note_lines.push_back(v[std::size_t(p + d)]);
        }
    }

    Builder& b;
    const Rows& v;
    const std::function<int(const Row&)>& crossed;
    int n;
    double mh;
    double l = FAR;
    double r = -FAR;
    double wd = 1;
    std::vector<double> long_rules;
    std::vector<double> gaps;
    double medgap = 0;
    double medsegs = 0;
    std::vector<double> fills;
    std::vector<ColumnSet> cols;
    std::vector<double> scores;
};

} // namespace

// The median gray level of the row's background between x0 and x1, which tells shaded rows from
// plain ones. Gives 0 if there is no gray image, no box, or no pixel left to count.
double fill_level(const Builder& b, const Row& row, double x0, double x1)
{
    if (b.gray.empty())
        return 0;
    // Limits are clamped to the image, and the upper ones are exclusive, hence the + 1 after
    // truncation.
    const int y0 = std::clamp(int(std::trunc(row_top(b, row))), 0, b.gray_height);
    const int y1 = std::clamp(int(std::trunc(row_bottom(b, row))) + 1, 0, b.gray_height);
    const int c0 = std::clamp(int(std::trunc(x0)), 0, b.gray_width);
    const int c1 = std::clamp(int(std::trunc(x1)) + 1, 0, b.gray_width);
    if (row.empty())
        return 0;
    std::array<long long, 256> histogram{};
    long long counted = 0;
    for (int x = c0; x < c1; ++x) {
        // Columns within a pixel of a box are skipped over the row's full height, so its text does
        // not affect the level.
        const bool near_box = std::any_of(row.begin(), row.end(), [&](int i) {
            const Box& box = b.boxes[std::size_t(i)];
            return x >= box.left - 1 && x <= box.right + 1;
        });
        if (near_box)
            continue;
        for (int y = y0; y < y1; ++y) {
            ++histogram[b.gray[std::size_t(y) * std::size_t(b.gray_width) + std::size_t(x)]];
            ++counted;
        }
    }
    if (counted == 0)
        return 0;
    long long sum = 0;
    for (int level = 0; level < 256; ++level) {
        sum += histogram[std::size_t(level)];
        // The first level at which half of the pixels are reached. For 10, 10, 200, 200, 200 the
        // sum at 10 is 2, and 4 is less than 5, so the result is 200.
        if (sum * 2 >= counted)
            return level;
    }
    return 255;
}

// The Selection lives for this call only, so its cached fills and scores never carry over to
// another set of rows. Without visual rows the table is returned and the builder is left
// unchanged.
Rows select_table_rows(Builder& b, const Rows& visual, const Rows& table, const std::function<int(const Row&)>& crossed)
{
    if (visual.empty())
        return table;
    return Selection(b, visual, crossed).select(table);
}

} // namespace velqa::text_table::detail
