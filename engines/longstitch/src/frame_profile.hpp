// Pixel-level scores of a frame position, for when row hashes alone do not decide: block
// profiles of the frame's rows compared with those of image rows at a candidate offset.
#pragma once

#include "row_hashing.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velqa::longstitch {

// Profiles of frame rows [first, end) with their medians and the sampled rows that carry content.
// Only the informative rows are ever compared, so only the sampled rows are profiled and only the
// informative ones get a median; the other slots hold 0.
struct FrameProfile {
    std::size_t first = 0;
    std::size_t end = 0;
    std::uint32_t limit = 0;
    RowProfiles profiles;                 // row r at index r - first
    std::vector<std::uint32_t> medians;   // the same indexing
    std::vector<std::size_t> informative; // frame rows

    const BlockValue* row(std::size_t frame_row) const { return profiles.row(frame_row - first); }
    std::uint32_t median(std::size_t frame_row) const { return medians[frame_row - first]; }
};

// Absent when first is not below end or the block limit is 0.
std::optional<FrameProfile> build_frame_profile(std::span<const std::uint8_t> pixels, std::size_t stride,
                                                std::size_t first, std::size_t end, std::uint32_t limit);

// The element at n / 2 of each row's sorted blocks (of the listed row indexes only, the others 0,
// when `only` is given).
std::vector<std::uint32_t> row_medians(const RowProfiles& profiles, const ProfiledRowList* only = nullptr);

// Image rows [lo, hi) as profiled: row r at index r - lo.
struct ProfiledRows {
    const RowProfiles* profiles = nullptr;
    const std::vector<std::uint32_t>* medians = nullptr; // only for Fit
    std::int64_t lo = 0;
    std::int64_t hi = 0;
};

struct Similarity {
    std::uint64_t matched = 0;
    std::uint64_t compared = 0;
    float mean = 0.0f;
};

struct Fit {
    std::uint32_t mismatched = 0;
    std::uint32_t informative = 0;
    std::uint32_t rows = 0;

    float ratio() const { return static_cast<float>(mismatched) / static_cast<float>(informative); }
};

// One byte per block of each frame row (indexed by frame row); a set byte takes part in Fit.
using BlockMasks = std::vector<std::vector<std::uint8_t>>;

std::optional<Similarity> similarity(const FrameProfile& frame, const ProfiledRows& image, std::int64_t offset,
                                     std::size_t least_overlap);
// Similarity with the matched and compared counts exact but the mean only when `complete`: a
// row is given up as soon as part of its distance already puts it beyond a match, for searches
// that need the means only when some offset matches enough rows.
struct CountedSimilarity {
    Similarity similarity;
    bool complete = true;
};
std::optional<CountedSimilarity> matched_rows(const FrameProfile& frame, const ProfiledRows& image, std::int64_t offset,
                                              std::size_t least_overlap);
std::optional<Fit> fit(const FrameProfile& frame, const BlockMasks& masks, const ProfiledRows& image,
                       std::int64_t offset, std::size_t least_overlap);

// Fit with early rejection, for a search that only wants offsets whose ratio may come to a bound:
// the rows are summed in the order of frame.informative and the sums stop as soon as the rows
// left cannot bring the ratio down to num / den, so a complete PartialFit is exactly the Fit
// `fit` gives, and an incomplete one is an offset whose ratio is certainly above the bound.
struct FitBound {
    std::uint32_t num = 0;
    std::uint32_t den = 1;
};

// For each index k into frame.informative, the masked blocks of the rows from k on: the most
// they can add to Fit::informative.
struct FitCapacity {
    std::vector<std::uint64_t> rows_from;
};

struct PartialFit {
    Fit fit;
    std::size_t next = 0; // index into frame.informative of the next row to sum
    bool complete = false;
};

FitCapacity fit_capacity(const FrameProfile& frame, const BlockMasks& masks, std::size_t image_blocks);

// Carries the sums on from partial.next; a later call with a higher bound resumes where this
// stopped. False (partial untouched) when the overlap is shorter than least_overlap, as `fit`.
bool fit_onward(const FrameProfile& frame, const BlockMasks& masks, const ProfiledRows& image, std::int64_t offset,
                std::size_t least_overlap, const FitCapacity& capacity, FitBound bound, PartialFit& partial);

std::string similarity_text(const Similarity& s);
std::string fit_text(const Fit& f);

} // namespace velqa::longstitch
