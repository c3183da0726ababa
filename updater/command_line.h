#pragma once
// The updater's command line: a command word, then option names and values in pairs.

#include "updater/failure.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velqa::updater {

using OptionMap = std::map<std::string, std::string, std::less<>>;

struct CommandLine {
    std::string command;
    OptionMap options;
};

// arguments: everything after the program's own path.
Result<CommandLine> parse_command_line(const std::vector<std::string>& arguments);

// The value of a required option, or "缺少 " with its name.
Result<std::string> required_option(const OptionMap& options, std::string_view name);
const std::string* optional_option(const OptionMap& options, std::string_view name);

} // namespace velqa::updater
