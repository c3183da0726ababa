// The search fold, its exception table and contains_folded as SQL sees it.
#include "case_fold.h"

#include "engine_utf8.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

namespace velqa::clipboard_store {
namespace {

#include "unicode_assigned_table.inc"

// Encodes the code points one after another, so a test can name a character by number where its
// glyph looks like another one, such as U+212A beside K.
std::string utf8(std::initializer_list<char32_t> chars)
{
    std::string out;
    for (const char32_t c : chars) {
        engine::append_utf8(out, c);
    }
    return out;
}

// Copies the table out through its index functions, then checks its order, chosen entries and the
// lookup. Each pair holds the folded character first and a character that folds to it second:
// (0x006B, 0x212A) ties U+212A to k.
TEST(CaseFold, ExceptionTableHoldsTheUnicode16Pairs)
{
    std::vector<std::pair<char32_t, char32_t>> pairs;
    for (std::size_t k = 0; k < fold_exception_count(); ++k) {
        pairs.push_back(fold_exception_at(k));
    }
    EXPECT_EQ(pairs.size(), 38u);
    EXPECT_TRUE(std::is_sorted(pairs.begin(), pairs.end()));
    // The pairs are sorted by their first member, so equal first members would be neighbours and
    // comparing adjacent entries finds every duplicate. fold_exception returns a single character,
    // which leaves no room for a second pair.
    for (std::size_t k = 1; k < pairs.size(); ++k) {
        EXPECT_NE(pairs[k - 1].first, pairs[k].first) << "a folded character occurs in two pairs";
    }
    const std::vector<std::pair<char32_t, char32_t>> telling = {
        {0x0069, 0x0130}, {0x03C3, 0x03C2}, {0x03B8, 0x03F4}, {0x00DF, 0x1E9E}, {0x006B, 0x212A},
        {0x00E5, 0x212B}, {0x03C9, 0x2126}, {0x01C6, 0x01C5}, {0x01C9, 0x01C8}, {0x01CC, 0x01CB},
        {0x01F3, 0x01F2}, {0x1F80, 0x1F88}, {0x1FB3, 0x1FBC},
    };
    for (const auto& pair : telling) {
        EXPECT_NE(std::find(pairs.begin(), pairs.end(), pair), pairs.end())
            << std::hex << static_cast<unsigned>(pair.first) << " " << static_cast<unsigned>(pair.second);
        // value_or(0) turns a missing entry into a failed comparison instead of a read of an empty
        // optional.
        EXPECT_EQ(static_cast<unsigned>(fold_exception(pair.first).value_or(0)), static_cast<unsigned>(pair.second));
    }
    EXPECT_FALSE(fold_exception(U'a').has_value());
}

TEST(CaseFold, FoldAgreesWithNodeLowerCaseOverEveryCodePoint)
{
    const std::string reference = VELQA_NODE_LOWER;
    if (reference.empty()) {
        GTEST_SKIP() << "node was not found when the build was configured";
    }
    std::ifstream in(reference);
    ASSERT_TRUE(in) << reference;
    std::map<char32_t, std::vector<char32_t>> node;
    std::string line;
    // A line holds hexadecimal numbers: a code point, then the characters of its lower case. The
    // fold has one small sigma, so a final sigma 0x3C2 is stored as 0x3C3.
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        unsigned long value = 0;
        fields >> std::hex >> value;
        auto& lower = node[static_cast<char32_t>(value)];
        while (fields >> std::hex >> value) {
            lower.push_back(static_cast<char32_t>(value) == 0x3C2 ? 0x3C3 : static_cast<char32_t>(value));
        }
    }
    const auto assigned_in_16 = [](char32_t c) {
        // upper_bound finds the first range that starts above c, so the range before it is the one
        // that can hold c. This needs ranges sorted by start, with inclusive ends. A c below the
        // first range has no range before it, which the begin check catches.
        const auto* it =
            std::upper_bound(std::begin(kAssigned16), std::end(kAssigned16), c,
                             [](char32_t v, const std::pair<char32_t, char32_t>& r) { return v < r.first; });
        return it != std::begin(kAssigned16) && c <= (it - 1)->second;
    };
    std::size_t differences = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        const auto found = node.find(c);
        // A code point the reference does not list is expected to fold to itself.
        std::vector<char32_t> expected = found == node.end() ? std::vector<char32_t>{c} : found->second;
        if (c == 0x3C2) {
            expected = {0x3C3};
        }
        const CharFold fold = fold_char(c);
        const std::vector<char32_t> ours(fold.chars, fold.chars + fold.count);
        // Node may know a newer Unicode than 16.0: characters it added are no disagreement.
        if (ours != expected && assigned_in_16(c)) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
            // The eleventh difference ends the test, so a broken table does not print thousands of
            // failures.
            if (++differences > 10) {
                return;
            }
        }
    }
}

