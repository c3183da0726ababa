#pragma once
// The tests one ctest entry runs out of an executable that holds the tests of a whole folder.

#include <string>
#include <string_view>
#include <vector>

namespace velqa::test {

// Takes --velqa_sources=<path>,<path>... (paths from the tree's root) out of the arguments and
// narrows GoogleTest's filter to the tests defined in those files, within any --gtest_filter
// given too. Called after InitGoogleTest (which registers the parameterised tests) and before
// RUN_ALL_TESTS. False, with a message, when the named files hold no test of this executable: an
// entry that runs nothing would pass without checking anything. Without the argument every test
// runs.
bool select_tests_of_sources(int& argc, char** argv);

// Whether the file a test was compiled from (as __FILE__ names it) is the tree's file path.
bool is_source_file(std::string_view file, std::string_view path);

// Whether a test's full name (Suite.Name) passes a GoogleTest filter (POSITIVE[-NEGATIVE]).
bool passes_gtest_filter(std::string_view name, std::string_view filter);

// The names of the registered tests defined in one of the paths, as a GoogleTest filter.
std::vector<std::string> tests_of_sources(const std::vector<std::string>& paths, std::string_view filter);

} // namespace velqa::test
