/*
 * Searches a bounded stretch of image rows for the frame in stages. find_placement narrows the
 * range and sets the shortest useful run, common_runs lists the matching runs, select_candidates
 * keeps the longest that do not crowd each other, by_preference moves unlikely ones back, and
 * accepted tests them in turn until one passes. Runs are numbered from the start of the searched
 * windows until find_placement turns them into image and frame rows. No state outlives a call; the
 * caller supplies the hashes and a frame count map that must be built from the same frame window.
 */
#include "row_alignment.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace velqa::longstitch {

namespace {

constexpr std::size_t kMaxSelected = 32;
constexpr std::size_t kCoarseAnchorRows = 8;

using Candidate = CommonRun;

// Each map is built from the very rows that are looked up in it, so a missing hash means that rows
// and map do not belong together. That throws rather than passing for a count of zero.
std::size_t count_of(const CountMap& counts, std::uint64_t hash)
{
    const auto found = counts.find(hash);
    if (found == counts.end())
        throw std::logic_error("row hash missing from its count map");
    return found->second;
}

// The positions of each run hash, grouped by the hash of the row before (none at the first row):
// two positions whose rows before are the same lie inside one longer common run.
struct Predecessor {
    bool any = false;
    std::uint64_t hash = 0;
    bool operator==(const Predecessor&) const = default;
    // Positions without a row before sort first, the others by hash. This agrees with operator==,
    // so sorting puts equal predecessors side by side, as for_each_group requires.
    bool operator<(const Predecessor& o) const { return any != o.any ? !any : hash < o.hash; }
};

struct Position {
    Predecessor before;
    std::uint32_t at = 0;
};

using PositionsByHash = std::unordered_map<std::uint64_t, std::vector<Position>>;

void group_by_predecessor(PositionsByHash& positions)
{
    for (auto& [hash, list] : positions)
        std::stable_sort(list.begin(), list.end(),
                         [](const Position& a, const Position& b) { return a.before < b.before; });
}

// Positions are stored in 32 bits, so an array with more than 2^32 rows would wrap here.
Position position_in(std::span<const std::uint64_t> rows, std::size_t at)
{
    return {at > 0 ? Predecessor{true, rows[at - 1]} : Predecessor{}, static_cast<std::uint32_t>(at)};
}

// Calls visit(first, end) for each run of positions that share their row before.
template <class Visit> void for_each_group(const std::vector<Position>& list, Visit visit)
{
    for (std::size_t first = 0; first < list.size();) {
        std::size_t end = first + 1;
        while (end < list.size() && list[end].before == list[first].before)
            ++end;
        visit(first, end);
        first = end;
    }
}

// Longest first, then lowest in the image, then highest in the frame. No two candidates share both
// i and j, so the order is total and the result does not depend on the hash map order in which
// common_runs found them.
std::vector<Candidate> select_candidates(std::vector<Candidate> candidates)
{
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.len != b.len)
            return a.len > b.len;
        if (a.i != b.i)
            return a.i > b.i;
        return a.j < b.j;
    });
    std::vector<Candidate> selected;
    for (const Candidate& c : candidates) {
        const std::int64_t end = c.i + static_cast<std::int64_t>(c.len);
        // A candidate may share at most half its own rows with a longer one already kept. Only
        // image rows count: a 10-row run at [100, 110) survives beside [105, 200) with an overlap
        // of 5, but 6 would drop it, even if it matched quite different frame rows. Disjoint runs
        // give a negative overlap and pass; a run of one row passes only when disjoint.
        const std::int64_t allowed = static_cast<std::int64_t>(c.len / 2);
        const bool overlapping = std::any_of(selected.begin(), selected.end(), [&](const Candidate& s) {
            const std::int64_t overlap = std::min(end, s.i + static_cast<std::int64_t>(s.len)) - std::max(c.i, s.i);
            return overlap > allowed;
        });
        if (overlapping)
            continue;
        selected.push_back(c);
        if (selected.size() == kMaxSelected)
            break;
    }
    return selected;
}

std::vector<Placement> by_preference(std::vector<Placement> placements, const AlignmentQuery& q)
{
    if (placements.empty())
        return placements;
    // Relies on the order left by select_candidates, where the first placement is the longest.
    const std::uint64_t longest = placements.front().len;
    auto demoted = [&](const Placement& p) {
        if (q.direction == kDirectionDown && p.top() < q.frame_top)
            return true;
        if (q.direction == kDirectionUp && p.top() > q.frame_top)
            return true;
        // With a longest run of 100 rows, one of 19 is demoted (95 < 100) and one of 20 is not.
        // Demoted placements are still tried, after the others, and the stable partition keeps
        // both groups longest first.
        return p.len * 5 < longest;
    };
    std::stable_partition(placements.begin(), placements.end(), [&](const Placement& p) { return !demoted(p); });
    return placements;
}

