#pragma once
// Release versions: up to four unsigned components, compared one by one, missing ones as 0.

#include "updater/failure.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace velqa::updater {

struct Version {
    std::array<std::uint64_t, 4> parts{};
};

// Skips everything before the first digit ("v", a word and a hyphen), then reads the run of
// digits and dots that follows.
Result<Version> parse_version(std::string_view text);
// Negative, zero or positive as a is older than, equal to or newer than b.
int compare_versions(const Version& a, const Version& b);

} // namespace velqa::updater