TEST(CaseFold, SearchFoldLowersEveryCharacterFully)
{
    // Capital sharp s becomes ß and not ss, and sigma folds alike at any place in a word.
    EXPECT_EQ(search_fold("Straße ẞ ΣΑΣ ς"), "straße ß σασ σ");
    EXPECT_EQ(search_fold(utf8({0x130, 'X'})), utf8({'i', 0x307, 'x'}));
    EXPECT_EQ(search_fold("  汉字 ABC!"), "  汉字 abc!");
}

class ContainsFoldedSql : public ::testing::Test {
  protected:
    ContainsFoldedSql()
    {
        sqlite3_open(":memory:", &db);
        register_contains_folded(db);
    }
    ~ContainsFoldedSql() override { sqlite3_close(db); }

    // The function's result for a text and a needle given as SQL expressions, or "error".
    std::string eval(const std::string& text, const std::string& needle)
    {
        sqlite3_stmt* stmt = nullptr;
        const std::string sql = "SELECT contains_folded(" + text + ", " + needle + ")";
        // SQL that does not compile gives "prepare", which keeps a mistake in a test's literal
        // apart from an error the function raises while stepping.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            return "prepare";
        }
        const int rc = sqlite3_step(stmt);
        std::string out = rc == SQLITE_ROW ? std::to_string(sqlite3_column_int(stmt, 0)) : "error";
        // The statement must be finalized on the error path too, since sqlite3_close refuses a
        // connection that still has open statements.
        sqlite3_finalize(stmt);
        return out;
    }
    sqlite3* db = nullptr;
};

TEST_F(ContainsFoldedSql, AnswersEveryKindOfArgument)
{
    struct Case {
        std::string text;
        std::string needle;
        std::string result;
    };
    // A NULL or numeric text answers 0, while a needle that is no text or is broken UTF-8 is an
    // error. Broken bytes in the text do not stop the search around them. U+212A is not found by
    // the ASCII needle k but is found by kö, and U+0130 behaves the same way with i and éi.
    const std::vector<Case> cases = {
        {"NULL", "''", "0"},
        {"'abc'", "''", "1"},
        {"123", "'1'", "0"},
        {"'abc'", "1", "error"},
        {"'abc'", "x'FF'", "error"},
        {"'abc'", "CAST(x'FF' AS TEXT)", "error"},
        {"CAST(x'41FF43' AS TEXT)", "'a'", "1"},
        {"CAST(x'41FF43C3A9' AS TEXT)", "'é'", "0"},
        {"'Concatenate'", "'cat'", "1"},
        {"'ab'", "'abc'", "0"},
        {"'" + utf8({0x212A}) + "'", "'k'", "0"},
        {"'" + utf8({0x212A, 0xD6}) + "'", "'kö'", "1"},
        {"'ΟΔΟΣ'", "'οδοσ'", "1"},
        {"'οδος'", "'οδοσ'", "1"},
        {"'" + utf8({0x130}) + "stanbul'", "'i̇stanbul'", "1"},
        {"'" + utf8({0x130}) + "'", "'i'", "0"},
        {"'" + utf8({0x1FBC}) + "'", "'" + utf8({0x1FB3}) + "'", "1"},
        {"'剪贴板历史'", "'贴板'", "1"},
        {"'剪贴板历史'", "'板贴'", "0"},
        {"'Ä 12'", "'ä 12'", "1"},
        // A needle ending inside the fold of a text character still matches.
        {"'x" + utf8({0x130}) + "'", "'x" + utf8({'i'}) + "é'", "0"},
        {"'é" + utf8({0x130}) + "'", "'éi'", "1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eval(c.text, c.needle), c.result) << c.text << " / " << c.needle;
    }
}

} // namespace
} // namespace velqa::clipboard_store