bool accepted(const Placement& p, const AlignmentQuery& q, const CountMap& window_counts)
{
    // An anchor is a row whose hash occurs once in the searched image window and once in the frame
    // window, so it can match in one way only. Repeated rows, such as blank lines, say little
    // about where the frame lies.
    std::size_t anchors = 0;
    for (std::uint64_t m = 0; m < p.len; ++m) {
        const std::uint64_t frame_row = p.start_j + m;
        if (frame_row < q.window_first || frame_row - q.window_first >= q.frame_window.size())
            throw std::logic_error("frame row outside the frame window");
        if (count_of(window_counts, q.image[p.start_i + m]) == 1 &&
            count_of(*q.frame_counts, q.frame_window[frame_row - q.window_first]) == 1)
            ++anchors;
    }
    // Coarse hashes agree for many different rows, so here the anchors must reach a fixed number,
    // with no way round it for long runs.
    if (q.method == HashMethod::Coarse)
        return anchors >= kCoarseAnchorRows;
    // A short run cannot supply many anchors, so the demand is capped at half its length but not
    // below one: with min_anchor_rows 5, a run of 6 rows needs 3.
    const std::size_t needed = std::min<std::size_t>(q.min_anchor_rows, std::max<std::uint64_t>(1, p.len / 2));
    if (anchors >= needed)
        return true;
    const std::int64_t top = p.top();
    const std::int64_t total = static_cast<std::int64_t>(q.image.size());
    const std::int64_t b = static_cast<std::int64_t>(q.window_first);
    const std::int64_t e = static_cast<std::int64_t>(q.window_end);
    // The rows of the frame window that would lie on the image at this placement. With top 900,
    // 1000 image rows and window [0, 400), that is min(400, 100) - max(0, -900) = 100, so a run
    // with too few anchors must cover at least 50 rows. It must also span a quarter of the frame
    // window, here 100 rows, or have two anchors.
    const std::int64_t overlap = std::max<std::int64_t>(0, std::min(e, total - top) - std::max(b, -top));
    const std::int64_t len = static_cast<std::int64_t>(p.len);
    if (2 * len < overlap)
        return false;
    return 4 * p.len >= q.frame_window.size() || anchors >= 2;
}

// Occurrences within the searched window of the image hashes the placements cover, the only
// ones their acceptance reads: counting every row of a long image would build a map of all of it.
CountMap counts_under(std::span<const std::uint64_t> window, std::size_t lo, const std::vector<Placement>& placements)
{
    CountMap counts;
    for (const Placement& p : placements)
        for (std::uint64_t m = 0; m < p.len; ++m)
            counts.emplace(window[p.start_i - lo + m], 0);
    // The whole window is counted, not just the covered rows, because a copy elsewhere in it makes
    // a row ambiguous too.
    for (const std::uint64_t hash : window)
        if (const auto found = counts.find(hash); found != counts.end())
            ++found->second;
    return counts;
}

void print_debug(const AlignmentQuery& q, std::size_t lo, std::size_t hi, const std::vector<Placement>& candidates,
                 const std::optional<Placement>& answer)
{
    std::string line = "  🔍 ";
    line += method_text(q.method);
    line += ": 在结果 [" + std::to_string(lo) + ":" + std::to_string(hi) + ") 里找，候选 [";
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        if (k > 0)
            line += ", ";
        line += placement_text(candidates[k]);
    }
    line += "]，接受 ";
    line += answer ? "Some(" + placement_text(*answer) + ")" : std::string("None");
    line += "\n";
    // The line is built whole and written in one call. It lists the candidates by length, not in
    // the order in which they were tried, and shows the range after narrowing.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

} // namespace

std::vector<std::uint64_t> run_hashes(std::span<const std::uint64_t> rows, std::size_t length)
{
    if (length == 0 || rows.size() < length)
        return {};
    std::uint64_t lead = 1; // kRunHashBase to the power length - 1, the weight of the run's first row
    std::uint64_t h = 0;
    for (std::size_t t = 0; t < length; ++t) {
        h = h * kRunHashBase + rows[t];
        if (t > 0)
            lead *= kRunHashBase;
    }
    std::vector<std::uint64_t> out(rows.size() - length + 1);
    out[0] = h;
    for (std::size_t i = 1; i < out.size(); ++i) {
        // Drops the oldest row and takes in the next: for length 3, aB^2 + bB + c becomes bB^2 +
        // cB + d. Unsigned arithmetic wraps modulo 2^64, so the subtraction is exact even after
        // overflow.
        h = (h - rows[i - 1] * lead) * kRunHashBase + rows[i - 1 + length];
        out[i] = h;
    }
    return out;
}

