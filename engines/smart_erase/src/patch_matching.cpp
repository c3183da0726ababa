// Patch synthesis, second half: the nearest-neighbour field of hole cells to source patches
// (initialisation, propagation, random search) and the rebuilding of the hole by weighted votes.
#include "parallel.hpp"
#include "patch_synthesis.hpp"

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>

namespace velqa::smart_erase {

namespace {

constexpr std::uint32_t kLevelSeed = 0x534E4F57u;
constexpr std::size_t kRandomInitialCandidates = 32;
constexpr std::size_t kBandRows = 16;
constexpr std::size_t kVoteBlock = 4096; // hole cells per task of a vote pass
constexpr std::size_t kBoxRows = 16;     // of the work box per worker in its fills
// Hole cells per worker in the set-up passes (initial matches, window records): small holes stay on one thread.
constexpr std::size_t kSetupUnit = 16384;
constexpr std::size_t kInitialBlock = 65536;        // hole cells between two cancel polls of the initial matching
constexpr std::size_t kInitialBlockCells = 4096;    // hole cells per task there
constexpr std::size_t kCoarseConversionUnit = 4096; // coarse cells per worker in the conversion of their colours
constexpr std::size_t kRecordUnit = 16384;          // cells per task or worker in the building of the candidate records
constexpr std::size_t kUsageUnit = 16384;           // hole cells or centres per worker in the counting of matches
constexpr int kMaxRadius = 3;                       // of a patch window
// Of a row's search waiting on the row before it: spins, then yields while that row's worker is
// likely to be running, then it sleeps.
constexpr int kWaitSpins = 64;
constexpr int kWaitYields = 32;
// Of one cell's search: five fixed ones and one per halving of a search radius held in 64 bits.
constexpr std::size_t kMaxCandidates = 5 + 64;
constexpr float kLargest = std::numeric_limits<float>::max();

class XorShift {
  public:
    explicit XorShift(std::uint32_t seed) : x_(seed) {}
    static std::uint32_t step(std::uint32_t x)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }
    std::uint32_t next() { return x_ = step(x_); }
    // The generator as it stands after steps more calls of next(), reached in 64 matrix products:
    // a step is linear over the bits of the state, so it is a 32 x 32 bit matrix, and so is any
    // power of it. Lets a worker take up one sequence in the middle.
    void skip(std::uint64_t steps)
    {
        static const std::array<BitMatrix, 64> powers = [] {
            std::array<BitMatrix, 64> p{};
            for (int j = 0; j < 32; ++j)
                p[0][static_cast<std::size_t>(j)] = step(std::uint32_t{1} << j);
            for (std::size_t i = 1; i < p.size(); ++i) {
                for (std::size_t j = 0; j < 32; ++j)
                    p[i][j] = apply(p[i - 1], p[i - 1][j]);
            }
            return p;
        }();
        for (std::size_t i = 0; steps != 0; ++i, steps >>= 1) {
            if ((steps & 1) != 0)
                x_ = apply(powers[i], x_);
        }
    }

  private:
    using BitMatrix = std::array<std::uint32_t, 32>; // column j: the image of bit j
    static std::uint32_t apply(const BitMatrix& m, std::uint32_t x)
    {
        std::uint32_t out = 0;
        for (std::size_t j = 0; j < 32; ++j, x >>= 1)
            out ^= m[j] & (0u - (x & 1u));
        return out;
    }

    std::uint32_t x_;
};

// A draw below n from one generator output: the output itself when it is below n, else its
// remainder by n, here without a division: the remainder by a precomputed 64-bit inverse,
// exact for every 32-bit value and divisor (Lemire, Kaser and Kurz, "Faster remainder by direct
// computation", 2019). The search draws a dozen remainders per cell, and divisions were a good
// part of its time.
class Divisor {
  public:
    Divisor() = default;
    explicit Divisor(std::size_t n) : n_(n), inverse_(n == 0 || n > 0xFFFFFFFFu ? 0 : ~std::uint64_t{0} / n + 1) {}
    std::size_t below(std::uint32_t x) const
    {
        if (n_ > 0xFFFFFFFFu || x < n_)
            return x;
        const std::uint64_t low = inverse_ * x;
        return static_cast<std::size_t>((static_cast<unsigned __int128>(low) * n_) >> 64);
    }

  private:
    std::size_t n_ = 0;
    std::uint64_t inverse_ = 0;
};

// The quotient by a fixed divisor through the same kind of inverse, exact for every 32-bit value
// and divisor: the search splits a dozen cell indices per cell into column and row.
class Quotient {
  public:
    Quotient() = default;
    explicit Quotient(std::size_t n) : n_(n), inverse_(n < 2 || n > 0xFFFFFFFFu ? 0 : ~std::uint64_t{0} / n + 1) {}
    std::size_t of(std::size_t x) const
    {
        if (inverse_ == 0 || x > 0xFFFFFFFFu)
            return n_ == 1 ? x : x / n_;
        return static_cast<std::size_t>((static_cast<unsigned __int128>(inverse_) * x) >> 64);
    }

  private:
    std::size_t n_ = 1;
    std::uint64_t inverse_ = 0;
};

struct WindowRecord {
    float n_known;
    float n_hole;
    bool complete;
};

struct Run {
    std::size_t first = 0, count = 0; // a contiguous stretch of the hole-cell list
    std::size_t band = 0;
};

class PatchMatcher {
  public:
    PatchMatcher(const GridLevel& level, const GuideFields& guides, const CancelCheck& cancel)
        : level_(level), g_(guides), cancel_(cancel), w_(static_cast<long long>(level.width)),
          h_(static_cast<long long>(level.height)), by_width_(level.width)
    {
    }

    LevelResult run(const LevelResult* coarser, int passes)
    {
        choose_radius();
        choose_search_radii();
        nearest_centre_ = nearest_flagged(level_.width, level_.height, centre_, cancel_);
        holes_ = flagged_cells(level_.hole);
        choose_box();
        build_candidate_records();
        initialise(coarser);
        build_windows_and_runs();
        colours_out_ = box_copy<Colour>(level_.colours);
        match_cost_ = parallel_filled(box_.size(), kLargest);
        build_offset_weights();
        for (int p = 0; p < passes; ++p)
            run_pass(p, passes);
        return LevelResult{std::move(colours_out_), std::move(match_), box_,
                           &level_.colours,         level_.width,      level_.height};
    }

