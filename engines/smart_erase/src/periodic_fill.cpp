// Periodic fill: finds a horizontal or vertical period in the source cells and copies each hole
// cell from a source cell a whole number of periods away.
#include "grid_level.hpp"

namespace velqa::smart_erase {

namespace {

constexpr int kMinPeriod = 2;
constexpr int kMaxPeriod = 64;
constexpr std::size_t kMinPairs = 64;
// Two candidates farther apart than an average of 12 levels per channel mean the pattern is not periodic.
constexpr float kCandidateMismatch = 432.0f;

struct Direction {
    long long dx, dy;
};

class PeriodSearch {
  public:
    PeriodSearch(const GridLevel& grid, const CancelCheck& cancel)
        : grid_(grid), cancel_(cancel), sources_(flagged_cells(grid.source)), holes_(flagged_cells(grid.hole))
    {
    }

    std::optional<std::vector<Colour>> run()
    {
        for (const Direction dir : {Direction{1, 0}, Direction{0, 1}}) {
            for (int p = kMinPeriod; p <= kMaxPeriod; ++p) {
                cancel_.poll();
                if (!period_repeats(dir, p))
                    continue;
                if (auto filled = fill_with(dir, p))
                    return filled;
            }
        }
        return std::nullopt;
    }

  private:
    // The source cell at (x, y) + steps * (dx, dy), or kNoCell when outside or not a source.
    std::size_t source_at(std::size_t cell, Direction dir, long long steps, bool* outside) const
    {
        const long long x = static_cast<long long>(cell % grid_.width) + steps * dir.dx;
        const long long y = static_cast<long long>(cell / grid_.width) + steps * dir.dy;
        *outside =
            x < 0 || y < 0 || x >= static_cast<long long>(grid_.width) || y >= static_cast<long long>(grid_.height);
        if (*outside)
            return kNoCell;
        const auto n = static_cast<std::size_t>(y) * grid_.width + static_cast<std::size_t>(x);
        return grid_.source[n] != 0 ? n : kNoCell;
    }

    bool period_repeats(Direction dir, int p) const
    {
        const double give_up = 0.5 * static_cast<double>(sources_.size());
        double sum = 0.0;
        std::size_t count = 0;
        for (std::size_t i = 0; i < sources_.size(); ++i) {
            if (i % 4096 == 0)
                cancel_.poll();
            bool outside = false;
            const std::size_t other = source_at(sources_[i], dir, p, &outside);
            if (other == kNoCell)
                continue;
            sum += distance_sq(grid_.colours[sources_[i]], grid_.colours[other]);
            ++count;
            if (sum > give_up)
                return false;
        }
        return count >= kMinPairs && sum <= 0.5 * static_cast<double>(count);
    }

    // The first source cell 1..reach periods away in the given sense, with the number of periods.
    std::size_t first_source(std::size_t cell, Direction dir, long long period, long long reach, long long* steps) const
    {
        for (long long q = 1; q <= reach; ++q) {
            bool outside = false;
            const std::size_t found = source_at(cell, dir, q * period, &outside);
            if (outside)
                return kNoCell;
            if (found != kNoCell) {
                *steps = q;
                return found;
            }
        }
        return kNoCell;
    }

    std::optional<std::vector<Colour>> fill_with(Direction dir, int p) const
    {
        const auto reach = static_cast<long long>(std::max(grid_.width, grid_.height) / static_cast<std::size_t>(p));
        if (reach == 0)
            return std::nullopt;
        // The source cell of every hole cell first; the grid's colours are copied only on success.
        std::vector<std::size_t> chosen_cells(holes_.size());
        for (std::size_t i = 0; i < holes_.size(); ++i) {
            if (i % 64 == 0)
                cancel_.poll();
            long long q = 0, k = 0;
            const std::size_t back = first_source(holes_[i], dir, -p, reach, &q);
            const std::size_t fwd = first_source(holes_[i], dir, p, reach, &k);
            std::size_t chosen = back != kNoCell ? back : fwd;
            if (back != kNoCell && fwd != kNoCell) {
                if (distance_sq(grid_.colours[back], grid_.colours[fwd]) > kCandidateMismatch)
                    return std::nullopt;
                chosen = k < q ? fwd : back;
            }
            if (chosen == kNoCell)
                return std::nullopt;
            chosen_cells[i] = chosen;
        }
        std::vector<Colour> out(grid_.colours.begin(), grid_.colours.end());
        for (std::size_t i = 0; i < holes_.size(); ++i)
            out[holes_[i]] = grid_.colours[chosen_cells[i]];
        return out;
    }

    const GridLevel& grid_;
    const CancelCheck& cancel_;
    CellList sources_;
    CellList holes_;
};

} // namespace

std::optional<std::vector<Colour>> fill_periodic(const GridLevel& grid, const CancelCheck& cancel)
{
    return PeriodSearch(grid, cancel).run();
}

} // namespace velqa::smart_erase
