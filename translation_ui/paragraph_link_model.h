#pragma once
// The score of "the lower line continues the upper line's paragraph": at least 0 links them.
// Trained trees (resources/translation_ui/paragraph_link.trees, retrained by
// tools/paragraph_truth/retrain.sh) when the program carries them, otherwise a rule on the
// same features with the same sign convention.

#include "translation_ui/paragraph_grouping.h"

#include <span>

namespace velqa::translation_ui {

// The prior the trees start from: the log-odds of a link among the training pairs.
inline constexpr double PARAGRAPH_LINK_BASE_SCORE = -1.1723883370186132;

double paragraph_link_score(std::span<const float, PARAGRAPH_LINK_FEATURES> features);
// The fallback alone: +1 for a link, -1 for none.
double paragraph_link_rule(std::span<const float, PARAGRAPH_LINK_FEATURES> features);
// Whether the trained trees are in use.
bool paragraph_link_model_is_trained();

} // namespace velqa::translation_ui