  private:
    bool inside(long long x, long long y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    std::size_t index(long long x, long long y) const { return static_cast<std::size_t>(y * w_ + x); }
    long long col(std::size_t i) const { return static_cast<long long>(i - by_width_.of(i) * level_.width); }
    long long row(std::size_t i) const { return static_cast<long long>(by_width_.of(i)); }

    void choose_radius()
    {
        for (int r = kMaxRadius; r >= 0; --r) {
            centre_ = complete_window_map(level_.source, level_.width, level_.height, static_cast<std::size_t>(r));
            centres_ = flagged_cells(centre_);
            if (!centres_.empty()) {
                r_ = r;
                return;
            }
        }
        throw NoSource{};
    }

    // The guides of the centre of a window, the whole of what its initial cost reads.
    template <class Record> float initial_cost(std::size_t t, const Record& rec) const
    {
        const float ds = g_.spread[t] - rec.spread;
        return 4.0f * ds * ds + distance_sq(g_.mean[t], rec.mean);
    }

    // The random draws follow one generator for the whole level, in cell order; each worker takes
    // the sequence up where its first cell's draws begin, so that the draws and the costs they
    // choose between are made together, in parallel, and come out as in one pass over the cells.
    // A cell that takes its match from the coarser level still advances the generator by its draws.
    void initialise(const LevelResult* coarser)
    {
        match_ = parallel_filled(box_.size(), kNoCell);
        estimate_ = box_copy<Lab>(g_.lab);
        if (coarser != nullptr)
            convert_coarse_colours(*coarser);
        for (std::size_t first = 0; first < holes_.size(); first += kInitialBlock) {
            cancel_.poll();
            const std::size_t count = std::min(kInitialBlock, holes_.size() - first);
            parallel_blocks(count, kInitialBlockCells, [&](std::size_t from, std::size_t n) {
                XorShift rng(kLevelSeed);
                rng.skip(std::uint64_t{first + from} * kRandomInitialCandidates);
                std::size_t drawn[kRandomInitialCandidates];
                for (std::size_t k = from; k < from + n; ++k) {
                    const CoarseSeed seed =
                        coarser != nullptr ? coarse_seed(holes_[first + k], *coarser) : CoarseSeed{};
                    if (seed.match != kNoCell) {
                        for (std::size_t d = 0; d < kRandomInitialCandidates; ++d)
                            rng.next();
                        match_[hole_in_box_[first + k]] = seed.match;
                        estimate_[hole_in_box_[first + k]] = seed.estimate;
                        continue;
                    }
                    for (std::size_t& d : drawn)
                        d = centre_divisor_.below(rng.next());
                    initialise_cell(first + k, drawn, seed);
                }
            });
        }
    }

    // What the coarser level's result gives a hole cell: a match when the coarse match lands on a
    // centre of this level, and an estimate whenever the coarse cell has a match at all.
    struct CoarseSeed {
        std::size_t match = kNoCell;
        bool has_estimate = false;
        Lab estimate{};
    };

    void initialise_cell(std::size_t n, const std::size_t* random_centres, const CoarseSeed& seed)
    {
        const std::size_t t = holes_[n], tb = hole_in_box_[n];
        // The random centres are read from the dense list in centre order, a quarter of the bytes
        // of the per-cell records, fetched together before they are weighed.
        for (std::size_t d = 0; d < kRandomInitialCandidates; ++d)
            __builtin_prefetch(&centre_guides_[random_centres[d]]);
        std::size_t best = nearest_centre_[t];
        float best_cost = best != kNoCell ? initial_cost(t, candidates_[best]) : kLargest;
        for (std::size_t d = 0; d < kRandomInitialCandidates; ++d) {
            const float cost = initial_cost(t, centre_guides_[random_centres[d]]);
            if (best == kNoCell || cost < best_cost) {
                best = centres_[random_centres[d]];
                best_cost = cost;
            }
        }
        match_[tb] = best;
        estimate_[tb] = seed.has_estimate ? seed.estimate : g_.lab[best];
    }

    CoarseSeed coarse_seed(std::size_t t, const LevelResult& coarse) const
    {
        const std::size_t cw = coarse.width, ch = coarse.height;
        const std::size_t cx = static_cast<std::size_t>(col(t)) * cw / level_.width;
        const std::size_t cy = static_cast<std::size_t>(row(t)) * ch / level_.height;
        const std::size_t c = cy * cw + cx;
        const std::size_t m = coarse.match_of(c);
        if (m == kNoCell)
            return {};
        // A coarse cell with a match lies in the coarse box, where its colour was converted.
        CoarseSeed seed{kNoCell, true, coarse_lab_[coarse.box.at(cx, cy)]};
        const long long fx = static_cast<long long>((m % cw) * level_.width / cw);
        const long long fy = static_cast<long long>((m / cw) * level_.height / ch);
        if (inside(fx, fy) && centre_[index(fx, fy)] != 0)
            seed.match = index(fx, fy);
        return seed;
    }

    // The Lab colour of every coarse cell with a match, which seeds the estimates of the (about
    // four) cells of this level that fall on it: one conversion per coarse cell instead of one
    // per cell here.
    void convert_coarse_colours(const LevelResult& coarse)
    {
        coarse_lab_ = CellArray<Lab>(coarse.box.size());
        parallel_ranges(coarse.box.size(), kCoarseConversionUnit, [&](std::size_t first, std::size_t count) {
            for (std::size_t b = first; b < first + count; ++b) {
                if (coarse.match[b] != kNoCell)
                    coarse_lab_[b] = srgb_to_lab(coarse.colours[b]);
            }
        });
    }

    WindowRecord window_record(std::size_t t) const
    {
        const long long x = col(t), y = row(t);
        WindowRecord rec{0.0f, 0.0f, true};
        for (long long dy = -r_; dy <= r_; ++dy) {
            for (long long dx = -r_; dx <= r_; ++dx) {
                if (!inside(x + dx, y + dy)) {
                    rec.complete = false;
                    continue;
                }
                const std::size_t q = index(x + dx, y + dy);
                rec.complete = rec.complete && level_.known[q] != 0;
                if (level_.hole[q] != 0)
                    rec.n_hole += 1.0f;
                else if (level_.known[q] != 0)
                    rec.n_known += 1.0f;
            }
        }
        return rec;
    }

    void build_windows_and_runs()
    {
        windows_ = CellArray<WindowRecord>(holes_.size());
        parallel_ranges(holes_.size(), kSetupUnit, [&](std::size_t first, std::size_t count) {
            for (std::size_t n = first; n < first + count; ++n)
                windows_[n] = window_record(holes_[n]);
        });
        // One run per 16-row band; runs of one parity never touch each other's cells. The hole
        // cells ascend, so a band ends at the first cell of a later band.
        for (std::size_t n = 0; n < holes_.size();) {
            const std::size_t band = holes_[n] / level_.width / kBandRows;
            const std::size_t end = first_hole_from((band + 1) * kBandRows * level_.width, n);
            (band % 2 == 0 ? even_runs_ : odd_runs_).push_back(Run{n, end - n, band});
            n = end;
        }
    }

    // The first hole cell at or after cell c, searched from holes_[from] on.
    std::size_t first_hole_from(std::size_t c, std::size_t from) const
    {
        return static_cast<std::size_t>(
            std::lower_bound(holes_.begin() + static_cast<std::ptrdiff_t>(from), holes_.end(), c) - holes_.begin());
    }

    void run_pass(int p, int passes)
    {
        cancel_.poll();
        alpha_ = 0.15f + 0.2f * static_cast<float>(p) / static_cast<float>(std::max(passes - 1, 1));
        update_usage();
        const int direction = p % 2 == 0 ? 1 : -1;
        // The rows of both halves are cut in one go: a half's draws depend on the matches of its
        // own cells alone, which the other half's search leaves as they are.
        std::array<std::vector<std::vector<RowTask>>, 2> rows = run_rows({&even_runs_, &odd_runs_}, direction);
        search_rows(both_halves(row_tasks(rows[0]), row_tasks(rows[1]), direction), p, direction);
        cancel_.poll();
        // A vote reads the matches, their costs and the level's own fields, but of the estimates
        // and the output colours only its own cell's: it writes both in place.
        parallel_blocks(holes_.size(), kVoteBlock, [&](std::size_t first, std::size_t count) {
            for (std::size_t n = first; n < first + count; ++n)
                vote_cell(n, estimate_[hole_in_box_[n]], colours_out_[hole_in_box_[n]]);
        });
    }

    // The hole's box widened by the window radius (at least one cell, for the propagation's
    // neighbours), and every hole cell's place in it.
    void choose_box()
    {
        const HoleBox hole = hole_box(level_);
        box_.level_width = level_.width;
        if (!hole.empty()) {
            const auto margin = static_cast<std::size_t>(std::max<long long>(r_, 1));
            box_.x0 = hole.x0 > margin ? hole.x0 - margin : 0;
            box_.y0 = hole.y0 > margin ? hole.y0 - margin : 0;
            box_.width = std::min(hole.x1 + margin, level_.width) - box_.x0;
            box_.height = std::min(hole.y1 + margin, level_.height) - box_.y0;
        }
        hole_in_box_ = CellArray<std::size_t>(holes_.size());
        parallel_ranges(holes_.size(), kFillUnit, [&](std::size_t first, std::size_t count) {
            for (std::size_t n = first; n < first + count; ++n)
                hole_in_box_[n] = box_.at(holes_[n] % level_.width, holes_[n] / level_.width);
        });
    }

    // The box's part of a level-sized array.
    template <class T, class Source> CellArray<T> box_copy(const Source& source) const
    {
        CellArray<T> out(box_.size());
        parallel_ranges(box_.height, kBoxRows, [&](std::size_t first, std::size_t count) {
            for (std::size_t by = first; by < first + count; ++by) {
                const auto from = source.begin() + static_cast<std::ptrdiff_t>((box_.y0 + by) * level_.width + box_.x0);
                std::copy(from, from + static_cast<std::ptrdiff_t>(box_.width),
                          out.begin() + static_cast<std::ptrdiff_t>(by * box_.width));
            }
        });
        return out;
    }

    // Outside the hole an offset weighs 1 on a visible cell and 0 on one without visible pixels,
    // the same in every pass; hole cells get the pass's alpha in run_pass.
    void build_offset_weights()
    {
        offset_weight_ = CellArray<float>(box_.size());
        parallel_ranges(box_.height, kBoxRows, [&](std::size_t first, std::size_t count) {
            for (std::size_t by = first; by < first + count; ++by) {
                for (std::size_t bx = 0; bx < box_.width; ++bx) {
                    const std::size_t i = (box_.y0 + by) * level_.width + box_.x0 + bx;
                    offset_weight_[by * box_.width + bx] =
                        level_.hole[i] != 0 ? 0.0f : (level_.known[i] != 0 ? 1.0f : 0.0f);
                }
            }
        });
    }

    // The guides the cheap part of a candidate's cost reads, in one 16-byte record per cell, and
    // its usage penalty in an array of its own (a quarter of the records' size, whose lines serve
    // sixteen neighbouring cells): the column and row are worked out from the index and the usage
    // count is read only between passes, so the records the search fetches from all over the
    // level take half the memory they took with those beside them, and more of them stay in
    // cache. Every record is written once, in stretches small enough to spread the first touch of
    // a new array's pages over all workers.
    void build_candidate_records()
    {
        candidates_ = CellArray<CentreGuide>(level_.size());
        usage_penalty_ = CellArray<float>(level_.size());
        usage_count_ = CellArray<std::uint32_t>(level_.size());
        parallel_blocks(level_.size(), kRecordUnit, [&](std::size_t first, std::size_t count) {
            for (std::size_t c = first; c < first + count; ++c) {
                candidates_[c] = centre_[c] != 0 ? CentreGuide{g_.mean[c], g_.spread[c]} : CentreGuide{};
                usage_penalty_[c] = 0.0f;
                usage_count_[c] = 0;
            }
        });
        centre_guides_ = CellArray<CentreGuide>(centres_.size());
        parallel_ranges(centres_.size(), kRecordUnit, [&](std::size_t first, std::size_t count) {
            for (std::size_t k = first; k < first + count; ++k)
                centre_guides_[k] = CentreGuide{g_.mean[centres_[k]], g_.spread[centres_[k]]};
        });
    }

    // A centre nobody matches has a penalty of exactly 25 log 1 = 0, so only the centres in use
    // are visited: those of the last pass are cleared, those of this pass weighed. Every step is
    // spread over the workers: a centre's count is the same whoever adds to it, its penalty
    // depends on its count alone, and so the order of the list of centres in use does not matter.
    // The hole cells' offset weights take the pass's alpha in the same walk as the counting.
    // The steps go in blocks claimed one at a time, so that a worker the machine holds back
    // leaves its blocks to the others.
    void update_usage()
    {
        parallel_blocks(used_centres_.size(), kUsageUnit, [&](std::size_t first, std::size_t count) {
            for (std::size_t k = first; k < first + count; ++k) {
                usage_count_[used_centres_[k]] = 0;
                usage_penalty_[used_centres_[k]] = 0.0f;
            }
        });
        used_centres_.clear();
        std::mutex used_mutex;
        parallel_blocks(hole_in_box_.size(), kUsageUnit, [&](std::size_t first, std::size_t count) {
            std::vector<std::size_t> used;
            for (std::size_t n = first; n < first + count; ++n) {
                offset_weight_[hole_in_box_[n]] = alpha_;
                const std::size_t m = match_[hole_in_box_[n]];
                if (m != kNoCell &&
                    std::atomic_ref<std::uint32_t>(usage_count_[m]).fetch_add(1, std::memory_order_relaxed) == 0)
                    used.push_back(m);
            }
            const std::lock_guard lock(used_mutex);
            used_centres_.insert(used_centres_.end(), used.begin(), used.end());
        });
        const double expected =
            std::max(static_cast<double>(holes_.size()) / static_cast<double>(centres_.size()), 1.0);
        parallel_blocks(used_centres_.size(), kUsageUnit, [&](std::size_t first, std::size_t count) {
            for (std::size_t k = first; k < first + count; ++k) {
                const std::size_t c = used_centres_[k];
                if (centre_[c] == 0)
                    continue;
                usage_penalty_[c] =
                    static_cast<float>(25.0 * std::log(1.0 + static_cast<double>(usage_count_[c]) / expected));
            }
        });
    }

    // What a cell's search draws from the run's generator: its random centre and the cells of its
    // random search. None of it depends on a cost or on another cell's match, so it is drawn two
    // cells ahead, in the generator's order, and what it points at is fetched while the cells
    // before it are weighed.
    struct Draws {
        std::size_t pick = 0;   // into centres_
        std::size_t centre = 0; // centres_[pick], read one cell ahead
        std::size_t count = 0;
        std::size_t searched[kMaxCandidates];
    };

    void draw(std::size_t n, XorShift& rng, Draws& d) const
    {
        d.pick = centre_divisor_.below(rng.next());
        __builtin_prefetch(&centres_[d.pick]);
        d.count = 0;
        const std::size_t start_match = match_[hole_in_box_[n]];
        if (level_.extent == 0 || start_match == kNoCell)
            return;
        const long long mx = col(start_match), my = row(start_match);
        // Whether a draw is kept is a coin toss to the branch predictor, so it is kept without a
        // branch: every draw is written, and only a kept one moves the count on. The draws of the
        // wide radii land all over the level, so their centre flags are fetched here and read a
        // cell later, in fetch_drawn.
        for (const SearchRadius& step : search_radii_) {
            const long long dx = static_cast<long long>(step.span.below(rng.next())) - step.radius;
            const long long dy = static_cast<long long>(step.span.below(rng.next())) - step.radius;
            const bool in_level = inside(mx + dx, my + dy);
            const std::size_t c = in_level ? index(mx + dx, my + dy) : 0;
            __builtin_prefetch(&centre_[c]);
            d.searched[d.count] = c;
            d.count += static_cast<std::size_t>(in_level);
        }
    }

    // A drawn cell that is no centre could never be tried. Most draws of the wide radii land on
    // such cells; the level's one-byte centre flags say so without fetching (and prefetching)
    // their records and window rows from all over the level. Dropped without a branch, as in draw.
    void fetch_drawn(Draws& d) const
    {
        d.centre = centres_[d.pick];
        std::size_t kept = 0;
        for (std::size_t k = 0; k < d.count; ++k) {
            const std::size_t c = d.searched[k];
            d.searched[kept] = c;
            kept += static_cast<std::size_t>(centre_[c] != 0);
        }
        d.count = kept;
        prefetch_candidate(d.centre);
        for (std::size_t k = 0; k < d.count; ++k)
            prefetch_candidate(d.searched[k]);
    }

    // A candidate's window sum starts at its top row and most candidates stop after a row or
    // two, so that row is what is fetched ahead: its first and last cell, which between them
    // cover the cache lines of the row.
    void prefetch_candidate(std::size_t c) const
    {
        __builtin_prefetch(&candidates_[c]);
        __builtin_prefetch(&usage_penalty_[c]);
        const auto corner = static_cast<std::size_t>(r_) * (level_.width + 1);
        const std::size_t first = c >= corner ? c - corner : 0;
        const std::size_t last = std::min(first + 2 * static_cast<std::size_t>(r_), level_.size() - 1);
        __builtin_prefetch(&g_.lab[first]);
        __builtin_prefetch(&g_.lab[last]);
    }

    // How far the search of a row has come, for the one row task that waits on it. A row whose
    // worker the machine has descheduled keeps its waiter for a scheduler slice: after a short
    // spin and a few yields the waiter sleeps until the row reaches the cell it needs, leaving its
    // processor to that worker or another one (yielding in a loop instead kept a sixth of a loaded
    // machine's samples in system calls), and the row wakes it once, on reaching that cell.
    struct RowProgress {
        std::atomic<std::size_t> done{0};
        // The counts the sleeping waiters need, 0 for none: the row that reads this one's new
        // matches, and the row of the other half whose old matches this one reads.
        std::array<std::atomic<std::size_t>, 2> wanted{};

        void advance(std::size_t count)
        {
            done.store(count);
            if (wanted[0].load() == count || wanted[1].load() == count)
                done.notify_all();
        }
        void finish(std::size_t count)
        {
            done.store(count);
            done.notify_all();
        }
        // Either the row sees the wanted count after its cell is done, or the waiter sees the
        // cell done before it sleeps: both stores come before the other side's load.
        void sleep_until(std::size_t slot, std::size_t count)
        {
            wanted[slot].store(count);
            const std::size_t seen = done.load();
            if (seen < count)
                done.wait(seen);
        }
    };

    // One row of a run's cells, searched as a task of its own. Its cells take the run's
    // generator up where the cells of the run before them in the pass's order leave it.
    struct RowTask {
        std::size_t band = 0;  // of its run
        std::size_t first = 0; // of its cells in holes_, ascending
        std::size_t count = 0;
        std::uint64_t draws_before = 0;
        std::size_t previous = kNoCell; // the task of the row searched before this one that it reads
        std::size_t reader = kNoCell;   // the task of the other half's row that reads its old matches
    };

    // A cell's search reads the match of only two cells the same pass has searched: its
    // neighbour before it in its row and the one in the row searched before its own. So the rows
    // of a run need not follow each other whole: each row task waits, cell by cell, only until
    // the row before it has passed its column, and the runs' rows are spread over the workers
    // as a wavefront. Every cell still sees the same matches and draws as in one walk of the run.
    void search_rows(const std::vector<RowTask>& tasks, int p, int direction)
    {
        const auto done = std::make_unique<RowProgress[]>(tasks.size());
        // A row that fails still counts as done, so that the rows waiting for it end too and the
        // fault reaches the caller instead of leaving them waiting.
        parallel_runs(tasks.size(), [&](std::size_t i) {
            try {
                search_row(tasks, done.get(), i, p, direction);
            } catch (...) {
                done[i].finish(tasks[i].count);
                throw;
            }
        });
    }

    // The rows of every run in the pass's order. On one thread they follow each other run after
    // run, the way one walk of each run goes, which keeps a band's rows in cache. On several, the
    // first rows of all runs come first, then the second ones, and so on, so that the workers
    // mostly take rows that wait for nobody. Either way a row is handed out after the row it
    // waits for.
    // The rows of every run of the two halves, each run's in the pass's order with the draws
    // before each row. Each run's rows and draws depend on that run alone, so the runs are cut up
    // side by side.
    std::array<std::vector<std::vector<RowTask>>, 2> run_rows(std::array<const std::vector<Run>*, 2> halves,
                                                              int direction) const
    {
        const std::uint64_t searched_draws = 2 * static_cast<std::uint64_t>(search_radii_.size());
        std::array<std::vector<std::vector<RowTask>>, 2> rows{std::vector<std::vector<RowTask>>(halves[0]->size()),
                                                              std::vector<std::vector<RowTask>>(halves[1]->size())};
        parallel_runs(halves[0]->size() + halves[1]->size(), [&](std::size_t i) {
            const std::size_t half = i < halves[0]->size() ? 0 : 1;
            const std::size_t r = half == 0 ? i : i - halves[0]->size();
            const Run& run = (*halves[half])[r];
            std::vector<RowTask>& out = rows[half][r];
            const std::size_t run_end = run.first + run.count;
            for (std::size_t n = run.first; n < run_end;) {
                const std::size_t y = holes_[n] / level_.width;
                const std::size_t end = std::min(first_hole_from((y + 1) * level_.width, n), run_end);
                out.push_back(RowTask{run.band, n, end - n, 0, kNoCell, kNoCell});
                n = end;
            }
            if (direction < 0)
                std::reverse(out.begin(), out.end());
            // A cell draws its random centre, and its random search when it has a match.
            std::uint64_t draws = 0;
            for (RowTask& row : out) {
                row.draws_before = draws;
                for (std::size_t n = row.first; n < row.first + row.count; ++n)
                    draws += 1 + (match_[hole_in_box_[n]] != kNoCell ? searched_draws : 0);
            }
        });
        return rows;
    }

    std::vector<RowTask> row_tasks(const std::vector<std::vector<RowTask>>& rows) const
    {
        std::vector<RowTask> tasks;
        std::vector<std::size_t> last(rows.size(), kNoCell);
        const auto add = [&](std::size_t r, std::size_t k) {
            RowTask row = rows[r][k];
            row.previous = last[r];
            last[r] = tasks.size();
            tasks.push_back(row);
        };
        if (processor_count() < 2) {
            for (std::size_t r = 0; r < rows.size(); ++r) {
                for (std::size_t k = 0; k < rows[r].size(); ++k)
                    add(r, k);
            }
            return tasks;
        }
        const std::size_t total = count_rows(rows);
        for (std::size_t k = 0; tasks.size() < total; ++k) {
            for (std::size_t r = 0; r < rows.size(); ++r) {
                if (k < rows[r].size())
                    add(r, k);
            }
        }
        return tasks;
    }

    // The two halves of a pass as one list of row tasks, the odd half after the even one. The
    // halves meet only at the band edges: the first row of an odd band reads the new matches of
    // the even band's last row next to it, and the even band's first row reads the old matches
    // of the odd band's last row next to it. Those two rows wait on each other the way a run's
    // rows do, so that the odd half starts while the even one ends and every cell still sees the
    // matches it saw with the halves one after the other. A row only waits on rows handed out
    // before it.
    static std::vector<RowTask> both_halves(std::vector<RowTask> even, const std::vector<RowTask>& odd, int direction)
    {
        const std::size_t offset = even.size();
        std::vector<RowTask> tasks = std::move(even);
        tasks.insert(tasks.end(), odd.begin(), odd.end());
        std::size_t bands = 0;
        for (const RowTask& row : tasks)
            bands = std::max(bands, row.band + 1);
        // A run's rows come in its order: the first and last task of each band are its first and last rows.
        std::vector<std::size_t> first(bands, kNoCell), last(bands, kNoCell);
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            if (first[tasks[i].band] == kNoCell)
                first[tasks[i].band] = i;
            last[tasks[i].band] = i;
        }
        const auto neighbour = [&](std::size_t band, int step) {
            const auto b = static_cast<long long>(band) + step;
            return b >= 0 && b < static_cast<long long>(bands) ? static_cast<std::size_t>(b) : kNoCell;
        };
        for (std::size_t i = offset; i < tasks.size(); ++i) {
            const std::size_t band = tasks[i].band;
            // The band searched just before this one in the pass's direction, and the one after it.
            const std::size_t before = neighbour(band, -direction), after = neighbour(band, direction);
            if (i == first[band] && before != kNoCell && last[before] != kNoCell)
                tasks[i].previous = last[before];
            if (i == last[band] && after != kNoCell && first[after] != kNoCell)
                tasks[i].reader = first[after];
        }
        for (std::size_t i = offset; i < tasks.size(); ++i) {
            if (i != first[tasks[i].band] && tasks[i].previous != kNoCell)
                tasks[i].previous += offset;
        }
        return tasks;
    }

