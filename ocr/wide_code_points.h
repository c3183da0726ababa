#pragma once
// The sorted table of wide code points (generated; see tools/gen_wide_code_points.py).

#include <array>
#include <cstdint>

namespace velqa {

struct CodePointRange {
    std::uint32_t first;
    std::uint32_t last; // inclusive
};

extern const std::array<CodePointRange, 710> WIDE_CODE_POINT_RANGES;

} // namespace velqa
