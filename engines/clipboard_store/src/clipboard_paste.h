// History items back onto the clipboard: one item (its stored formats replayed, or a payload
// built from its content), a path item as files, a plain text, and the payload builders.
#pragma once

#include "clipboard_payload.h"
#include "store_handle.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velqa::clipboard_store {

// The item's payload; none when the item does not exist. Throws "解析图片失败: " for a stored
// picture that does not decode.
std::optional<ClipboardPayload> item_payload(SharedDatabase& database, std::int64_t id, bool with_html);

// True when the clipboard now holds the item.
bool paste_item(SharedDatabase& database, std::int64_t id, bool with_html, bool move_to_top,
                const PayloadWriter& write);
bool paste_as_file(SharedDatabase& database, std::int64_t id, const PayloadWriter& write);
// Throws "设置剪贴板失败: 剪贴板被占用或写入被拒绝" when the write fails.
void set_clipboard_text(std::string_view text, bool recorded, const PayloadWriter& write);

// The paths of a text that is a list of paths (quotes removed), else none.
std::vector<std::string> parse_path_list(std::string_view text);

} // namespace velqa::clipboard_store
