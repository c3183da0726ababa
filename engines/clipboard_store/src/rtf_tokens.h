// RTF as a tree of tokens: reading (lenient, every uninterpreted byte kept), writing back, and
// the destination name of a group.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velqa::clipboard_store {

struct RtfToken {
    enum class Kind { group, control_word, control_symbol, bin_block, text };
    Kind kind = Kind::text;
    std::vector<RtfToken> children;     // group
    std::string name;                   // control word
    std::optional<std::int32_t> number; // control word parameter
    std::string bytes;                  // control symbol, bin block, text

    static RtfToken word(std::string name, std::optional<std::int32_t> number = std::nullopt);
    static RtfToken group(std::vector<RtfToken> children);
    static RtfToken text(std::string bytes);
};

using RtfTokens = std::vector<RtfToken>;

inline constexpr int kRtfDepthLimit = 513;

// The children of the group whose '{' is at cursor; none when groups nest too deep.
std::optional<RtfTokens> parse_rtf_group(std::string_view rtf, std::size_t& cursor, int depth);
void write_rtf_tokens(const RtfTokens& tokens, std::string& out);
std::optional<std::string> rtf_group_destination(const RtfTokens& children);

} // namespace velqa::clipboard_store
