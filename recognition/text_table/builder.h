#pragma once
// The table builder's state for one build and the rules every stage shares: text boxes, ruling
// lines, rows as lists of box indices, row measures, column rules and disjoint sets.
//
// Internal to the builder; a Builder lives for one build_table call on one thread.

#include "recognition/text_table/source_lines.h"
#include "recognition/text_table/table.h"
#include "recognition/text_table/tree_ensemble.h"

#include <QImage>
#include <QString>

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace velqa::text_table::detail {

constexpr double FAR = 1e18;

struct Word {
    QString text;
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
    std::int32_t start = -1; // half-open range of the text in its line's text, -1 when not found
    std::int32_t end = -1;
};

struct Box {
    std::vector<Word> words; // sorted by left
    QString line_text;       // the whole line the box was cut from
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
    std::int32_t source = 0; // the box it was split from, or itself
};

struct Rule {
    double pos = 0;         // y of a horizontal rule, x of a vertical one
    std::int32_t start = 0; // first pixel along the rule
    std::int32_t end = 0;   // one past the last
    auto operator<=>(const Rule&) const = default;
};

using Row = std::vector<std::int32_t>;
using Rows = std::vector<Row>;
using ColumnSet = std::set<int>;

struct Builder {
    QImage image;
    std::vector<std::uint8_t> gray; // gray_width x gray_height, empty for an image under 2 x 2
    int gray_width = 0;
    int gray_height = 0;
    std::vector<Box> boxes;
    double median_height = 0;
    std::vector<Rule> h_rules;
    std::vector<Rule> v_rules;
    std::vector<double> separators;
    Rows caption_lines;
    Rows note_lines;
    bool ruled = false;
    const TableModels* models = nullptr;

    // The table's extent over the selected rows, before boxes are split.
    double min_left = FAR;
    double max_right = -FAR;
    double min_top = FAR;
    double max_bottom = -FAR;
    double table_width = 0;
};

// Union-find whose root is always the smallest id of its set.
class DisjointSets {
  public:
    explicit DisjointSets(std::size_t n = 0);
    int find(int id);
    void unite(int a, int b);
    bool same(int a, int b) { return find(a) == find(b); }
    std::vector<int>& parents() { return parent; }

  private:
    std::vector<int> parent;
};

// A box around its words: the smallest left and top, the largest right and bottom.
Box box_of_words(std::vector<Word> words, const QString& line_text, std::int32_t source);
double median(std::vector<double> values);
double row_top(const Builder& b, const Row& row);
double row_bottom(const Builder& b, const Row& row);
double row_gap(const Builder& b, const Row& upper, const Row& lower);
double row_centre(const Builder& b, const Row& row);
std::pair<int, int> box_columns(const Builder& b, int box);
ColumnSet row_columns(const Builder& b, const Row& row);
int crossed_separators(const Builder& b, const Row& row);
bool is_single_run(const Builder& b, const Row& row);
std::vector<double> text_runs(const Builder& b, const Row& row);
// Round half to even, as the stages that key positions by whole pixels need.
double round_even(double v);

// Hands one decision to the models' recorder, when there is one.
void record_decision(const Builder& b, TableDecision::Kind kind, std::span<const float> features,
                     std::initializer_list<const Row*> rows);

// Stages, in the order build runs them.
void prepare_boxes(Builder& b, const QList<SourceLine>& lines);
void detect_rules(Builder& b);
bool h_rule_near(const Builder& b, double lo, double hi, double a0, double a1, double min_overlap);
bool rule_between(const Builder& b, const Row& upper, const Row& lower);
bool v_rule_at(const Builder& b, double x, double y0, double y1);
Rows visual_rows(const Builder& b);
Rows trim_rows(const Builder& b, Rows rows);
bool is_multicell_row(const Builder& b, const Row& row);
void find_separators(Builder& b, const Rows& rows, bool multicell_rows);
int split_box(Builder& b, int box, double x, double tolerance);
Rows select_table_rows(Builder& b, const Rows& visual, const Rows& table,
                       const std::function<int(const Row&)>& crossed);
double fill_level(const Builder& b, const Row& row, double x0, double x1);
QString row_text(const Builder& b, const Row& row);
QString box_text(const Box& box);
QString cell_text(const Builder& b, const std::vector<int>& boxes);

// Row statistics over the final rows (after splitting).
struct RowStats {
    int col_count = 1;
    int min_filled = 2;
    std::vector<ColumnSet> row_cols;
    std::vector<int> dense_rows;
};
RowStats row_stats(const Builder& b, const Rows& rows);

// What row merging and the ruled bands leave for the row-pair model and the grid.
struct RowMarks {
    std::set<double> long_rules_inside;
    bool has_rules = false;
    bool has_gap_stat = false;
    double typical_gap = 0;
    std::map<int, double> col_max_width;
    DisjointSets row_parent;
    std::set<int> interleaved_rows;
    std::set<int> after_interleaved;
    std::set<int> extend_down_boxes;
    std::map<int, std::pair<int, int>> span_override;
    std::map<int, int> row_of_box;
    std::vector<std::pair<int, int>> merge_pairs;
    // Ruled bands.
    std::vector<double> rule_ys;
    std::vector<int> row_band;
    std::map<int, int> band_count;
};
bool is_group_header(const Builder& b, const RowMarks& m, const Row& upper, const Row& lower);
RowMarks merge_rows(const Builder& b, const Rows& rows, const RowStats& stats);
void find_ruled_bands(const Builder& b, const Rows& rows, const RowStats& stats, RowMarks& m);
std::vector<bool> row_pair_decisions(Builder& b, const Rows& rows, const RowStats& stats, RowMarks& m);
Table assemble_cells(const Builder& b, const Rows& rows, const RowStats& stats, RowMarks& m,
                     const std::vector<bool>& merge_decision);

} // namespace velqa::text_table::detail
