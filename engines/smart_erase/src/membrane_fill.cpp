// Membrane fill: the discrete Laplace solution over the hole, relaxed on a coarse-to-fine pyramid.
#include "grid_level.hpp"

#include <cmath>

namespace velqa::smart_erase {

namespace {

// Compared per channel on the 0 to 255 scale; a difference of exactly 12 is not strong.
constexpr float kStrongEdge = 12.0f;
constexpr int kMaxStrongEdges = 2;
// A level whose shorter side is 9 is still halved, to 5; one of 8 or less ends the pyramid.
constexpr std::size_t kMinCoarseSide = 9;
constexpr std::size_t kMinCoarseKnown = 8;
// 1 would be plain Gauss-Seidel; successive over-relaxation converges only below 2.
constexpr float kOverRelaxation = 1.7f;

// Known cells hold their colour as the boundary, hole cells are solved for, and invisible cells
// are left out of every average, so nothing flows across them.
enum CellState : std::uint8_t { kInvisible = 0, kKnown = 1, kHole = 2 };

struct MembraneLevel {
    std::vector<Colour> colours;
    std::vector<std::uint8_t> states;
    std::size_t width = 0, height = 0;
};

bool strong_edge(const Colour& a, const Colour& b)
{
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(a[k] - b[k]) > kStrongEdge)
            return true;
    }
    return false;
}

MembraneLevel base_level(const GridLevel& grid)
{
    MembraneLevel level{{grid.colours.begin(), grid.colours.end()},
                        std::vector<std::uint8_t>(grid.size(), kInvisible),
                        grid.width,
                        grid.height};
    // The hole flag wins: a cell that is both hole and known is solved for and lends no boundary
    // colour.
    for (std::size_t i = 0; i < grid.size(); ++i)
        level.states[i] = grid.hole[i] != 0 ? kHole : (grid.known[i] != 0 ? kKnown : kInvisible);
    return level;
}

std::optional<MembraneLevel> coarser(const MembraneLevel& fine)
{
    MembraneLevel level;
    // Rounded up, so that an odd last column or row keeps a parent: width 9 gives 5, and coarse
    // column 4 covers fine column 8 alone.
    level.width = (fine.width + 1) / 2;
    level.height = (fine.height + 1) / 2;
    level.colours.assign(level.width * level.height, Colour{0.0f, 0.0f, 0.0f});
    level.states.assign(level.width * level.height, kInvisible);
    std::size_t known = 0, holes = 0;
    for (std::size_t cy = 0; cy < level.height; ++cy) {
        for (std::size_t cx = 0; cx < level.width; ++cx) {
            bool any_hole = false;
            int n = 0;
            Colour sum{0.0f, 0.0f, 0.0f};
            for (std::size_t y = 2 * cy; y < std::min(2 * cy + 2, fine.height); ++y) {
                for (std::size_t x = 2 * cx; x < std::min(2 * cx + 2, fine.width); ++x) {
                    const std::size_t i = y * fine.width + x;
                    any_hole = any_hole || fine.states[i] == kHole;
                    if (fine.states[i] == kKnown) {
                        ++n;
                        for (int k = 0; k < 3; ++k)
                            sum[k] += fine.colours[i][k];
                    }
                }
            }
            const std::size_t c = cy * level.width + cx;
            // One hole cell turns the whole block into hole, even beside three known ones. So
            // every fine hole cell has a hole parent, whose solved colour fill_membrane can copy
            // down.
            if (any_hole) {
                level.states[c] = kHole;
                ++holes;
            } else if (n > 0) {
                level.states[c] = kKnown;
                // Divided by the known cells only, so that invisible ones do not pull the mean
                // towards black.
                for (int k = 0; k < 3; ++k)
                    level.colours[c][k] = sum[k] / static_cast<float>(n);
                ++known;
            }
        }
    }
    // With too few known cells the boundary is too thin to steer the solution; the caller then
    // solves from the finer level instead.
    if (known < kMinCoarseKnown || holes == 0)
        return std::nullopt;
    return level;
}

void seed_with_known_mean(MembraneLevel& level)
{
    // Summed in double, since a float total over many cells would lose the low digits.
    double sum[3] = {0.0, 0.0, 0.0};
    std::size_t n = 0;
    for (std::size_t i = 0; i < level.states.size(); ++i) {
        if (level.states[i] != kKnown)
            continue;
        ++n;
        for (int k = 0; k < 3; ++k)
            sum[k] += level.colours[i][k];
    }
    Colour mean{0.0f, 0.0f, 0.0f};
    if (n > 0) {
        for (int k = 0; k < 3; ++k)
            mean[k] = static_cast<float>(sum[k] / static_cast<double>(n));
    }
    for (std::size_t i = 0; i < level.states.size(); ++i) {
        if (level.states[i] == kHole)
            level.colours[i] = mean;
    }
}

} // namespace

