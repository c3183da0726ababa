// Shared by the two halves of patch synthesis: the pyramid with its guide fields, and the matching.
#pragma once

#include "grid_level.hpp"
#include "parallel.hpp"

namespace velqa::smart_erase {

using Lab = std::array<float, 3>;

Lab srgb_to_lab(const Colour& colour);

// Per-cell fields that steer the matching on one level.
struct GuideFields {
    CellArray<Lab> lab;
    CellArray<Lab> mean;
    CellArray<float> spread;
};

struct LevelResult {
    CellArray<Colour> colours;    // the level's colours, hole cells rebuilt
    CellArray<std::size_t> match; // the matched centre of every hole cell, kNoCell elsewhere
    std::size_t width = 0, height = 0;
};

GuideFields compute_guide_fields(const GridLevel& level, const CancelCheck& cancel);

// Matching and voting on one level, seeded from the coarser level's result when there is one.
LevelResult match_and_vote(const GridLevel& level, const GuideFields& guides, const LevelResult* coarser, int passes,
                           const CancelCheck& cancel);

LevelResult solve_patch_level(const GridLevel& level, const LevelResult* coarser, int passes,
                              const CancelCheck& cancel);

} // namespace velqa::smart_erase
