/*
 * Turns the worker's argument strings into typed options, then into the engine's number widths.
 * parse_worker_arguments looks each name up in kOptions and lets store_value check the value by
 * its kind and write it to the field of that name; options not given keep the defaults of
 * WorkerOptions. Integers are held in 64 bits there, so one too large for the engine passes the
 * parser and fails only in recorder_numbers, with another exception type. A new option needs a
 * table row and a matching branch in text_field or integer_field.
 */
#include "video/worker_arguments.h"

#include <array>
#include <cctype>
#include <charconv>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>

namespace velqa::video {
namespace {

enum class Kind { text, integer, choice };

// The name views a string literal, so it stays valid for the whole run; words is left empty for
// text and integer rows.
struct OptionRow {
    std::string_view name;
    Kind kind;
    std::array<std::string_view, 2> words; // the two allowed words of a choice
    bool required;
};

// The one table of the worker's options, in the order the controller writes them.
constexpr std::array<OptionRow, 11> kOptions{{
    {"output", Kind::text, {}, true},
    {"left", Kind::integer, {}, true},
    {"top", Kind::integer, {}, true},
    {"width", Kind::integer, {}, true},
    {"height", Kind::integer, {}, true},
    {"fps", Kind::integer, {}, false},
    {"bitrate", Kind::integer, {}, false},
    {"audio", Kind::choice, {"system", "none"}, false},
    {"encoder", Kind::choice, {"auto", "software"}, false},
    {"cursor", Kind::choice, {"on", "off"}, false},
    {"capture", Kind::choice, {"dxgi", "gdi"}, false},
}};

// Only the full name in the same case matches: "out" does not find "output". Null means unknown.
const OptionRow* find_option(std::string_view name)
{
    for (const OptionRow& row : kOptions)
        if (row.name == name)
            return &row;
    return nullptr;
}

// The casts matter: std::isspace is undefined for a negative char, which a byte above 127 can be.
// The result views the caller's text and must not outlive it.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// std::from_chars accepts neither leading blanks nor a plus sign, so both are removed first: " +30
// " gives 30. The end check refuses trailing text such as "30fps", and a number beyond 64 bits
// comes back as an error.
std::optional<std::int64_t> parse_integer(std::string_view text)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// store_value uses the result without a null check, so each text or choice row of the table must
// have its branch here.
std::string* text_field(WorkerOptions& options, std::string_view name)
{
    if (name == "output")
        return &options.output;
    if (name == "audio")
        return &options.audio;
    if (name == "encoder")
        return &options.encoder;
    if (name == "cursor")
        return &options.cursor;
    return name == "capture" ? &options.capture : nullptr;
}

// Any name not listed lands on bitrate, so a new integer row without its own branch would
// overwrite that field.
std::int64_t* integer_field(WorkerOptions& options, std::string_view name)
{
    if (name == "left")
        return &options.left;
    if (name == "top")
        return &options.top;
    if (name == "width")
        return &options.width;
    if (name == "height")
        return &options.height;
    return name == "fps" ? &options.fps : &options.bitrate;
}

void store_value(WorkerOptions& options, const OptionRow& row, const std::string& value)
{
    const std::string prefix = "argument --" + std::string(row.name) + ": ";
    switch (row.kind) {
    case Kind::text:
        *text_field(options, row.name) = value;
        return;
    case Kind::choice:
        if (value != row.words[0] && value != row.words[1])
            throw std::invalid_argument(prefix + "invalid choice: '" + value + "'");
        *text_field(options, row.name) = value;
        return;
    case Kind::integer:
        const std::optional<std::int64_t> number = parse_integer(value);
        if (!number)
            throw std::invalid_argument(prefix + "invalid int value: '" + value + "'");
        *integer_field(options, row.name) = *number;
        return;
    }
}

// Both limits are widened to 64 bits before comparing, which keeps the comparison signed: for
// std::uint32_t, -1 is refused instead of wrapping to 4294967295.
template <class T> T fitted(std::int64_t value)
{
    if (value < std::int64_t{std::numeric_limits<T>::min()} || value > std::int64_t{std::numeric_limits<T>::max()})
        throw std::overflow_error("int too large or negative to convert");
    return static_cast<T>(value);
}

} // namespace

WorkerOptions parse_worker_arguments(const std::vector<std::string>& args)
{
    WorkerOptions options;
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0)
            throw std::invalid_argument("unrecognized arguments: " + arg);
        // Only the first equals sign splits, so "--output=a=b.mp4" gives the name "output" and the
        // value "a=b.mp4". In "--fps=60" the sign is at index 5, and 5 - 2 leaves the three
        // letters of the name.
        const std::size_t equals = arg.find('=');
        const std::string_view name =
            std::string_view(arg).substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const OptionRow* row = find_option(name);
        if (row == nullptr)
            throw std::invalid_argument("unrecognized arguments: " + arg);
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken as it is, even when it starts with a dash, so "--left
            // -1920" works. Advancing i keeps it from being read as an option.
            value = args[++i];
        } else {
            throw std::invalid_argument("argument --" + std::string(row->name) + ": expected one argument");
        }
        // The row's own name is kept, not the view into the argument. A repeated option changes
        // nothing in the set.
        seen.insert(row->name);
        store_value(options, *row, value);
    }
    // The first missing row in table order is named, so an empty list complains about --output. An
    // option given with an empty value, as in "--output=", counts as present.
    for (const OptionRow& row : kOptions)
        if (row.required && !seen.contains(row.name))
            throw std::invalid_argument("the following arguments are required: --" + std::string(row.name));
    return options;
}

RecorderNumbers recorder_numbers(const WorkerOptions& options)
{
    RecorderNumbers numbers{};
    numbers.bitrate = fitted<std::uint32_t>(options.bitrate);
    numbers.fps = fitted<std::uint32_t>(options.fps);
    numbers.height = fitted<std::uint32_t>(options.height);
    numbers.width = fitted<std::uint32_t>(options.width);
    // Left and top are signed, so -1920 fits here, while a negative width has already thrown
    // above.
    numbers.top = fitted<std::int32_t>(options.top);
    numbers.left = fitted<std::int32_t>(options.left);
    return numbers;
}

} // namespace velqa::video
