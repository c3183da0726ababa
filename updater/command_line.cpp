/*
 * Splits the arguments into a command word and a map of unique options, which the commands then
 * query by name.
 */
#include "updater/command_line.h"

namespace velqa::updater {

namespace {

bool is_option_name(const std::string& text)
{
    // A bare "--" is refused; a name needs at least one character after it.
    return text.size() > 2 && text.compare(0, 2, "--") == 0;
}

} // namespace

Result<CommandLine> parse_command_line(const std::vector<std::string>& arguments)
{
    CommandLine line;
    if (arguments.empty()) {
        line.command = "--version";
        return line;
    }
    line.command = arguments.front();
    // Steps over pairs, and values are not inspected: "--a --b" gives option "--a" the value
    // "--b".
    for (std::size_t at = 1; at < arguments.size(); at += 2) {
        const std::string& name = arguments[at];
        if (!is_option_name(name) || line.options.count(name) != 0)
            return Failure{"arguments", "参数无效或重复"};
        if (at + 1 >= arguments.size())
            return Failure{"arguments", "参数缺少值"};
        line.options.emplace(name, arguments[at + 1]);
    }
    return line;
}

Result<std::string> required_option(const OptionMap& options, std::string_view name)
{
    if (const std::string* value = optional_option(options, name))
        return *value;
    return Failure{"arguments", "缺少 " + std::string(name)};
}

// The pointer leads into the map, so it holds only while that entry exists.
const std::string* optional_option(const OptionMap& options, std::string_view name)
{
    const auto found = options.find(name);
    return found == options.end() ? nullptr : &found->second;
}

} // namespace velqa::updater
