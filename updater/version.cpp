/*
 * Reads a version number out of a tag and orders two of them. parse_version fills the components
 * from the left and leaves the rest 0, which lets compare_versions walk the whole array without
 * knowing how many were given.
 */
#include "updater/version.h"

#include <limits>

namespace velqa::updater {

namespace {

bool version_is_digit(char c)
{
    return c >= '0' && c <= '9';
}

Failure invalid_version()
{
    return {"version", "版本号无效"};
}

} // namespace

// "v1.10.2-3" gives 1, 10, 2, 0: reading stops at the hyphen.
Result<Version> parse_version(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && !version_is_digit(text[at]))
        ++at;
    if (at == text.size())
        return invalid_version();
    std::size_t end = at;
    while (end < text.size() && (version_is_digit(text[end]) || text[end] == '.'))
        ++end;
    const std::string_view run = text.substr(at, end - at);

    Version version;
    std::size_t part = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = run.find('.', start);
        const std::string_view digits = run.substr(start, dot == std::string_view::npos ? run.npos : dot - start);
        // Catches "1..2" and "1.2." as well as a fifth component, before parts is indexed.
        if (digits.empty() || part == version.parts.size())
            return invalid_version();
        std::uint64_t value = 0;
        for (const char c : digits) {
            const auto digit = static_cast<std::uint64_t>(c - '0');
            // Tested before multiplying, because unsigned overflow would wrap silently to a small
            // number.
            if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
                return invalid_version();
            value = value * 10 + digit;
        }
        version.parts[part++] = value;
        if (dot == std::string_view::npos)
            return version;
        start = dot + 1;
    }
}

int compare_versions(const Version& a, const Version& b)
{
    // The first difference decides, numerically: 1.10 is newer than 1.9.
    for (std::size_t at = 0; at < a.parts.size(); ++at) {
        if (a.parts[at] != b.parts[at])
            return a.parts[at] < b.parts[at] ? -1 : 1;
    }
    return 0;
}

} // namespace velqa::updater
