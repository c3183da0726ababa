// From the lines, the pair decisions and the marks of row merging: table rows, grid cells with
// their spans, removal of empty rows and columns, and the caption and note rows.
#include "recognition/text_table/builder.h"

#include <algorithm>

namespace velqa::text_table::detail {

namespace {

// A box filed under the table row and first column where it starts. last is its last column,
// inclusive, and down asks for a merge into the table row below.
struct Entry {
    int box;
    int last;
    bool down;
};

// Grid sets: a union that respects text never joins two cells that both hold text.
class Grid {
  public:
    Grid(int rows, int cols) : sets(std::size_t(rows) * std::size_t(cols)), text(std::size_t(rows) * std::size_t(cols))
    {
    }
    // The text flag counts only at a set's root, so it is read from both roots before the union
    // and written to whichever root remains. Two sets with text stay apart only when respect_text
    // is true.
    void unite(int a, int b, bool respect_text)
    {
        const int ra = sets.find(a), rb = sets.find(b);
        if (ra == rb || (respect_text && text[std::size_t(ra)] && text[std::size_t(rb)]))
            return;
        const bool t = text[std::size_t(ra)] || text[std::size_t(rb)];
        sets.unite(ra, rb);
        text[std::size_t(sets.find(ra))] = t;
    }
    DisjointSets sets;
    std::vector<bool> text;
};

QRectF rect_of(const Box& b)
{
    return QRectF(b.left, b.top, b.right - b.left, b.bottom - b.top);
}

// The lines become one cell of a single row across all columns, so several caption lines still
// take one table row.
Cell full_width_cell(const Builder& b, const Rows& lines, int row, int cols)
{
    std::vector<int> boxes;
    for (const Row& line : lines)
        boxes.insert(boxes.end(), line.begin(), line.end());
    Cell cell{row, 0, 1, cols, cell_text(b, boxes), {}};
    for (const int i : boxes)
        cell.boxes.append(rect_of(b.boxes[std::size_t(i)]));
    return cell;
}

// The position of v in the sorted list, and of the greatest entry below limit.
int position_of(const std::vector<int>& sorted, int v)
{
    // v must be in the list, otherwise this gives the place where it would be inserted.
    return int(std::lower_bound(sorted.begin(), sorted.end(), v) - sorted.begin());
}

int last_below(const std::vector<int>& sorted, int limit)
{
    // Gives -1 when no entry lies below limit. With {0, 2, 5} and limit 5 the result is 1, the
    // index of 2.
    return int(std::lower_bound(sorted.begin(), sorted.end(), limit) - sorted.begin()) - 1;
}

} // namespace

Table assemble_cells(const Builder& b, const Rows& rows, const RowStats& stats, RowMarks& m,
                     const std::vector<bool>& merge_decision)
{
    const double mh = b.median_height;
    const int n = int(rows.size());
    const int cc = stats.col_count;
    // merge_decision[i] says whether row i + 1 joins row i. A marked row k that joins the row
    // above, while the next row does not join it, needs no more. Otherwise its boxes reach down
    // and the row above loses its span overrides. k must be at least 1.
    for (const int k : m.interleaved_rows) {
        if (merge_decision[std::size_t(k - 1)] && !merge_decision[std::size_t(k)])
            continue;
        m.extend_down_boxes.insert(rows[std::size_t(k)].begin(), rows[std::size_t(k)].end());
        for (const int box : rows[std::size_t(k - 1)])
            m.span_override.erase(box);
    }
    // Decisions {false, true, false} over four rows give {0}, {1, 2}, {3}. Row 0 opens a group in
    // each case, so back() has something to return.
    std::vector<std::vector<int>> table_rows;
    for (int r = 0; r < n; ++r) {
        if (r > 0 && merge_decision[std::size_t(r - 1)])
            table_rows.back().push_back(r);
        else
            table_rows.push_back({r});
    }
    const int R = int(table_rows.size());
    std::map<std::pair<int, int>, std::vector<Entry>> entries;
    // Keys in the order they were first met. Unions that respect text depend on what was joined
    // before, so the loop below follows this list instead of the sorted map.
    std::vector<std::pair<int, int>> order;
    for (int g = 0; g < R; ++g) {
        for (const int r : table_rows[std::size_t(g)]) {
            for (const int box : rows[std::size_t(r)]) {
                const auto over = m.span_override.find(box);
                const auto [first, last] = over != m.span_override.end() ? over->second : box_columns(b, box);
                const std::pair key{g, first};
                if (!entries.count(key))
                    order.push_back(key);
                entries[key].push_back({box, last, m.extend_down_boxes.count(box) > 0});
            }
        }
    }
    Grid grid(R, cc);
    // Ids run row by row, which is why i / cc and i % cc give back the row and column further
    // down.
    auto id = [cc](int g, int c) { return g * cc + c; };
    // The flags must be complete before the first union, or a later merge could join two cells
    // that both hold text. Only the cell where a box starts is flagged, not the others it spans.
    for (const auto& [key, list] : entries) {
        if (key.second >= 0 && key.second < cc)
            grid.text[std::size_t(id(key.first, key.second))] = true;
    }
    for (const auto& key : order) {
        const auto [g, c1] = key;
        for (const Entry& e : entries[key]) {
            // A box's own columns are joined even if another box starts in one of them, and the
            // texts then share a cell.
            for (int c = c1 + 1; c <= e.last; ++c)
                grid.unite(id(g, c1), id(g, c), false);
            // Each column is tried on its own, so one filled cell below does not stop the merge in
            // its neighbours.
            if (e.down && g + 1 < R) {
                for (int c = c1; c <= e.last; ++c)
                    grid.unite(id(g, c), id(g + 1, c), true);
            }
        }
    }
    std::vector<double> top_of(std::size_t(R), FAR), bottom_of(std::size_t(R), -FAR);
    for (int g = 0; g < R; ++g) {
        for (const int r : table_rows[std::size_t(g)]) {
            top_of[std::size_t(g)] = std::min(top_of[std::size_t(g)], row_top(b, rows[std::size_t(r)]));
            bottom_of[std::size_t(g)] = std::max(bottom_of[std::size_t(g)], row_bottom(b, rows[std::size_t(r)]));
        }
    }
    // With no rules to go by, a first-column label standing midway among blank rows is taken to
    // cover them. The blanks below must equal those above or exceed them by one. Labels in rows 0
    // and 2 of five rows give above = 1 and below = 2, so rows 1 to 4 become one cell.
    if (!m.has_rules && !b.ruled) {
        std::vector<int> with_first;
        for (int g = 0; g < R; ++g) {
            if (entries.count({g, 0}))
                with_first.push_back(g);
        }
        int prev = with_first.empty() ? 0 : with_first.front();
        for (std::size_t k = 1; k < with_first.size(); ++k) {
            const int cur = with_first[k];
            const int next = k + 1 < with_first.size() ? with_first[k + 1] : R;
            const int above = cur - prev - 1;
            const int below = next - cur - 1;
            prev = cur;
            if (1 <= above && above <= below && below <= above + 1) {
                for (int r = cur - above; r <= next - 2; ++r)
                    grid.unite(id(r, 0), id(r + 1, 0), true);
                // These blanks are now spent. The next label sees above = 0 and cannot claim them
                // again.
                prev = next - 1;
            }
        }
    }
    // In a ruled table, neighbours with no vertical rule between them are one cell, unless both
    // hold text. The range tested is drawn in by 0.2 of the median height at each end, so a rule
    // may stop a little short of the row's edges.
    if (b.ruled) {
        for (int g = 0; g < R; ++g) {
            for (std::size_t j = 0; j < b.separators.size() && int(j) + 1 < cc; ++j) {
                if (!v_rule_at(b, b.separators[j], top_of[std::size_t(g)] + 0.2 * mh,
                               bottom_of[std::size_t(g)] - 0.2 * mh))
                    grid.unite(id(g, int(j)), id(g, int(j) + 1), true);
            }
        }
    }
    if (m.has_rules) {
        // Column c lies between edges[c] and edges[c + 1], so there must be at least cc - 1
        // separators.
        std::vector<double> edges{b.min_left};
        edges.insert(edges.end(), b.separators.begin(), b.separators.end());
        edges.push_back(b.max_right);
        for (int g = 0; g + 1 < R; ++g) {
            std::vector<bool> ruled_below(static_cast<std::size_t>(cc), false);
            bool any = false;
            for (int c = 0; c < cc; ++c) {
                const double e0 = edges[std::size_t(c)], e1 = edges[std::size_t(c + 1)];
                ruled_below[std::size_t(c)] =
                    h_rule_near(b, bottom_of[std::size_t(g)], top_of[std::size_t(g + 1)], e0, e1, 0.5 * (e1 - e0));
                any = any || ruled_below[std::size_t(c)];
            }
            // A boundary with no rule under any column says nothing about merging, and the rows
            // stay apart. Where some columns are ruled, the gaps in the rule mark cells that
            // continue downwards.
            if (!any)
                continue;
            for (int c = 0; c < cc; ++c) {
                if (!ruled_below[std::size_t(c)])
                    grid.unite(id(g, c), id(g + 1, c), true);
            }
        }
    }

    std::map<int, std::vector<int>> groups;
    for (int i = 0; i < R * cc; ++i)
        groups[grid.sets.find(i)].push_back(i);
    QList<Cell> cells;
    // The set's root is read as the cell's top left corner and the spans are counted from it, so
    // the root has to be the smallest id of its set.
    for (const auto& [root, ids] : groups) {
        int max_row = 0, max_col = 0;
        std::vector<int> boxes;
        for (const int i : ids) {
            max_row = std::max(max_row, i / cc);
            max_col = std::max(max_col, i % cc);
            const auto it = entries.find({i / cc, i % cc});
            if (it == entries.end())
                continue;
            for (const Entry& e : it->second)
                boxes.push_back(e.box);
        }
        Cell cell{root / cc, root % cc, 0, 0, cell_text(b, boxes), {}};
        cell.row_span = max_row - cell.row + 1;
        cell.col_span = max_col - cell.col + 1;
        for (const int i : boxes)
            cell.boxes.append(rect_of(b.boxes[std::size_t(i)]));
        cells.append(std::move(cell));
    }

    // A row or column stays only if a cell with text starts there. Being covered by a span is not
    // enough.
    std::set<int> used_rows_set, used_cols_set;
    for (const Cell& c : cells) {
        if (!c.text.isEmpty()) {
            used_rows_set.insert(c.row);
            used_cols_set.insert(c.col);
        }
    }
    const std::vector<int> used_rows(used_rows_set.begin(), used_rows_set.end());
    const std::vector<int> used_cols(used_cols_set.begin(), used_cols_set.end());
    Table t;
    t.rows = int(used_rows.size());
    t.cols = int(used_cols.size());
    for (const Cell& c : cells) {
        if (!used_rows_set.count(c.row) || !used_cols_set.count(c.col))
            continue;
        Cell k = c;
        k.row = position_of(used_rows, c.row);
        // Spans shrink by the rows removed inside them. With used rows {0, 2, 3}, a cell at row 0
        // spanning three rows ends at index 1 and now spans two.
        k.row_span = last_below(used_rows, c.row + c.row_span) - k.row + 1;
        k.col = position_of(used_cols, c.col);
        k.col_span = last_below(used_cols, c.col + c.col_span) - k.col + 1;
        t.cells.append(std::move(k));
    }
    if (t.cols > 0) {
        // The caption goes first: it moves the cells down and raises t.rows, which then gives the
        // note its row.
        if (!b.caption_lines.empty()) {
            for (Cell& c : t.cells)
                ++c.row;
            t.cells.append(full_width_cell(b, b.caption_lines, 0, t.cols));
            ++t.rows;
            t.caption_rows = 1;
        }
        if (!b.note_lines.empty()) {
            t.cells.append(full_width_cell(b, b.note_lines, t.rows, t.cols));
            ++t.rows;
            t.note_rows = 1;
        }
    }
    std::stable_sort(t.cells.begin(), t.cells.end(),
                     [](const Cell& x, const Cell& y) { return x.row != y.row ? x.row < y.row : x.col < y.col; });
    return t;
}

} // namespace velqa::text_table::detail
