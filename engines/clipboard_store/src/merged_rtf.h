// One RTF document out of several items: the first readable document is the base (its header
// and body unchanged); later documents bring their bodies with fonts and colours renumbered
// into the base's tables; items without readable RTF come in as escaped plain text.
#pragma once

#include "rtf_tokens.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velqa::clipboard_store {

struct RtfMergeSource {
    std::optional<std::string> rtf;
    std::string text;
};

using RtfNumberMap = std::unordered_map<std::int32_t, std::int32_t>;

// The document with its closing NUL byte, or none when no source holds readable RTF.
std::optional<std::string> compose_merged_rtf(const std::vector<RtfMergeSource>& sources, std::string_view separator);
void text_to_rtf(std::string_view text, std::string& out);
RtfTokens rtf_remap_body(const RtfTokens& tokens, const RtfNumberMap& fonts, const RtfNumberMap& colours);

} // namespace velqa::clipboard_store