std::vector<CommonRun> common_runs(std::span<const std::uint64_t> w, std::span<const std::uint64_t> b,
                                   std::uint64_t min_run)
{
    const std::vector<std::uint64_t> b_runs = run_hashes(b, min_run);
    const std::vector<std::uint64_t> w_runs = run_hashes(w, min_run);
    PositionsByHash in_b;
    in_b.reserve(b_runs.size());
    for (std::size_t j = 0; j < b_runs.size(); ++j)
        in_b[b_runs[j]].push_back(position_in(b, j));
    PositionsByHash in_w;
    // Only image runs whose hash also occurs in the frame are stored, which keeps the map small
    // and guarantees that in_b.at below finds its entry.
    in_w.reserve(std::min(w_runs.size(), in_b.size()));
    for (std::size_t i = 0; i < w_runs.size(); ++i)
        if (in_b.contains(w_runs[i]))
            in_w[w_runs[i]].push_back(position_in(w, i));
    group_by_predecessor(in_b);
    group_by_predecessor(in_w);

    std::vector<CommonRun> candidates;
    for (const auto& entry : in_w) {
        // Named, not bound: a lambda may not capture a structured binding on every compiler here.
        const std::vector<Position>& w_positions = entry.second;
        const std::vector<Position>& b_positions = in_b.at(entry.first);
        for_each_group(w_positions, [&](std::size_t w_first, std::size_t w_end) {
            const Predecessor& w_before = w_positions[w_first].before;
            for_each_group(b_positions, [&](std::size_t b_first, std::size_t b_end) {
                // With w = 5 7 7 9, b = 7 7 9 and min_run 2, the pair (1, 0) is compared because b
                // has no row before it, and gives a run of 3. The pair (2, 1) follows a 7 in both
                // and is skipped, being part of that run. Testing one member settles it for the
                // whole group.
                if (w_before.any && w_before == b_positions[b_first].before)
                    return; // inside longer runs that start earlier
                for (std::size_t wi = w_first; wi < w_end; ++wi) {
                    const std::uint32_t i = w_positions[wi].at;
                    for (std::size_t bj = b_first; bj < b_end; ++bj) {
                        const std::uint32_t j = b_positions[bj].at;
                        std::uint64_t l = 0;
                        while (i + l < w.size() && j + l < b.size() && w[i + l] == b[j + l])
                            ++l;
                        // A shorter result means that the run hashes collided without the rows
                        // being equal.
                        if (l >= min_run)
                            candidates.push_back({i, j, l});
                    }
                }
            });
        });
    }
    return candidates;
}

std::string placement_text(const Placement& p)
{
    return "Placement { start_i: " + std::to_string(p.start_i) + ", start_j: " + std::to_string(p.start_j) +
           ", len: " + std::to_string(p.len) + " }";
}

CountMap count_row_hashes(std::span<const std::uint64_t> hashes)
{
    CountMap counts;
    counts.reserve(hashes.size());
    for (const std::uint64_t hash : hashes)
        ++counts[hash];
    return counts;
}

std::size_t unique_hash_count(const CountMap& counts)
{
    return static_cast<std::size_t>(
        std::count_if(counts.begin(), counts.end(), [](const auto& entry) { return entry.second == 1; }));
}

std::uint64_t truncated_product(float fraction, std::uint64_t count)
{
    const float product = fraction * static_cast<float>(count);
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(product > 0.0f))
        return 0;
    // Converting a float of 2^64 or more to this type is undefined, so it is capped first.
    if (product >= 18446744073709551616.0f)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(product);
}

std::optional<Placement> find_placement(const AlignmentQuery& q, std::size_t lo, std::size_t hi)
{
    const std::size_t total = q.image.size();
    hi = std::min(hi, total);
    // The skips are fractions of the frame's height, not of the image's, and that height is capped
    // at the image's rows. With 1000 image rows, a frame of 400 and both fractions at 0.25, the
    // search is confined to rows [100, 900).
    const std::uint64_t h = std::min<std::uint64_t>(q.frame_height, total);
    if (q.top_skip_fraction > 0.0f)
        lo = std::max<std::uint64_t>(lo, truncated_product(q.top_skip_fraction, h));
    if (q.bottom_skip_fraction > 0.0f) {
        const std::uint64_t skip = truncated_product(q.bottom_skip_fraction, h);
        hi = std::min<std::uint64_t>(hi, total > skip ? total - skip : 0);
    }
    // When nothing is left, the search falls back to the single row before hi. With hi 0 the
    // window is empty, no run is found and the answer is nothing.
    if (lo >= hi)
        lo = hi == 0 ? 0 : hi - 1;

    const std::span<const std::uint64_t> window = q.image.subspan(lo, hi - lo);
    const std::uint64_t shorter = std::min(window.size(), q.frame_window.size());
    // At least 1, since run_hashes returns nothing for length 0 and no run would ever be found.
    const std::uint64_t min_run = std::max<std::uint64_t>(1, truncated_product(q.min_run_fraction, shorter));

    std::vector<Placement> placements;
    for (const Candidate& c : select_candidates(common_runs(window, q.frame_window, min_run)))
        placements.push_back(
            {lo + static_cast<std::uint64_t>(c.i), q.window_first + static_cast<std::uint64_t>(c.j), c.len});

    std::optional<Placement> answer;
    if (!placements.empty()) {
        const CountMap window_counts = counts_under(window, lo, placements);
        for (const Placement& p : by_preference(placements, q)) {
            if (accepted(p, q, window_counts)) {
                answer = p;
                break;
            }
        }
    }
    if (q.debug)
        print_debug(q, lo, hi, placements, answer);
    return answer;
}

} // namespace velqa::longstitch