    static std::size_t count_rows(const std::vector<std::vector<RowTask>>& rows)
    {
        std::size_t n = 0;
        for (const auto& run_rows : rows)
            n += run_rows.size();
        return n;
    }

    void search_row(const std::vector<RowTask>& tasks, RowProgress* done, std::size_t i, int p, int direction)
    {
        const RowTask& row = tasks[i];
        const std::uint32_t mixed =
            (static_cast<std::uint32_t>(p) * 0x85EBCA77u) ^ (static_cast<std::uint32_t>(row.band) * 0x9E3779B1u);
        XorShift rng((mixed & ~1u) ^ kLevelSeed);
        rng.skip(row.draws_before);
        const auto cell = [&](const RowTask& r, std::size_t k) {
            return direction > 0 ? r.first + k : r.first + r.count - 1 - k;
        };
        const auto width = static_cast<long long>(level_.width);
        RowWait wait{*this, tasks, done, row.previous, 0, -width, direction};
        RowWait readers{*this, tasks, done, row.reader, 1, width, direction};
        Draws ahead[3];
        for (std::size_t k = 0; k < std::min<std::size_t>(2, row.count); ++k)
            draw(cell(row, k), rng, ahead[k]);
        if (row.count > 0)
            fetch_drawn(ahead[0]);
        for (std::size_t k = 0; k < row.count; ++k) {
            if (k + 2 < row.count)
                draw(cell(row, k + 2), rng, ahead[(k + 2) % 3]);
            if (k + 1 < row.count)
                fetch_drawn(ahead[(k + 1) % 3]);
            wait.until_searched_before(holes_[cell(row, k)]);
            readers.until_searched_before(holes_[cell(row, k)]);
            search_cell(cell(row, k), ahead[k % 3], direction);
            done[i].advance(k + 1);
        }
    }

