// The clipboard-history item object exactly as the engines write it.
#include "engine_records.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velqa::engine {
namespace {

// The expected strings are compared whole, so member order, the lack of spaces and the explicit
// nulls for unset members are all part of the check.
TEST(ClipboardItemJson, WritesEveryMemberInOrder)
{
    ClipboardItemRecord bare;
    bare.id = 3;
    bare.content = "a\tb\nc\"d\x01";
    bare.content_type = "text";
    bare.sub_kind = "plain";
    bare.created_at = -5; // before 1970
    bare.updated_at = 7;
    EXPECT_EQ(clipboard_item_json(&bare),
              R"({"id":3,"title":null,"content":"a\tb\nc\"d\u0001","html_content":null,"content_type":"text",)"
              R"("sub_kind":"plain","image_id":null,"thumbnail":null,"is_pinned":false,"paste_count":0,)"
              R"("source_app":null,"char_count":null,"created_at":-5,"updated_at":7,"group_id":null})");

    // The copy keeps the id, type, kind and both times, so only the members set below change the
    // expected text.
    ClipboardItemRecord full = bare;
    full.content = "你好";
    full.title = "t";
    full.html_content = "<b>x</b>";
    full.image_id = "img";
    full.thumbnail = "th";
    full.is_pinned = true;
    full.paste_count = 12;
    full.source_app = "app";
    full.char_count = 2;
    // A negative group is still written as a number; only an unset one becomes null.
    full.group_id = -1;
    EXPECT_EQ(clipboard_item_json(&full),
              R"({"id":3,"title":"t","content":"你好","html_content":"<b>x</b>","content_type":"text",)"
              R"("sub_kind":"plain","image_id":"img","thumbnail":"th","is_pinned":true,"paste_count":12,)"
              R"("source_app":"app","char_count":2,"created_at":-5,"updated_at":7,"group_id":-1})");
}

TEST(ClipboardItemJson, ListsAndMissingItems)
{
    EXPECT_EQ(clipboard_item_json(nullptr), "null");
    EXPECT_EQ(clipboard_items_json({}), "[]");
    std::vector<ClipboardItemRecord> items(2);
    items[1].id = 9;
    const std::string json = clipboard_items_json(items);
    EXPECT_EQ(json.front(), '[');
    // The searched text spans the end of the first item and the start of the second, which pins
    // the bare comma and the input order.
    EXPECT_NE(json.find(R"("group_id":null},{"id":9,)"), std::string::npos);
}

} // namespace
} // namespace velqa::engine
