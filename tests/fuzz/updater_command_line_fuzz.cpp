// The updater's command line and control lines on any bytes. The input is split at NUL bytes into
// arguments; an accepted command line holds only names of the "--" form, each once. The same bytes
// as a control line are refused, if at all, as a protocol failure.
#include "updater/command_line.h"
#include "updater/control_channel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace velqa::updater;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start <= text.size() && !text.empty()) {
        const std::size_t end = text.find('\0', start);
        arguments.emplace_back(text.substr(start, end == text.npos ? text.npos : end - start));
        if (end == text.npos)
            break;
        start = end + 1;
    }
    const Result<CommandLine> line = parse_command_line(arguments);
    if (line.ok()) {
        std::size_t pairs = arguments.empty() ? 0 : (arguments.size() - 1) / 2;
        if (line.value().options.size() != pairs)
            std::abort();
        for (const auto& [name, value] : line.value().options) {
            if (name.size() < 3 || name.compare(0, 2, "--") != 0 ||
                required_option(line.value().options, name).value() != value)
                std::abort();
        }
    } else if (line.failure().code != "arguments") {
        std::abort();
    }

    const Result<ControlCommand> command = parse_control_line(text, "0123456789abcdef0123456789abcdef");
    if (!command.ok() && command.failure().code != "protocol")
        std::abort();
    return 0;
}
