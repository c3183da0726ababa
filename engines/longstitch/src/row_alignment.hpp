// Where a frame lies in the stitched image, found from row hashes alone: the longest runs of
// consecutive rows whose hashes agree, in order, in the image and in the frame, ranked, filtered
// by the scroll direction and by how many of their rows are unambiguous.
#pragma once

#include "row_hashing.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace velqa::longstitch {

// A run of matching rows: image rows [start_i, start_i + len) against frame rows from start_j.
struct Placement {
    std::uint64_t start_i = 0;
    std::uint64_t start_j = 0;
    std::uint64_t len = 0;

    // The image row on which the frame's top row lands (negative above the image).
    std::int64_t top() const { return static_cast<std::int64_t>(start_i) - static_cast<std::int64_t>(start_j); }
    bool operator==(const Placement&) const = default;
};

std::string placement_text(const Placement& placement);

using CountMap = std::unordered_map<std::uint64_t, std::size_t>;

CountMap count_row_hashes(std::span<const std::uint64_t> hashes);

// Hashes of one array that occur in it exactly once.
std::size_t unique_hash_count(const CountMap& counts);

// Directions as the search uses them: 2 when no direction is known.
inline constexpr std::uint8_t kDirectionDown = 0;
inline constexpr std::uint8_t kDirectionUp = 1;
inline constexpr std::uint8_t kDirectionUndecided = 2;

// Image rows [i, i + len) equal to frame rows [j, j + len), neither run extending upward.
struct CommonRun {
    std::int64_t i = 0;
    std::int64_t j = 0;
    std::uint64_t len = 0;
    bool operator==(const CommonRun&) const = default;
};

// The hash of every run of `length` consecutive rows, one per first row: the polynomial in the
// row hashes with this base (modulo 2^64), rolled along in one pass. Equal runs always share it;
// unequal ones rarely do.
inline constexpr std::uint64_t kRunHashBase = 0x9e3779b97f4a7c15ULL;
std::vector<std::uint64_t> run_hashes(std::span<const std::uint64_t> rows, std::size_t length);

// Every maximal common run of at least min_run rows of w and b, in no particular order. Only pairs
// whose next min_run rows share their run hash are compared (row by row, so a shared hash of
// unequal runs costs a comparison only): a row that recurs all along the image but begins no
// run long enough (a stripe of periodic content, one colour's coarse hash) costs one lookup per
// image row rather than one comparison per pair. Pairs whose rows before are equal too lie
// inside a longer run and are passed over a whole group at a time, so periodic content, where
// every run of a period recurs many times in both, costs the run starts only.
std::vector<CommonRun> common_runs(std::span<const std::uint64_t> w, std::span<const std::uint64_t> b,
                                   std::uint64_t min_run);

struct AlignmentQuery {
    std::span<const std::uint64_t> image; // the image's hashes of the method in use
    std::size_t window_first = 0;         // frame window [window_first, window_end)
    std::size_t window_end = 0;
    std::span<const std::uint64_t> frame_window; // the frame window's hashes
    const CountMap* frame_counts = nullptr;      // occurrences within frame_window
    HashMethod method = HashMethod::Exact;
    std::size_t min_anchor_rows = 1;
    std::uint32_t frame_height = 0;
    float min_run_fraction = 0.0f;
    std::int64_t frame_top = 0;
    float top_skip_fraction = 0.0f;
    float bottom_skip_fraction = 0.0f;
    std::uint8_t direction = kDirectionUndecided;
    bool debug = false;
};

// The first acceptable run within image rows [lo, hi), or nothing.
std::optional<Placement> find_placement(const AlignmentQuery& query, std::size_t lo, std::size_t hi);

// float x count truncated to an unsigned count (negative and NaN give 0, overflow the maximum).
std::uint64_t truncated_product(float fraction, std::uint64_t count);

} // namespace velqa::longstitch