// Compares each ring cell with its right and lower neighbour only, so no pair is counted twice.
// Two strong pairs are tolerated, the third rejects; an empty ring suits.
bool membrane_suits(const GridLevel& grid, const CellList& ring)
{
    int strong = 0;
    const auto pair_is_strong = [&](std::size_t a, std::size_t b) {
        return grid.valid(b) && strong_edge(grid.colours[a], grid.colours[b]);
    };
    for (const std::size_t cell : ring) {
        const std::size_t x = cell % grid.width, y = cell / grid.width;
        if (x + 1 < grid.width && pair_is_strong(cell, cell + 1) && ++strong > kMaxStrongEdges)
            return false;
        if (y + 1 < grid.height && pair_is_strong(cell, cell + grid.width) && ++strong > kMaxStrongEdges)
            return false;
    }
    return true;
}

// Gauss-Seidel sweeps with over-relaxation over the hole cells, in place.
void relax_sor(MembraneLevel& level, int max_iterations, float tolerance, const CancelCheck& cancel)
{
    // States never change during the sweeps, so the hole cells are collected once.
    CellList holes;
    for (std::size_t i = 0; i < level.states.size(); ++i) {
        if (level.states[i] == kHole)
            holes.push_back(i);
    }
    const std::size_t w = level.width, h = level.height;
    for (int iteration = 0; iteration < max_iterations; ++iteration) {
        if (iteration % 8 == 0)
            cancel.poll();
        float largest = 0.0f;
        for (const std::size_t i : holes) {
            const std::size_t x = i % w, y = i / w;
            Colour sum{0.0f, 0.0f, 0.0f};
            int n = 0;
            const auto take = [&](std::size_t j) {
                if (level.states[j] == kInvisible)
                    return;
                ++n;
                for (int k = 0; k < 3; ++k)
                    sum[k] += level.colours[j][k];
            };
            if (x > 0)
                take(i - 1);
            if (x + 1 < w)
                take(i + 1);
            if (y > 0)
                take(i - w);
            if (y + 1 < h)
                take(i + w);
            // A hole cell with only invisible neighbours keeps its starting colour; this also
            // avoids a division by zero.
            if (n == 0)
                continue;
            for (int k = 0; k < 3; ++k) {
                // Steps past the neighbours' mean: with a mean of 100 and a current value of 90,
                // delta is 17 and the cell becomes 107. Updating in place lets later cells of the
                // sweep use it at once.
                const float delta = kOverRelaxation * (sum[k] / static_cast<float>(n) - level.colours[i][k]);
                level.colours[i][k] += delta;
                largest = std::max(largest, std::fabs(delta));
            }
        }
        // Judged by the largest single-channel step of the sweep; without hole cells it stays 0
        // and the first sweep ends the loop.
        if (largest < tolerance)
            return;
    }
}

std::vector<Colour> fill_membrane(const GridLevel& grid, const CancelCheck& cancel)
{
    std::vector<MembraneLevel> levels;
    levels.push_back(base_level(grid));
    // For example 100 x 40 goes to 50 x 20, 25 x 10 and 13 x 5, then stops, unless coarser gives
    // up earlier.
    while (std::min(levels.back().width, levels.back().height) >= kMinCoarseSide) {
        std::optional<MembraneLevel> next = coarser(levels.back());
        if (!next)
            break;
        levels.push_back(std::move(*next));
    }
    // Only the coarsest level needs a guess; each finer one starts from its parent's solution, so
    // far fewer sweeps are allowed there.
    seed_with_known_mean(levels.back());
    relax_sor(levels.back(), 4000, 0.01f, cancel);
    // The test comes before the decrement, so the unsigned index cannot wrap: three levels visit 1
    // and 0, a single level skips the loop.
    for (std::size_t l = levels.size() - 1; l-- > 0;) {
        MembraneLevel& level = levels[l];
        const MembraneLevel& parent = levels[l + 1];
        for (std::size_t i = 0; i < level.states.size(); ++i) {
            if (level.states[i] != kHole)
                continue;
            const std::size_t x = i % level.width, y = i / level.width;
            level.colours[i] = parent.colours[(y / 2) * parent.width + x / 2];
        }
        relax_sor(level, 400, 0.02f, cancel);
    }
    // A member of a local is not moved implicitly, so without the move the array would be copied.
    // Cells outside the hole still carry the grid's colours.
    return std::move(levels.front().colours);
}

} // namespace velqa::smart_erase
