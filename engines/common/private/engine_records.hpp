// The clipboard-history item object as the clipboard engines hand it to the application:
// compact JSON, all fifteen members always present in this order, absent values as null.
#pragma once

#include "engine_json.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace velqa::engine {

struct ClipboardItemRecord {
    std::int64_t id = 0;
    std::optional<std::string> title;
    std::string content;
    std::optional<std::string> html_content;
    std::string content_type;
    std::string sub_kind;
    std::optional<std::string> image_id;
    std::optional<std::string> thumbnail;
    bool is_pinned = false;
    std::int64_t paste_count = 0;
    std::optional<std::string> source_app;
    std::optional<std::int64_t> char_count;
    std::int64_t created_at = 0;
    std::int64_t updated_at = 0;
    std::optional<std::int64_t> group_id;
    // The content (and its HTML) is only the part a list row shows, not the whole item.
    bool content_cut = false;
};

inline JsonWriter& write_clipboard_item(JsonWriter& json, const ClipboardItemRecord& item)
{
    json.begin_object()
        .key("id")
        .value(item.id)
        .key("title")
        .value(item.title)
        .key("content")
        .value(std::string_view(item.content))
        .key("html_content")
        .value(item.html_content)
        .key("content_type")
        .value(std::string_view(item.content_type))
        .key("sub_kind")
        .value(std::string_view(item.sub_kind))
        .key("image_id")
        .value(item.image_id)
        .key("thumbnail")
        .value(item.thumbnail)
        .key("is_pinned")
        .value(item.is_pinned)
        .key("paste_count")
        .value(item.paste_count)
        .key("source_app")
        .value(item.source_app)
        .key("char_count")
        .value(item.char_count)
        .key("created_at")
        .value(item.created_at)
        .key("updated_at")
        .value(item.updated_at)
        .key("group_id")
        .value(item.group_id);
    // Written only when set, so a whole record reads as it always has.
    if (item.content_cut) {
        json.key("content_cut").value(true);
    }
    return json.end_object();
}

// One item, or "null" when there is none.
inline std::string clipboard_item_json(const ClipboardItemRecord* item)
{
    if (!item) {
        return "null";
    }
    JsonWriter json;
    return write_clipboard_item(json, *item).take();
}

// The items in the store's order; "[]" when empty.
inline std::string clipboard_items_json(std::span<const ClipboardItemRecord> items)
{
    JsonWriter json;
    json.begin_array();
    for (const ClipboardItemRecord& item : items) {
        write_clipboard_item(json, item);
    }
    return json.end_array().take();
}

} // namespace velqa::engine
