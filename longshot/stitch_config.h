#pragma once
// The process-wide stitching configuration that a scrolling capture reads before it creates its
// stitcher.

#include <QString>

#include <optional>

namespace velqa {

// The identifier of the only stitching engine (also the default of its setting).
inline constexpr const char* kStitchEngineId = "hash_rust";

struct StitchConfig {
    QString engine = QString::fromLatin1(kStitchEngineId);
    bool verbose = false;
    int side_margin = 0;
    int ignore_top_pixels = 0;
};

StitchConfig stitch_config();

// Changes only the values given; any engine name selects the only engine.
void configure_stitching(std::optional<QString> engine, std::optional<bool> verbose, std::optional<int> side_margin,
                         std::optional<int> ignore_top_pixels);

} // namespace velqa
