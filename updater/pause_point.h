#pragma once
// The pause points of the test build: named moments of an installation where a test can stop it
// for good and end it, to prove that every moment leaves a startable program behind. The
// product build has none configured, and every call returns at once.

#include "updater/updater_config.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace velqa::updater {

// Stops the process for good when name is the configured point ("prepared", "renamed", ...).
void pause_point(const UpdaterConfig& config, std::string_view name);
// For a point "copy:<start of a file name>:<bytes>": the offset into a copy to a file whose name
// begins so at which the copy stops.
std::optional<std::uint64_t> copy_pause_offset(const UpdaterConfig& config, std::string_view file_name);

} // namespace velqa::updater
