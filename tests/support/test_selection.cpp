/*
 * Narrows GoogleTest's filter so that one executable runs only the tests compiled from the named
 * source files. select_tests_of_sources takes its own flag out of the arguments, tests_of_sources
 * walks GoogleTest's registry for tests whose file and full name both match, and the names found
 * become the new filter. GoogleTest must have parsed its arguments first, because the filter given
 * on the command line is read back here and applied during the walk.
 */
#include "tests/support/test_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace velqa::test {

namespace {

constexpr std::string_view kSourcesFlagTestSelection = "--velqa_sources=";

// Empty parts are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty part, so
// callers deal with empties themselves. The parts are views into text and last only as long as it
// does.
std::vector<std::string_view> split_test_selection(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    while (true) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

// GoogleTest's patterns: '*' any run of characters, '?' any one.
bool matches_pattern(std::string_view name, std::string_view pattern)
{
    if (pattern.empty())
        return name.empty();
    // The star either matches nothing more and is dropped, or takes one character and stays. The
    // second way needs a character left in name, which ends the recursion.
    if (pattern.front() == '*')
        return matches_pattern(name, pattern.substr(1)) || (!name.empty() && matches_pattern(name.substr(1), pattern));
    if (name.empty() || (pattern.front() != '?' && pattern.front() != name.front()))
        return false;
    return matches_pattern(name.substr(1), pattern.substr(1));
}

bool matches_any(std::string_view name, std::string_view patterns)
{
    const auto parts = split_test_selection(patterns, ':');
    return std::any_of(parts.begin(), parts.end(), [&](std::string_view part) { return matches_pattern(name, part); });
}

} // namespace

bool is_source_file(std::string_view file, std::string_view path)
{
    std::string normal(file);
    std::replace(normal.begin(), normal.end(), '\\', '/');
    const std::string_view whole = normal;
    if (path.empty() || whole.size() < path.size() || whole.substr(whole.size() - path.size()) != path)
        return false;
    // The suffix must start at a folder boundary: without this check "tests/a.cpp" would also
    // match "mytests/a.cpp".
    return whole.size() == path.size() || whole[whole.size() - path.size() - 1] == '/';
}

bool passes_gtest_filter(std::string_view name, std::string_view filter)
{
    // The first dash splits the filter: "A.*-A.b:A.c" gives the positive part "A.*" and the
    // negative part "A.b:A.c". Without a dash, substr(0, npos) takes the whole text as positive.
    const auto dash = filter.find('-');
    const std::string_view positive = filter.substr(0, dash);
    const std::string_view negative = dash == std::string_view::npos ? std::string_view() : filter.substr(dash + 1);
    const bool included = positive.empty() || matches_any(name, positive);
    return included && (negative.empty() || !matches_any(name, negative));
}

std::vector<std::string> tests_of_sources(const std::vector<std::string>& paths, std::string_view filter)
{
    std::vector<std::string> names;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& info = *suite.GetTestInfo(t);
            const bool ours = std::any_of(paths.begin(), paths.end(),
                                          [&](const std::string& path) { return is_source_file(info.file(), path); });
            const std::string name = std::string(suite.name()) + "." + info.name();
            if (ours && passes_gtest_filter(name, filter))
                names.push_back(name);
        }
    }
    return names;
}

bool select_tests_of_sources(int& argc, char** argv)
{
    std::vector<std::string> paths;
    bool named = false;
    // Starts at 1 to leave the program name in place. kept never gets ahead of i, so the arguments
    // can be moved down within the same array.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.substr(0, kSourcesFlagTestSelection.size()) == kSourcesFlagTestSelection) {
            named = true;
            for (std::string_view path : split_test_selection(argument.substr(kSourcesFlagTestSelection.size()), ','))
                if (!path.empty())
                    paths.emplace_back(path);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    // Keeps the terminating null pointer that main's argv has, now at the shortened count.
    argv[argc] = nullptr;
    if (!named)
        return true;
    const std::string filter = GTEST_FLAG_GET(filter);
    const std::vector<std::string> names = tests_of_sources(paths, filter);
    if (names.empty()) {
        std::fprintf(stderr, "No test of this program is defined in the named sources (filter %s):", filter.c_str());
        for (const std::string& path : paths)
            std::fprintf(stderr, " %s", path.c_str());
        std::fprintf(stderr, "\n");
        return false;
    }
    std::string selection;
    for (const std::string& name : names)
        selection += (selection.empty() ? "" : ":") + name;
    // The names already passed the old filter, its negative part included, so the joined list can
    // replace it outright.
    GTEST_FLAG_SET(filter, selection);
    return true;
}

} // namespace velqa::test
