/*
 * Measures rows and boxes for the stages of the table builder, and keeps the disjoint sets used
 * for merging. A row holds indices into b.boxes, and the functions taking a Builder only read it,
 * so their results describe the boxes and separators at the time of the call. Column results build
 * on each other: row_stats uses row_columns, which uses box_columns, which counts separators.
 * median_height has to be set before runs of words are measured, and the separators have to be
 * found before columns are counted.
 */
#include "recognition/text_table/builder.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velqa::text_table::detail {

DisjointSets::DisjointSets(std::size_t n) : parent(n)
{
    std::iota(parent.begin(), parent.end(), 0);
}

// Halves the path while climbing: in the chain 3, 2, 1, 0 a search from 3 links 3 straight to 1.
// It therefore writes to parent even though it only looks up a root. The id must be within the
// constructed size.
int DisjointSets::find(int id)
{
    while (parent[std::size_t(id)] != id) {
        parent[std::size_t(id)] = parent[std::size_t(parent[std::size_t(id)])];
        id = parent[std::size_t(id)];
    }
    return id;
}

void DisjointSets::unite(int a, int b)
{
    a = find(a);
    b = find(b);
    if (a == b)
        return;
    // The smaller root wins, which keeps the root the smallest id: joining {2, 5} with {1, 7}
    // gives root 1.
    if (a < b)
        parent[std::size_t(b)] = a;
    else
        parent[std::size_t(a)] = b;
}

// Keeps the words in the order given, so callers pass them sorted by left. An empty list leaves
// the bounds inverted, left at FAR and right at -FAR.
Box box_of_words(std::vector<Word> words, const QString& line_text, std::int32_t source)
{
    Box box;
    box.left = FAR;
    box.right = -FAR;
    box.top = FAR;
    box.bottom = -FAR;
    for (const Word& w : words) {
        box.left = std::min(box.left, w.left);
        box.right = std::max(box.right, w.right);
        box.top = std::min(box.top, w.top);
        box.bottom = std::max(box.bottom, w.bottom);
    }
    box.words = std::move(words);
    box.line_text = line_text;
    box.source = source;
    return box;
}

// Takes a copy because it sorts. An even count averages the middle two, so 4, 10, 12, 20 give 11;
// no values give 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

double round_even(double v)
{
    return std::nearbyint(v); // the default rounding mode takes halves to the even neighbour
}

double row_top(const Builder& b, const Row& row)
{
    double top = FAR;
    for (const int i : row)
        top = std::min(top, b.boxes[std::size_t(i)].top);
    return top;
}

double row_bottom(const Builder& b, const Row& row)
{
    double bottom = -FAR;
    for (const int i : row)
        bottom = std::max(bottom, b.boxes[std::size_t(i)].bottom);
    return bottom;
}

// Negative when the rows overlap in height: an upper bottom of 40 and a lower top of 36 give -4.
double row_gap(const Builder& b, const Row& upper, const Row& lower)
{
    return row_top(b, lower) - row_bottom(b, upper);
}

double row_centre(const Builder& b, const Row& row)
{
    return row.empty() ? 0 : 0.5 * (row_top(b, row) + row_bottom(b, row));
}

// Returns the first and last column, both inclusive. The edges are drawn in by a quarter of the
// shorter side, so a slight overhang does not count: with separators at 100 and 200, a box from 97
// to 180 of height 20 is tested as 102 to 175 and lies in column 1 alone. The scans stop at the
// first separator not passed, so separators must ascend.
std::pair<int, int> box_columns(const Builder& b, int index)
{
    const Box& box = b.boxes[std::size_t(index)];
    const double m = 0.25 * std::min(box.right - box.left, box.bottom - box.top);
    int first = 0;
    while (first < int(b.separators.size()) && box.left + m > b.separators[std::size_t(first)])
        ++first;
    int last = 0;
    while (last < int(b.separators.size()) && box.right - m > b.separators[std::size_t(last)])
        ++last;
    return {first, last};
}

