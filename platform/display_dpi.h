#pragma once
// The system DPI the first-start scale suggestion starts from. Here: "Xft.dpi" of the X
// resource database on the root window (RESOURCE_MANAGER), else the primary screen's logical
// DPI, else nothing. GUI thread only.

#include <optional>

namespace velqa::platform {

std::optional<double> system_dpi();

} // namespace velqa::platform
