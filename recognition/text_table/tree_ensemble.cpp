/*
 * Loads tree ensembles from the program's resources, checks them and scores feature vectors with
 * them. Parsing proves the indices in range and the children behind their parents, and evaluation
 * relies on that: it walks the trees with no bounds or cycle checks of its own. An ensemble built
 * by hand must keep the same rules. A resource that cannot be opened or parsed gives an ensemble
 * without roots, which callers can tell by empty().
 */
#include "recognition/text_table/tree_ensemble.h"

#include "core/logger.h"

#include <QFile>
#include <QTextStream>

#include <cmath>
#include <limits>

namespace velqa::text_table {

namespace {

const QString TAG = QStringLiteral("OCR");

// A node child must lie behind its parent, so a walk moves forward and ends. A negative child
// names a leaf: -1 is leaf 0 and -3 is leaf 2, which needs at least three leaves.
bool child_ok(std::int16_t child, std::size_t parent, std::size_t nodes, std::size_t leaves)
{
    if (child >= 0)
        return std::size_t(child) > parent && std::size_t(child) < nodes;
    return std::size_t(-1 - int(child)) < leaves;
}

TreeEnsemble bundled_ensemble(const QString& name, int feature_count)
{
    QFile file(QStringLiteral(":/text_table/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::optional<TreeEnsemble> e = TreeEnsemble::parse(file.readAll(), feature_count);
    // A file that does not open was passed over silently above; one that opens but fails the
    // checks is logged.
    if (!e) {
        log_warning({"表格模型无法读取: {name}", {{"name", name}}}, TAG);
        return {};
    }
    return std::move(*e);
}

} // namespace

double TreeEnsemble::evaluate(std::span<const float> features) const
{
    double score = base;
    for (const std::int16_t root : roots) {
        int at = root; // a tree may be a single leaf
        while (at >= 0) {
            const TreeNode& n = nodes[std::size_t(at)];
            // A feature the caller did not supply counts as NaN and so goes right. With threshold
            // 5, a value of 5 goes left and 5.1 goes right.
            const float v = n.feature < features.size() ? features[n.feature] : std::nanf("");
            at = v <= n.threshold ? n.left : n.right; // NaN compares false: right
        }
        score += leaves[std::size_t(-1 - at)];
    }
    return score;
}

std::optional<TreeEnsemble> TreeEnsemble::parse(const QByteArray& text, int feature_count)
{
    QTextStream in(text);
    TreeEnsemble e;
    QString word;
    qint64 n = -1;
    in >> word >> e.base;
    if (word != QLatin1String("base") || in.status() != QTextStream::Ok)
        return std::nullopt;
    in >> word >> n;
    // The count is bounded before it sizes a vector, so a damaged number cannot ask for a huge
    // allocation.
    if (word != QLatin1String("roots") || n < 0 || n > 100000)
        return std::nullopt;
    e.roots.resize(std::size_t(n));
    for (std::int16_t& r : e.roots)
        in >> r;
    in >> word >> n;
    // Nodes are addressed by 16-bit signed indices, which bounds their number; the leaves have the
    // same limit.
    if (word != QLatin1String("nodes") || n < 0 || n > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    e.nodes.resize(std::size_t(n));
    for (TreeNode& node : e.nodes) {
        int feature = -1;
        in >> node.threshold >> node.left >> node.right >> feature;
        // Checked as an int, before the narrowing below could wrap a large number into a valid
        // one.
        if (feature < 0 || feature >= feature_count)
            return std::nullopt;
        node.feature = std::uint8_t(feature);
    }
    in >> word >> n;
    if (word != QLatin1String("leaves") || n < 0 || n > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    e.leaves.resize(std::size_t(n));
    for (double& leaf : e.leaves)
        in >> leaf;
    // A stream keeps its first error, so this one check covers the numbers read since the base.
    if (in.status() != QTextStream::Ok)
        return std::nullopt;
    // Indices can be checked only now, when the node and leaf counts are both known.
    for (const std::int16_t r : e.roots) {
        if (r < 0 ? std::size_t(-1 - int(r)) >= e.leaves.size() : std::size_t(r) >= e.nodes.size())
            return std::nullopt;
    }
    for (std::size_t i = 0; i < e.nodes.size(); ++i) {
        if (!child_ok(e.nodes[i].left, i, e.nodes.size(), e.leaves.size()) ||
            !child_ok(e.nodes[i].right, i, e.nodes.size(), e.leaves.size()))
            return std::nullopt;
    }
    return e;
}

QByteArray TreeEnsemble::serialized() const
{
    QString out;
    QTextStream s(&out);
    // Seventeen significant digits bring a double back unchanged when the text is parsed.
    s.setRealNumberPrecision(17);
    s << "base " << base << "\nroots " << roots.size();
    for (const std::int16_t r : roots)
        s << ' ' << r;
    s << "\nnodes " << nodes.size() << '\n';
    for (const TreeNode& n : nodes)
        s << n.threshold << ' ' << n.left << ' ' << n.right << ' ' << int(n.feature) << '\n';
    s << "leaves " << leaves.size();
    for (const double v : leaves)
        s << ' ' << v;
    s << '\n';
    s.flush();
    return out.toUtf8();
}

const TableModels& TableModels::bundled()
{
    // Built on the first call and then shared. The initialisers follow the member order, and the
    // last one leaves record unset.
    static const TableModels models{bundled_ensemble(QStringLiteral("row_pair.trees"), ROW_PAIR_FEATURES),
                                    bundled_ensemble(QStringLiteral("row_membership.trees"), ROW_MEMBERSHIP_FEATURES),
                                    bundled_ensemble(QStringLiteral("caption_line.trees"), CAPTION_LINE_FEATURES),
                                    {}};
    return models;
}

} // namespace velqa::text_table
