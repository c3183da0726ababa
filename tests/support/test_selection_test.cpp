/*
 * Checks the three helpers behind the source selection: path matching and filter matching through
 * tables of cases, and the registry walk against this very executable. The last test uses the
 * tests defined here as its data, so it depends on their number, their names and this file's path.
 */
#include "tests/support/test_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velqa::test {
namespace {

struct SourceCase {
    const char* file;
    const char* path;
    bool same;
};

TEST(TestSelection, NamesASourceByItsWholePathFromTheRoot)
{
    const SourceCase cases[] = {
        {"/work/tree/tests/clipboard/a_test.cpp", "tests/clipboard/a_test.cpp", true},
        {"../../tests/clipboard/a_test.cpp", "tests/clipboard/a_test.cpp", true},
        {"tests/clipboard/a_test.cpp", "tests/clipboard/a_test.cpp", true},
        {"C:\\tree\\tests\\clipboard\\a_test.cpp", "tests/clipboard/a_test.cpp", true},
        // A longer name that ends the same, and the same name in another folder, are other files.
        {"/work/tree/tests/clipboard/data_test.cpp", "tests/clipboard/a_test.cpp", false},
        {"/work/tree/othertests/clipboard/a_test.cpp", "tests/clipboard/a_test.cpp", false},
        {"/work/tree/tests/pin/a_test.cpp", "tests/clipboard/a_test.cpp", false},
        {"/work/tree/tests/clipboard/a_test.cpp", "", false},
    };
    // The message names the pair, since the line of a failure is the same for each row of the
    // table.
    for (const SourceCase& c : cases)
        EXPECT_EQ(is_source_file(c.file, c.path), c.same) << c.file << " as " << c.path;
}

struct FilterCase {
    const char* name;
    const char* filter;
    bool passes;
};

TEST(TestSelection, ReadsGoogleTestFilters)
{
    // The rows cover an empty filter, an empty positive part before a dash, several patterns
    // joined by colons, and a pattern that matches only the start of the name, which must fail
    // because a match covers the whole name.
    const FilterCase cases[] = {
        {"Suite.Case", "*", true},
        {"Suite.Case", "", true},
        {"Suite.Case", "Suite.*", true},
        {"Suite.Case", "Other.*:Suite.Ca?e", true},
        {"Suite.Case", "Other.*", false},
        {"Suite.Case", "*-Suite.Case", false},
        {"Suite.Case", "-Other.*", true},
        {"Suite.Case", "Suite.*-*Ca*:Other.*", false},
        {"Prefix/Suite.Case/3", "Prefix/Suite.*", true},
        {"Suite.Case", "Suite.Cas", false},
    };
    for (const FilterCase& c : cases)
        EXPECT_EQ(passes_gtest_filter(c.name, c.filter), c.passes) << c.name << " with " << c.filter;
}

TEST(TestSelection, FindsTheTestsOfTheNamedSourcesOnly)
{
    const std::vector<std::string> own = tests_of_sources({"tests/support/test_selection_test.cpp"}, "*");
    EXPECT_NE(std::find(own.begin(), own.end(), "TestSelection.FindsTheTestsOfTheNamedSourcesOnly"), own.end());
    // Counts the tests of this file, so adding or removing one changes this number and the one
    // below.
    EXPECT_EQ(own.size(), 3u);
    // The negative pattern drops ReadsGoogleTestFilters, which leaves two of the three.
    EXPECT_EQ(tests_of_sources({"tests/support/test_selection_test.cpp"}, "*-TestSelection.Reads*").size(), 2u);
    EXPECT_TRUE(tests_of_sources({"tests/support/test_selection.cpp"}, "*").empty());
    EXPECT_TRUE(tests_of_sources({}, "*").empty());
}

} // namespace
} // namespace velqa::test