    // Waits until the row searched before a row task has passed a cell's column: until every
    // cell of it at or before that column, in the pass's direction, is done.
    class RowWait {
      public:
        // The waited row lies shift cells from the waiting one: minus a level row for the row
        // before it, plus one for the row after it that reads its old matches.
        RowWait(const PatchMatcher& matcher, const std::vector<RowTask>& tasks, RowProgress* done, std::size_t waited,
                std::size_t slot, long long shift, int direction)
            : m_(matcher), row_(waited != kNoCell ? &tasks[waited] : nullptr),
              done_(waited != kNoCell ? &done[waited] : nullptr), slot_(slot), shift_(shift), direction_(direction)
        {
        }

        // The cell whose search is next is t: the cells of the waited row up to the one shift
        // cells from t, in the pass's direction, must be done.
        void until_searched_before(std::size_t t)
        {
            if (row_ == nullptr)
                return;
            while (needed_ < row_->count && before(m_.holes_[cell(needed_)], t))
                ++needed_;
            for (int spins = 0;; ++spins) {
                const std::size_t done = done_->done.load(std::memory_order_acquire);
                if (done == row_->count) {
                    row_ = nullptr; // the whole row is done: nothing to wait for any more
                    return;
                }
                if (done >= needed_)
                    return;
                if (spins >= kWaitSpins + kWaitYields)
                    done_->sleep_until(slot_, needed_);
                else if (spins >= kWaitSpins)
                    std::this_thread::yield();
            }
        }

