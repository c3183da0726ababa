#pragma once
// A line on the process's standard error in one write, so that lines of several threads do not
// interleave; for code without Qt and for the moments (a fault) when nothing else may be used.

#include <string_view>

namespace velqa::platform::base {

void write_standard_error(std::string_view text);

} // namespace velqa::platform::base
