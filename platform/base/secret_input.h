#pragma once
// A secret (an API key) handed to a command-line tool on its standard input instead of in its
// arguments, which every process of the machine can read. Typed at a terminal, it is asked for
// on standard error and not echoed.

#include <optional>
#include <string>
#include <string_view>

namespace velqa::platform::base {

// One line of standard input without its line ending, at most max_bytes long (a longer line is
// refused: nothing). When standard input is a terminal, the prompt goes to standard error first
// and echo is off while the line is typed. Nothing at the end of input before any byte.
std::optional<std::string> read_secret_line(std::string_view prompt, std::size_t max_bytes);

} // namespace velqa::platform::base