ColumnSet row_columns(const Builder& b, const Row& row)
{
    ColumnSet cols;
    for (const int i : row) {
        const auto [first, last] = box_columns(b, i);
        for (int c = first; c <= last; ++c)
            cols.insert(c);
    }
    return cols;
}

// Gives the highest count for a single box, not the row's sum. A separator counts only if it runs
// through a word, more than one pixel inside both edges; one in the gap between two words does
// not.
int crossed_separators(const Builder& b, const Row& row)
{
    int most = 0;
    for (const int i : row) {
        int n = 0;
        for (const double x : b.separators) {
            const auto& words = b.boxes[std::size_t(i)].words;
            n += std::any_of(words.begin(), words.end(),
                             [x](const Word& w) { return w.left + 1 < x && x < w.right - 1; })
                     ? 1
                     : 0;
        }
        most = std::max(most, n);
    }
    return most;
}

namespace {

// The pointers lead into b.boxes and are valid only while that vector and its words stay
// unchanged.
std::vector<const Word*> words_by_left(const Builder& b, const Row& row)
{
    std::vector<const Word*> words;
    for (const int i : row) {
        for (const Word& w : b.boxes[std::size_t(i)].words)
            words.push_back(&w);
    }
    std::stable_sort(words.begin(), words.end(), [](const Word* x, const Word* y) { return x->left < y->left; });
    return words;
}

} // namespace

// A row with one word or none also counts as a single run.
bool is_single_run(const Builder& b, const Row& row)
{
    const std::vector<const Word*> words = words_by_left(b, row);
    for (std::size_t k = 1; k < words.size(); ++k) {
        if (words[k]->left - words[k - 1]->right > 1.2 * b.median_height)
            return false;
    }
    return true;
}

// Returns the width of each run. At a median height of 20 a gap must exceed 12, so words at 0 to
// 50, 60 to 90 and 110 to 140 give 90 and 30.
std::vector<double> text_runs(const Builder& b, const Row& row)
{
    std::vector<double> widths;
    const std::vector<const Word*> words = words_by_left(b, row);
    if (words.empty())
        return widths;
    double start = words[0]->left;
    double right = words[0]->right;
    for (std::size_t k = 1; k < words.size(); ++k) {
        if (words[k]->left > right + 0.6 * b.median_height) {
            widths.push_back(right - start);
            start = words[k]->left;
            right = words[k]->right;
        } else {
            // Keeps the furthest right edge, so a short word lying within a longer one does not
            // make the next gap look wider.
            right = std::max(right, words[k]->right);
        }
    }
    widths.push_back(right - start);
    return widths;
}

void record_decision(const Builder& b, TableDecision::Kind kind, std::span<const float> features,
                     std::initializer_list<const Row*> rows)
{
    if (!b.models || !b.models->record)
        return;
    TableDecision d{kind, features, {}};
    for (const Row* row : rows) {
        QList<QRectF> rects;
        for (const int i : *row) {
            const Box& box = b.boxes[std::size_t(i)];
            rects.append(QRectF(box.left, box.top, box.right - box.left, box.bottom - box.top));
        }
        d.rows.append(rects);
    }
    b.models->record(d);
}

RowStats row_stats(const Builder& b, const Rows& rows)
{
    RowStats s;
    const int n = int(b.separators.size());
    s.col_count = n + 1;
    // Half the columns rounded up, but at least 2: five columns need 3 filled. With no separators
    // there is one column, so no row is dense.
    s.min_filled = std::max(2, (n + 2) / 2);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // One entry is added per row, dense or not, so row_cols shares its index with rows.
        s.row_cols.push_back(row_columns(b, rows[r]));
        if (int(s.row_cols.back().size()) >= s.min_filled)
            s.dense_rows.push_back(int(r));
    }
    return s;
}

} // namespace velqa::text_table::detail
