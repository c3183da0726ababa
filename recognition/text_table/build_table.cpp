#include "recognition/text_table/build_table.h"

#include "ocr/column_order.h"
#include "recognition/text_table/builder.h"

#include <algorithm>

namespace velqa::text_table {

namespace detail {

namespace {

// Rows that run across the columns at the top and bottom are titles and footers.
void strip_crossing_rows(const Builder& b, Rows& rows)
{
    const int n = int(b.separators.size());
    const int wide = std::max(2, n / 3);
    if (rows.size() < 3)
        return;
    while (rows.size() > 2 && n > 0) {
        if (crossed_separators(b, rows.front()) >= wide) {
            rows.erase(rows.begin());
            while (rows.size() > 2 && is_single_run(b, rows.front())) {
                if (crossed_separators(b, rows.front()) == 0 || row_gap(b, rows[0], rows[1]) <= 0)
                    break;
                rows.erase(rows.begin());
            }
            continue;
        }
        if (crossed_separators(b, rows.back()) >= wide) {
            rows.pop_back();
            continue;
        }
        const std::size_t k = rows.size();
        if (k > 3 && is_single_run(b, rows[k - 1]) && crossed_separators(b, rows[k - 2]) >= wide &&
            row_gap(b, rows[k - 2], rows[k - 1]) <= 0.5 * b.median_height) {
            rows.pop_back();
            continue;
        }
        break;
    }
}

// Columns of running text side by side line up in rows as a table's cells do; without rules
// between them they are a page set in columns.
bool is_page_of_text_columns(const Builder& b)
{
    if (b.ruled)
        return false;
    QList<QRectF> boxes;
    for (const Box& box : b.boxes)
        boxes.push_back(QRectF(QPointF(box.left, box.top), QPointF(box.right, box.bottom)));
    return reads_as_text_columns(boxes);
}

void measure_extent(Builder& b, const Rows& rows)
{
    for (const Row& row : rows) {
        for (const int i : row) {
            const Box& box = b.boxes[std::size_t(i)];
            b.min_left = std::min(b.min_left, box.left);
            b.max_right = std::max(b.max_right, box.right);
            b.min_top = std::min(b.min_top, box.top);
            b.max_bottom = std::max(b.max_bottom, box.bottom);
        }
    }
    b.table_width = b.max_right - b.min_left;
}

void split_at_separators(Builder& b, Rows& rows)
{
    const double tolerance = 0.4 * b.median_height;
    for (Row& row : rows) {
        Row split_row;
        for (const int box : row) {
            Row parts{box};
            for (const double x : b.separators) {
                const Box& last = b.boxes[std::size_t(parts.back())];
                if (!(last.left < x && x < last.right))
                    continue;
                const int v = split_box(b, parts.back(), x, tolerance);
                if (v >= 0) {
                    parts.back() = v;
                    parts.push_back(v + 1);
                }
            }
            split_row.insert(split_row.end(), parts.begin(), parts.end());
        }
        row = std::move(split_row);
    }
}

Table build(Builder& b)
{
    if (b.boxes.empty() || b.boxes.size() > std::size_t(MAX_TABLE_BOXES))
        return Table();
    std::vector<double> heights;
    for (const Box& box : b.boxes)
        heights.push_back(box.bottom - box.top);
    b.median_height = median(heights);
    detect_rules(b);
    const Rows visual = visual_rows(b);
    Rows rows = trim_rows(b, visual);
    find_separators(b, rows, false);
    strip_crossing_rows(b, rows);
    rows = select_table_rows(b, visual, rows, [&b](const Row& row) { return crossed_separators(b, row); });
    if (rows.empty())
        return Table();
    find_separators(b, rows, true);
    if (is_page_of_text_columns(b))
        return Table();
    measure_extent(b, rows);
    split_at_separators(b, rows);
    const RowStats stats = row_stats(b, rows);
    RowMarks marks = merge_rows(b, rows, stats);
    find_ruled_bands(b, rows, stats, marks);
    const std::vector<bool> decisions = row_pair_decisions(b, rows, stats, marks);
    return assemble_cells(b, rows, stats, marks, decisions);
}

} // namespace

} // namespace detail

namespace {

// Prose: most of its boxes hold a run of words, where a table's cells hold a few, and the boxes
// of a row (the pieces the detector broke a line into, the stretches between them lost) cover
// most of the text's width. Its lines stand in rows, and pieces of them line up here and there,
// so the builder could find columns in it.
constexpr qsizetype PROSE_WORDS = 6;
constexpr double PROSE_ROW_FILL = 0.6;
constexpr double SAME_ROW_HEIGHTS = 0.5;

template <typename T> T median_of(QList<T> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

bool reads_as_prose(const QList<SourceLine>& lines)
{
    if (lines.isEmpty())
        return false;
    QList<qsizetype> words;
    QList<double> heights;
    double left = lines[0].left, right = lines[0].right;
    for (const SourceLine& line : lines) {
        words.push_back(line.words.size());
        heights.push_back(line.bottom - line.top);
        left = std::min(left, line.left);
        right = std::max(right, line.right);
    }
    if (median_of(words) < PROSE_WORDS || right <= left)
        return false;
    const double height = median_of(heights);
    QList<const SourceLine*> by_middle;
    for (const SourceLine& line : lines)
        by_middle.push_back(&line);
    const auto middle = [](const SourceLine* l) { return (l->top + l->bottom) / 2; };
    std::sort(by_middle.begin(), by_middle.end(),
              [&](const SourceLine* a, const SourceLine* b) { return middle(a) < middle(b); });
    QList<double> fills;
    for (qsizetype first = 0; first < by_middle.size();) {
        double covered = 0;
        qsizetype end = first;
        for (; end < by_middle.size() && middle(by_middle[end]) - middle(by_middle[first]) <= SAME_ROW_HEIGHTS * height;
             ++end)
            covered += by_middle[end]->right - by_middle[end]->left;
        fills.push_back(covered / (right - left));
        first = end;
    }
    return median_of(fills) >= PROSE_ROW_FILL;
}

Table build_from(const QImage& image, const QList<SourceLine>& lines, const TableModels& models)
{
    if (reads_as_prose(lines))
        return Table();
    detail::Builder builder;
    builder.image = image.copy();
    builder.models = &models;
    detail::prepare_boxes(builder, lines);
    return detail::build(builder);
}

// The lines of each region that reads on its own (a column of running text, a table's columns),
// a line that runs across regions in none; nothing for a page of one region.
QList<QList<SourceLine>> lines_by_region(const QList<SourceLine>& lines)
{
    QList<QRectF> boxes;
    for (const SourceLine& line : lines)
        boxes.push_back(QRectF(QPointF(line.left, line.top), QPointF(line.right, line.bottom)));
    QList<QList<SourceLine>> out;
    for (const QList<qsizetype>& region : reading_regions(boxes)) {
        out.push_back({});
        for (const qsizetype i : region)
            out.back().push_back(lines[i]);
    }
    return out;
}

} // namespace

// A table stands in its own column: the lines of a text column beside it, at the same heights,
// would otherwise become rows and columns of it. On a page of several regions the table is the
// largest one a region holds.
Table build_table(const QImage& image, const QList<SourceLine>& lines, const TableModels& models)
{
    if (lines.isEmpty())
        return Table();
    const QList<QList<SourceLine>> regions = lines_by_region(lines);
    if (regions.isEmpty())
        return build_from(image, lines, models);
    Table best;
    for (const QList<SourceLine>& region : regions) {
        Table table = build_from(image, region, models);
        if (table.looks_like_table() && (!best.looks_like_table() || table.cells.size() > best.cells.size()))
            best = std::move(table);
    }
    return best;
}

Table build_table(const QImage& image, const QList<SourceLine>& lines)
{
    return build_table(image, lines, TableModels::bundled());
}

} // namespace velqa::text_table
