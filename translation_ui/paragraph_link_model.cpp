#include "translation_ui/paragraph_link_model.h"

#include "recognition/text_table/tree_ensemble.h"

#include "core/logger.h"

#include <QFile>

#include <cmath>

namespace velqa::translation_ui {

namespace {

// Feature positions the rule reads (the order of PARAGRAPH_LINK_FEATURE_NAMES).
enum Feature {
    gap = 0,
    pitch_page = 2,
    dl = 4,
    dc = 6,
    hratio = 11,
    fill_a = 12,
    a_stop = 18,
    b_list = 24,
    a_label = 29,
    b_label = 30,
    a_colon = 37,
};

const text_table::TreeEnsemble& bundled_trees()
{
    static const text_table::TreeEnsemble trees = [] {
        QFile file(QStringLiteral(":/translation_ui/paragraph_link.trees"));
        if (!file.open(QIODevice::ReadOnly))
            return text_table::TreeEnsemble{};
        std::optional<text_table::TreeEnsemble> e =
            text_table::TreeEnsemble::parse(file.readAll(), PARAGRAPH_LINK_FEATURES);
        if (!e) {
            log_warning({"段落模型无法读取", {}}, QStringLiteral("Translate"));
            return text_table::TreeEnsemble{};
        }
        return std::move(*e);
    }();
    return trees;
}

} // namespace

double paragraph_link_rule(std::span<const float, PARAGRAPH_LINK_FEATURES> f)
{
    // A wrapped line follows at the page's own line pitch, close below, at the same size, and
    // starts at the same left edge (or the same centre, for centred text). A short line that
    // closes a sentence, a colon, a list item or a pair of labels ends the paragraph instead.
    const bool close = f[gap] <= 0.8f && f[pitch_page] <= 1.35f;
    const bool same_size = f[hratio] >= 0.8f && f[hratio] <= 1.25f;
    const bool aligned = std::fabs(f[dl]) <= 1.5f || std::fabs(f[dc]) <= 0.5f;
    const bool closes = (f[a_stop] > 0.5f && f[fill_a] < 0.8f) || f[a_colon] > 0.5f;
    const bool starts_anew = f[b_list] > 0.5f || (f[a_label] > 0.5f && f[b_label] > 0.5f);
    return close && same_size && aligned && !closes && !starts_anew ? 1.0 : -1.0;
}

double paragraph_link_score(std::span<const float, PARAGRAPH_LINK_FEATURES> features)
{
    const text_table::TreeEnsemble& trees = bundled_trees();
    return trees.empty() ? paragraph_link_rule(features) : trees.evaluate(features);
}

bool paragraph_link_model_is_trained()
{
    return !bundled_trees().empty();
}

} // namespace velqa::translation_ui
