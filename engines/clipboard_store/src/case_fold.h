// The search fold of the history search: full Unicode 16.0 lower-case mapping with final sigma
// as sigma, and the folded-contains test behind the SQL function contains_folded.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velqa::clipboard_store {

// The one to three characters a character folds to.
struct CharFold {
    char32_t chars[3] = {0, 0, 0};
    std::uint8_t count = 1;
};

CharFold fold_char(char32_t c);
// The search fold of valid UTF-8 text (pyclipboard_search_fold).
std::string search_fold(std::string_view text);
// True for characters with the property Lowercase or Uppercase.
bool is_cased(char32_t c);
// The single-character upper-case mapping, or c itself when there is none.
char32_t single_upper(char32_t c);
// The character other than f and its capital whose fold begins with f, if any.
std::optional<char32_t> fold_exception(char32_t f);
// Every (f, c) pair of the exception table, sorted by f then c.
std::size_t fold_exception_count();
std::pair<char32_t, char32_t> fold_exception_at(std::size_t index);

// The test of contains_folded for a TEXT value and a valid UTF-8 needle that is already folded.
bool contains_folded(std::string_view text, std::string_view needle);

// Registers contains_folded(text, needle) on the connection: UTF-8, deterministic.
int register_contains_folded(sqlite3* db);

} // namespace velqa::clipboard_store