      private:
        std::size_t cell(std::size_t k) const
        {
            return direction_ > 0 ? row_->first + k : row_->first + row_->count - 1 - k;
        }
        // Whether cell q of the waited row comes at or before the cell shift cells from t.
        bool before(std::size_t q, std::size_t t) const
        {
            const long long d = static_cast<long long>(q) - static_cast<long long>(t);
            return direction_ > 0 ? d <= shift_ : -d <= shift_;
        }

        const PatchMatcher& m_;
        const RowTask* row_;
        RowProgress* done_;
        std::size_t slot_;
        long long shift_;
        int direction_;
        std::size_t needed_ = 0; // cells of the previous row that must be done
    };

    // The candidates in their fixed order: the current match, the nearest centre, the random
    // centre, the two propagated ones, then the random search from the widest radius down.
    void search_cell(std::size_t n, const Draws& drawn, int direction)
    {
        const std::size_t t = holes_[n], tb = hole_in_box_[n];
        const long long x = col(t), y = row(t);
        const WindowRecord& rec = windows_[n];
        Candidate best{t, tb, x, y, std::max(rec.n_known + alpha_ * rec.n_hole, 1.0f), &rec, kLargest, match_[tb]};
        const auto box_width = static_cast<long long>(box_.width);

        std::size_t list[kMaxCandidates];
        std::size_t count = 0;
        list[count++] = match_[tb];
        list[count++] = nearest_centre_[t];
        list[count++] = drawn.centre;
        // Propagated cells too are kept only when they are centres, as the weighing would drop them.
        if (inside(x - direction, y)) {
            const std::size_t m = match_[static_cast<std::size_t>(static_cast<long long>(tb) - direction)];
            if (m != kNoCell && inside(col(m) + direction, row(m)) && centre_[index(col(m) + direction, row(m))] != 0)
                list[count++] = index(col(m) + direction, row(m));
        }
        if (inside(x, y - direction)) {
            const std::size_t m = match_[static_cast<std::size_t>(static_cast<long long>(tb) - direction * box_width)];
            if (m != kNoCell && inside(col(m), row(m) + direction) && centre_[index(col(m), row(m) + direction)] != 0)
                list[count++] = index(col(m), row(m) + direction);
        }
        for (std::size_t k = 0; k < 2; ++k) {
            if (list[k] != kNoCell)
                prefetch_candidate(list[k]);
        }
        for (std::size_t k = 3; k < count; ++k)
            prefetch_candidate(list[k]);
        for (std::size_t k = 0; k < drawn.count; ++k)
            list[count++] = drawn.searched[k];
        float w[kMaxCandidates];
        weigh_candidates(best, list, count, w);
        for (std::size_t k = 0; k < count; ++k) {
            if (list[k] != kNoCell && w[k] < best.cost && !tried_before(list, k))
                try_candidate(best, list[k], w[k]);
        }
        match_[tb] = best.cell;
        match_cost_[tb] = best.cost;
    }

