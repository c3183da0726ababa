#pragma once
// Additive ensembles of binary regression trees over single-precision features: the trained
// decisions of the table builder. The trees are data, read from the program's resources; a
// missing or damaged table leaves its ensemble empty and the builder then decides by rule.

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace velqa::text_table {

struct TreeNode {
    float threshold = 0;
    std::int16_t left = 0;  // >= 0: a node; < 0: the leaf -1 - left
    std::int16_t right = 0; // the same
    std::uint8_t feature = 0;
};

struct TreeEnsemble {
    double base = 0;
    std::vector<std::int16_t> roots;
    std::vector<TreeNode> nodes;
    std::vector<double> leaves;

    bool empty() const { return roots.empty(); }
    // base plus one leaf per tree: left when the value is at most the threshold, NaN right.
    double evaluate(std::span<const float> features) const;

    // The text form: "base <b>", "roots <n> ...", "nodes <n>" with one "threshold left right
    // feature" line each, "leaves <n> ...". Refused (nullopt) unless every index is in range,
    // every child lies after its parent and every feature is below feature_count.
    static std::optional<TreeEnsemble> parse(const QByteArray& text, int feature_count);
    QByteArray serialized() const;
};

// One decision as the builder asks it, for the training script's ground truth: the features and
// the box rectangles of the visual rows they describe (the pair's two rows, or the one row).
struct TableDecision {
    enum class Kind { row_pair, row_membership, caption_line };
    Kind kind = Kind::row_pair;
    std::span<const float> features;
    QList<QList<QRectF>> rows;
};

// The three decisions the builder hands to trained trees.
struct TableModels {
    TreeEnsemble row_pair;       // 57 features: two adjacent lines form one table row
    TreeEnsemble row_membership; // 42 features: a visual row belongs to the table
    TreeEnsemble caption_line;   // 30 features: a line next to the table is its caption or note

    // Sees every decision when set (training runs); the decisions do not change.
    std::function<void(const TableDecision&)> record;

    static constexpr int ROW_PAIR_FEATURES = 57;
    static constexpr int ROW_MEMBERSHIP_FEATURES = 42;
    static constexpr int CAPTION_LINE_FEATURES = 30;

    // The tables the program carries, read once; an absent one stays empty.
    static const TableModels& bundled();
};

} // namespace velqa::text_table
