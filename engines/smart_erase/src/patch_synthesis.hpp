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

// The part of a level that matching and voting write: the hole's bounding box with the band of
// cells that the patch windows and neighbours of its cells reach, clipped to the level.
// Arrays over it are numbered row by row from its top-left cell.
struct WorkBox {
    std::size_t x0 = 0, y0 = 0, width = 0, height = 0;
    std::size_t level_width = 0;

    std::size_t size() const { return width * height; }
    bool contains(std::size_t x, std::size_t y) const
    {
        return x >= x0 && y >= y0 && x < x0 + width && y < y0 + height;
    }
    std::size_t at(std::size_t x, std::size_t y) const { return (y - y0) * width + (x - x0); }
};

struct LevelResult {
    CellArray<Colour> colours;    // over the box: the level's colours, hole cells rebuilt
    CellArray<std::size_t> match; // over the box: the matched centre of every hole cell, kNoCell elsewhere
    WorkBox box;
    const CellArray<Colour>* level_colours = nullptr; // the level's own, for cells outside the box
    std::size_t width = 0, height = 0;

    // Of a level cell, inside the box or not.
    std::size_t match_of(std::size_t cell) const
    {
        const std::size_t x = cell % width, y = cell / width;
        return box.contains(x, y) ? match[box.at(x, y)] : kNoCell;
    }
    const Colour& colour_of(std::size_t cell) const
    {
        const std::size_t x = cell % width, y = cell / width;
        return box.contains(x, y) ? colours[box.at(x, y)] : (*level_colours)[cell];
    }
};

GuideFields compute_guide_fields(const GridLevel& level, const CancelCheck& cancel);

// Matching and voting on one level, seeded from the coarser level's result when there is one.
LevelResult match_and_vote(const GridLevel& level, const GuideFields& guides, const LevelResult* coarser, int passes,
                           const CancelCheck& cancel);

LevelResult solve_patch_level(const GridLevel& level, const LevelResult* coarser, int passes,
                              const CancelCheck& cancel);

} // namespace velqa::smart_erase
