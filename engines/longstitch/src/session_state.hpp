// What a stitching session holds between frames, shared by the matching and the placement steps.
#pragma once

#include "row_alignment.hpp"
#include "stitch_image.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace velqa::longstitch {

struct SessionConfig {
    std::uint32_t width = 0;
    std::uint32_t frame_height = 0;
    std::uint32_t right_margin = 0;
    std::uint32_t ignore_top = 0;
    float min_run_fraction = 0.0f;

    std::size_t stride() const { return std::size_t{width} * 4; }
};

// Static rows at the top and bottom of consecutive frames (a fixed header and footer).
struct Bands {
    std::size_t top = 0;
    std::size_t bottom = 0;
};

// Block profiles and row medians of image rows [lo, hi) as the profile search last read them, at
// the image generation they were read at.
struct WindowProfiles {
    std::uint64_t generation = 0;
    std::int64_t lo = 0;
    std::int64_t hi = 0;
    RowProfiles rows;
    std::vector<std::uint32_t> medians;
};

struct SessionState {
    explicit SessionState(const SessionConfig& c) : config(c), image(c.stride()) {}

    SessionConfig config;
    StitchImage image;
    RowHashes prev_frame_hashes;
    PixelBuffer prev_frame_pixels;
    std::uint64_t frame_top = 0;
    std::optional<Bands> last_margins;
    std::uint8_t direction = kDirectionUndecided;
    // A frame that is not placed leaves the image as it was, and the next one searches the same
    // rows around the last placed frame: their profiles are kept until the image changes. Only
    // a cache, so a search of a const session may fill it.
    mutable std::shared_ptr<const WindowProfiles> search_profiles;
};

// The per-submission choices handed on to the search.
struct SubmitOptions {
    std::int32_t direction_hint = -1;
    float top_skip_fraction = 0.0f;
    float bottom_skip_fraction = 0.0f;
    bool debug = false;
};

// A chosen placement with the hashes it came from and the bands in force for it.
struct MatchedPlacement {
    Placement placement;
    HashMethod method = HashMethod::Exact;
    Bands bands;
};

// The five fields of a step's result that the placement itself decides.
struct PlacementStep {
    std::uint64_t removed_top = 0;
    std::uint64_t inserted_top = 0;
    std::uint64_t append_at = 0;
    std::uint64_t append_from = 0;
    std::uint64_t frame_top = 0;
};

} // namespace velqa::longstitch