    // The radii of the random search, halved from the level's extent down to 1, with their spans.
    void choose_search_radii()
    {
        centre_divisor_ = Divisor(centres_.size());
        search_radii_.clear();
        if (level_.extent == 0)
            return;
        for (long long radius = static_cast<long long>(level_.extent);; radius /= 2) {
            search_radii_.push_back(SearchRadius{radius, Divisor(static_cast<std::size_t>(2 * radius + 1))});
            if (radius < 2)
                break;
        }
    }

    struct Candidate {
        std::size_t target;
        std::size_t target_in_box;
        long long x, y;
        float wn;
        const WindowRecord* window;
        float cost;
        std::size_t cell;
    };

    // The cheap part of the cost of every candidate of a cell: the statistic, penalty and distance
    // terms read only the candidate's record and the cell, never the best so far, so they are worked
    // out side by side before the candidates are tried in order. Candidates that are no centre
    // come back as kNoCell in the list.
    void weigh_candidates(const Candidate& best, std::size_t* list, std::size_t count, float* w) const
    {
        float spread[kMaxCandidates], mean[3][kMaxCandidates], penalty[kMaxCandidates], moved[kMaxCandidates];
        for (std::size_t k = 0; k < count; ++k) {
            std::size_t c = list[k];
            if (c == kNoCell || centre_[c] == 0) {
                list[k] = kNoCell;
                c = 0; // weighed for nothing: the list drops it
            }
            const CentreGuide& rec = candidates_[c];
            const long long cx = col(c), cy = row(c);
            spread[k] = rec.spread;
            for (std::size_t i = 0; i < 3; ++i)
                mean[i][k] = rec.mean[i];
            penalty[k] = usage_penalty_[c];
            moved[k] = static_cast<float>((cx - best.x) * (cx - best.x) + (cy - best.y) * (cy - best.y));
        }
        const std::size_t t = best.target;
        const float target_spread = g_.spread[t];
        const Lab target_mean = g_.mean[t];
        const float extent = static_cast<float>(std::max<std::size_t>(level_.extent, 1));
        for (std::size_t k = 0; k < count; ++k) {
            const float ds = target_spread - spread[k];
            const float mean_distance = distance_sq(target_mean, Lab{mean[0][k], mean[1][k], mean[2][k]});
            w[k] = 4.0f * ds * ds + mean_distance * 8.0f / (4.0f + target_spread) + penalty[k] +
                   8.0f * moved[k] / (extent * extent);
        }
    }

    // Where a cell's matches agree with their neighbours', the propagated candidates are the
    // current match again, and their whole windows were weighed for nothing. A candidate tried
    // before cannot win a second time: its cheap part and its window sum are the same, while the
    // best cost has only fallen since, so its budget is no larger and it ends the same way or
    // sooner, never below the best. Skipping it leaves every choice as it was.
    static bool tried_before(const std::size_t* list, std::size_t k)
    {
        for (std::size_t j = 0; j < k; ++j) {
            if (list[j] == list[k])
                return true;
        }
        return false;
    }

    void try_candidate(Candidate& best, std::size_t c, float w) const
    {
        if (w >= best.cost)
            return;
        const float budget = (best.cost - w) * best.wn;
        // A centre's whole window lies inside the level; the target's does when its record says complete.
        // Offsets on cells without visible pixels weigh 0, which leaves the sum exactly as skipping them.
        const auto width = static_cast<long long>(level_.width);
        const auto box_width = static_cast<long long>(box_.width);
        float sum = 0.0f;
        for (long long dy = -r_; dy <= r_; ++dy) {
            const bool row_inside = best.y + dy >= 0 && best.y + dy < h_;
            if (row_inside) {
                const long long q_row = static_cast<long long>(best.target_in_box) + dy * box_width;
                const long long s_row = static_cast<long long>(c) + dy * width;
                const long long dx0 = best.window->complete ? -r_ : std::max(-r_, -best.x);
                const long long dx1 = best.window->complete ? r_ : std::min(r_, w_ - 1 - best.x);
                // The terms of a row side by side, so that they can be computed together; they are
                // still added in the same order.
                float terms[2 * kMaxRadius + 1];
                const long long n = dx1 - dx0 + 1;
                const float* weight = &offset_weight_[static_cast<std::size_t>(q_row + dx0)];
                const Lab* estimate = &estimate_[static_cast<std::size_t>(q_row + dx0)];
                const Lab* source = &g_.lab[static_cast<std::size_t>(s_row + dx0)];
                // The candidate's next row, a level row further on, is fetched while this one is weighed.
                if (dy < r_) {
                    __builtin_prefetch(source + width);
                    __builtin_prefetch(source + width + (n - 1));
                }
                for (long long k = 0; k < n; ++k)
                    terms[k] = weight[k] * distance_sq(estimate[k], source[k]);
                for (long long k = 0; k < n; ++k)
                    sum += terms[k];
            }
            if (sum >= budget)
                return;
        }
        const float total = w + sum / best.wn;
        if (total < best.cost) {
            best.cost = total;
            best.cell = c;
        }
    }

    // The weights of a cell's votes are worked out side by side, four or more at a time, from
    // the values gathered for them; the votes are then added in the window's order as before.
    void vote_cell(std::size_t n, Lab& lab_out, Colour& rgb_out) const
    {
        constexpr std::size_t kWindow = (2 * kMaxRadius + 1) * (2 * kMaxRadius + 1);
        const std::size_t t = holes_[n], tb = hole_in_box_[n];
        const long long x = col(t), y = row(t);
        const auto width = static_cast<long long>(level_.width);
        const auto box_width = static_cast<long long>(box_.width);
        const std::size_t m = match_[tb];
        const float spread_scale = std::min(std::max(g_.spread[t] / 4.0f, 1.5f), 10.0f);
        const float inv_x_sq = 1.0f / (spread_scale * spread_scale);
        std::size_t source[kWindow];
        float lab_term[kWindow], cost[kWindow], mean_term[kWindow], weight[kWindow];
        std::size_t count = 0;
        for (long long dy = -r_; dy <= r_; ++dy) {
            if (y + dy < 0 || y + dy >= h_)
                continue;
            for (long long dx = -r_; dx <= r_; ++dx) {
                if (x + dx < 0 || x + dx >= w_)
                    continue;
                // Only hole cells have matches, and the box holds the window of every hole cell.
                const auto qb = static_cast<std::size_t>(static_cast<long long>(tb) + dy * box_width + dx);
                const std::size_t mq = match_[qb];
                if (mq == kNoCell)
                    continue;
                // Matches are centres, so the cell dx, dy back from a match is always inside the level.
                const auto s = static_cast<std::size_t>(static_cast<long long>(mq) - dy * width - dx);
                source[count] = s;
                cost[count] = match_cost_[qb];
                ++count;
            }
        }
        // The votes' source cells are scattered over the level: their three fields are fetched
        // together before any of them is weighed.
        for (std::size_t k = 0; k < count; ++k) {
            __builtin_prefetch(&g_.lab[source[k]]);
            __builtin_prefetch(&g_.mean[source[k]]);
            __builtin_prefetch(&level_.colours[source[k]]);
        }
        for (std::size_t k = 0; k < count; ++k) {
            lab_term[k] = distance_sq(g_.lab[source[k]], g_.lab[m]);
            mean_term[k] = distance_sq(g_.mean[source[k]], g_.mean[t]);
        }
        for (std::size_t k = 0; k < count; ++k)
            weight[k] = 1.0f / ((1.0f + lab_term[k] * inv_x_sq) * (1.0f + cost[k]) * (1.0f + mean_term[k] / 100.0f));
        float total = 0.0f;
        Lab lab{0.0f, 0.0f, 0.0f};
        Colour rgb{0.0f, 0.0f, 0.0f};
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t s = source[k];
            total += weight[k];
            for (int c = 0; c < 3; ++c) {
                lab[c] += weight[k] * g_.lab[s][c];
                rgb[c] += weight[k] * level_.colours[s][c];
            }
        }
        if (!(total > 0.0f)) {
            lab_out = estimate_[tb];
            rgb_out = level_.colours[m];
            return;
        }
        for (int k = 0; k < 3; ++k) {
            lab_out[k] = lab[k] / total;
            rgb_out[k] = rgb[k] / total;
        }
    }

    const GridLevel& level_;
    const GuideFields& g_;
    const CancelCheck& cancel_;
    const long long w_, h_;
    const Quotient by_width_; // of a cell index: its row
    long long r_ = 0;
    Flags centre_;
    CellList centres_;
    CellList holes_;
    CellArray<std::size_t> nearest_centre_;
    WorkBox box_;
    CellArray<std::size_t> hole_in_box_; // of holes_[n]
    // Over the box:
    CellArray<std::size_t> match_;
    CellArray<Lab> estimate_;
    CellArray<Lab> coarse_lab_; // over the coarser level's box, of its cells with a match
    CellArray<Colour> colours_out_;
    CellArray<float> match_cost_;
    struct alignas(16) CentreGuide {
        // Trivial, so that a new array of records stays untouched until its parallel fill.
        Lab mean;
        float spread;
    };
    CellArray<CentreGuide> candidates_;     // per cell, zero on the cells that are no centre
    CellArray<float> usage_penalty_;        // per cell, renewed every pass
    CellArray<std::uint32_t> usage_count_;  // per cell, zero outside used_centres_
    CellArray<CentreGuide> centre_guides_;  // of centres_[k], in the same order
    std::vector<std::size_t> used_centres_; // the cells matched in the last counted pass
    CellArray<float> offset_weight_;        // of a window cell in the patch distance: alpha for holes, 1 or 0
    CellArray<WindowRecord> windows_;
    std::vector<Run> even_runs_, odd_runs_;
    struct SearchRadius {
        long long radius;
        Divisor span;
    };
    std::vector<SearchRadius> search_radii_;
    Divisor centre_divisor_;
    float alpha_ = 0.15f;
};

} // namespace

LevelResult match_and_vote(const GridLevel& level, const GuideFields& guides, const LevelResult* coarser, int passes,
                           const CancelCheck& cancel)
{
    return PatchMatcher(level, guides, cancel).run(coarser, passes);
}

} // namespace velqa::smart_erase
