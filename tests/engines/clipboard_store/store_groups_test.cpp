// Groups, their order, moves of items, item edits and clearing, through the flat interface.
#include "store_test_support.h"

#include <fstream>

namespace velqa::clipboard_store::testing {
namespace {

// Each test opens its database twice: through the flat interface under test, and through a raw SQL
// handle that reads stored columns and plants rows or values the interface would not write. Calls
// therefore have to be committed before a check through the raw handle can see them.
class StoreGroups : public ::testing::Test {
  protected:
    // A failing call is reported with EXPECT because an ASSERT needs a function returning void;
    // the pointer then still goes through take to become the returned string.
    std::string groups_json()
    {
        char* json = nullptr;
        char err[256] = {};
        EXPECT_EQ(pyclipboard_get_groups(store.get(), &json, err, sizeof err), VQ_CLIPBOARD_OK) << err;
        return take(json);
    }
    // Hands back the status unchecked so that refusals can be tested too. A null group takes the
    // items out of their group. The buffer starts zeroed, so a call that writes no error leaves
    // the message empty.
    int32_t move(std::vector<int64_t> ids, const int64_t* group, bool at_top, std::string* message = nullptr)
    {
        char err[256] = {};
        const int32_t status =
            pyclipboard_move_to_group(store.get(), ids.data(), ids.size(), group, at_top, err, sizeof err);
        if (message) {
            *message = err;
        }
        return status;
    }
    // Lists the group keys by item id, not by position in the group. A result of
    // "1000,2000,0,-1000" therefore means that the item created last stands first.
    std::string keys(const std::string& where)
    {
        return raw.query("SELECT group_order FROM clipboard WHERE " + where + " ORDER BY id");
    }

    // Declaration order matters here: path is built from scratch, and both handles are built from
    // path. Destruction runs backwards, so both handles are gone before the folder object is.
    ScratchFolder scratch;
    std::string path = scratch.file("clipboard.db");
    OpenStore store{path};
    RawDatabase raw{path};
};

TEST_F(StoreGroups, DefinitionsAreCheckedAndRulesStoredCanonically)
{
    // A group of type 0 is given a rule on purpose: creation succeeds, and the rule is stored as
    // NULL.
    const int64_t general = store.group("General", 0, "{\"kind\":\"text\"}");
    // Spacing, key order and the extra key are all lost in storage: the text read back has kind
    // first, then app, and nothing else.
    const int64_t filter = store.group("Links", 3, "{ \"app\" : \"Edge\", \"kind\": \"url\", \"other\": 1 }");
    // The array form is positional, kind first and app second; a null slot leaves its condition
    // out, so this is stored as {"kind":"image"}.
    const int64_t pair = store.group("Pairs", 3, "[\"image\", null]");
    EXPECT_EQ(raw.query("SELECT COALESCE(filter_rule, 'NULL'), item_order FROM groups ORDER BY id"),
              "NULL|1000,{\"kind\":\"url\",\"app\":\"Edge\"}|2000,{\"kind\":\"image\"}|3000");
    // Raising the last key to 5000 tells "largest key plus 1000" apart from "number of groups
    // times 1000": the next group must get 6000, not 4000.
    raw.exec("UPDATE groups SET item_order = 5000 WHERE id = " + std::to_string(pair));
    EXPECT_EQ(raw.query("SELECT item_order FROM groups WHERE id = " + std::to_string(store.group("Next"))), "6000");

    struct Case {
        const char* name;
        int64_t type;
        const char* rule;
        std::string message;
    };
    // The expected texts are beginnings, since the messages about malformed rules go on with
    // further detail. A key given twice counts as malformed, a rule that is not UTF-8 is reported
    // like a missing one, and kinds are case sensitive.
    const std::vector<Case> refused = {
        {"General", 0, nullptr, "创建分组失败: UNIQUE constraint failed: groups.name"},
        {"Bad json", 0, "{kind}", "invalid filter rule: "},
        {"Twice", 3, "{\"kind\":\"text\",\"kind\":\"image\"}", "invalid filter rule: "},
        {"Empty rule", 3, "{}", "筛选规则至少要有一项条件"},
        {"No rule", 3, nullptr, "筛选分组缺少筛选规则"},
        {"Not UTF-8", 3, "\xFF", "筛选分组缺少筛选规则"},
        {"Type 4", 4, nullptr, "未知的分组类型: 4"},
        {"Negative", -2, nullptr, "未知的分组类型: -2"},
        {"Kind", 3, "{\"kind\":\"TEXT\"}", "未知的内容类型: TEXT"},
    };
    for (const Case& c : refused) {
        const Failure failure = failure_of([&](char* err, size_t len) {
            return pyclipboard_create_group(store.get(), c.name, nullptr, nullptr, c.type, c.rule, nullptr, err, len);
        });
        // Searching backwards from position 0 can match at the start or not at all, so this is a
        // prefix test.
        EXPECT_EQ(failure.message.rfind(c.message, 0), 0u) << c.name << ": " << failure.message;
    }
    // General, Links, Pairs and Next are the four; none of the refused definitions left a row
    // behind.
    EXPECT_EQ(raw.query("SELECT COUNT(*) FROM groups"), "4");

    // A filter group lists its rule; unusable stored rules and other types list none.
    raw.exec("INSERT INTO groups (name, item_order, created_at, group_type, filter_rule) VALUES"
             " ('broken', 7000, 1, 3, 'not json'), ('unknown', 8000, 1, 3, '{\"kind\":\"xyz\"}'), ('empty', 9000, 1, "
             "3, '{}');"
             "UPDATE groups SET filter_rule = '{\"kind\":\"text\"}' WHERE id = " +
             std::to_string(general));
    const std::string listed = groups_json();
    // In the listing the rule is a nested object with its keys in alphabetical order, so app comes
    // before kind here although the stored text has them the other way round.
    EXPECT_NE(listed.find("\"filter_rule\":{\"app\":\"Edge\",\"kind\":\"url\"},\"group_type\":3,\"icon\":null,\"id\":" +
                          std::to_string(filter)),
              std::string::npos)
        << listed;
    // The listing follows item_order: General 1000, Links 2000, Pairs 5000, Next 6000, then the
    // three planted rows at 7000 to 9000.
    EXPECT_EQ(ids_of(listed, "group_type"), (std::vector<int64_t>{0, 3, 3, 0, 3, 3, 3}));
    const std::regex null_rules("\"filter_rule\":null");
    // Seven groups less Links and Pairs leaves five nulls: General, whose planted rule is ignored
    // because of its type, Next, and the three unusable rules.
    EXPECT_EQ(std::distance(std::sregex_iterator(listed.begin(), listed.end(), null_rules), std::sregex_iterator()), 5);
}

TEST_F(StoreGroups, UpdatesAndDeletionsKeepItemsSafe)
{
    const int64_t group = store.group("G");
    const int64_t item = store.add("member");
    ASSERT_EQ(move({item}, &group, false), VQ_CLIPBOARD_OK);
    // Taken after the move, so the comparison further down covers what updating and deleting the
    // group do to the item, not what the move did.
    const std::string before =
        raw.query("SELECT updated_at, item_order FROM clipboard WHERE id = " + std::to_string(item));
    // Type 3 is refused while the group holds an item, since such a group takes no members of its
    // own.
    const Failure busy = failure_of([&](char* err, size_t len) {
        return pyclipboard_update_group(store.get(), group, "G", nullptr, nullptr, 3, "{\"kind\":\"text\"}", err, len);
    });
    EXPECT_EQ(busy.message, "分组里还有内容，不能改成筛选分组");
    char err[256] = {};
    // Changing to type 1 is allowed with a member inside, and the rule passed along is dropped, as
    // it is on creation.
    ASSERT_EQ(
        pyclipboard_update_group(store.get(), group, "Renamed", "#fff", "📌", 1, "{\"kind\":\"text\"}", err, sizeof err),
        VQ_CLIPBOARD_OK)
        << err;
    EXPECT_EQ(raw.query("SELECT name, color, icon, group_type, COALESCE(filter_rule, 'NULL') FROM groups"),
              "Renamed|#fff|📌|1|NULL");
    // An unknown id counts as success for both updating and deleting a group; no row is created
    // for it.
    EXPECT_EQ(pyclipboard_update_group(store.get(), 999, "Ghost", nullptr, nullptr, 0, nullptr, err, sizeof err),
              VQ_CLIPBOARD_OK);
    EXPECT_EQ(pyclipboard_delete_group(store.get(), 999, err, sizeof err), VQ_CLIPBOARD_OK);
    ASSERT_EQ(pyclipboard_delete_group(store.get(), group, err, sizeof err), VQ_CLIPBOARD_OK) << err;
    // The item outlives its group: both group columns become NULL, while its time stamp and its
    // place in the history stay as they were.
    EXPECT_EQ(
        raw.query(
            "SELECT COALESCE(group_id, 'NULL'), COALESCE(group_order, 'NULL'), updated_at, item_order FROM clipboard"),
        "NULL|NULL|" + before);
    EXPECT_EQ(groups_json(), "[]");

    const int64_t empty = store.group("Empty");
    // With no members the change to type 3 goes through, and the rule is rewritten in its stored
    // form just as on creation.
    ASSERT_EQ(pyclipboard_update_group(store.get(), empty, "Empty", nullptr, nullptr, 3, "[null, \"velqa\"]", err,
                                       sizeof err),
              VQ_CLIPBOARD_OK)
        << err;
    EXPECT_EQ(raw.query("SELECT filter_rule FROM groups WHERE id = " + std::to_string(empty)), "{\"app\":\"velqa\"}");
}

TEST_F(StoreGroups, TheGroupTypeDecidesWhatItAccepts)
{
    struct Case {
        int64_t type;
        const char* content_type;
        const char* sub_kind;
        bool accepted;
    };
    // Type 1 takes files and texts whose sub kind is exactly url or path, so "URL" fails. Type 3
    // refuses even what could match a rule. Types 2 and 7 take an image, but a content type that
    // is null or not UTF-8 is refused even by type 0.
    const std::vector<Case> cases = {
        {1, "text", "url", true},   {1, "text", "path", true}, {1, "text", "URL", false}, {1, "text", nullptr, false},
        {1, "file", nullptr, true}, {1, "image", "", false},   {3, "text", "", false},    {2, "image", "", true},
        {7, "image", "", true},     {0, nullptr, "", false},   {0, "\xFF", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pyclipboard_group_type_accepts(c.type, c.content_type, c.sub_kind), c.accepted)
            << c.type << " " << (c.content_type ? c.content_type : "null") << " " << (c.sub_kind ? c.sub_kind : "null");
    }
}

// The sub kind asked before an item exists is the one the store then writes for it.
TEST_F(StoreGroups, TheSubKindOfATextIsTheOneItsItemGets)
{
    struct Case {
        const char* text;
        const char* sub_kind;
    };
    const std::vector<Case> cases = {
        {"https://example.com/docs", "url"},
        {"/usr/share/doc", "path"},
        {"#ff8800", "color"},
        {"plain words", ""},
        {"  ", ""},
    };
    char err[256] = {};
    for (const Case& c : cases) {
        EXPECT_STREQ(pyclipboard_text_sub_kind(c.text), c.sub_kind) << c.text;
        int64_t id = 0;
        ASSERT_EQ(pyclipboard_add_item(store.get(), c.text, "text", nullptr, &id, err, sizeof err), VQ_CLIPBOARD_OK)
            << err;
        // Compares the column the store wrote with the answer given beforehand; if the two
        // differed, a group check made before adding could disagree with the stored item.
        EXPECT_EQ(raw.query("SELECT sub_kind FROM clipboard WHERE id = " + std::to_string(id)), c.sub_kind) << c.text;
    }
    // Null and invalid UTF-8 give an empty string, never a null pointer, so the result can be
    // compared directly.
    EXPECT_STREQ(pyclipboard_text_sub_kind(nullptr), "");
    EXPECT_STREQ(pyclipboard_text_sub_kind("\xFF"), "");
}

TEST_F(StoreGroups, GroupsMoveBetweenTheirNeighbours)
{
    const int64_t a = store.group("A");
    const int64_t b = store.group("B");
    const int64_t c = store.group("C");
    // Sorted by id, so each group keeps its position in the text and only its key changes between
    // checks.
    const auto order = [&] { return raw.query("SELECT id || ':' || item_order FROM groups ORDER BY id"); };
    const auto key = [](int64_t id, int64_t order_key) { return std::to_string(id) + ":" + std::to_string(order_key); };
    char err[256] = {};
    // Between two neighbours the key is their midpoint: (1000 + 2000) / 2 = 1500.
    ASSERT_EQ(pyclipboard_reorder_group(store.get(), c, &a, &b, err, sizeof err), VQ_CLIPBOARD_OK) << err;
    EXPECT_EQ(order(), key(a, 1000) + "," + key(b, 2000) + "," + key(c, 1500));
    // Without an upper neighbour the group goes below the first key, here from 1000 to 500.
    ASSERT_EQ(pyclipboard_reorder_group(store.get(), c, nullptr, &a, err, sizeof err), VQ_CLIPBOARD_OK);
    EXPECT_EQ(order(), key(a, 1000) + "," + key(b, 2000) + "," + key(c, 500));
    // Without a lower neighbour it goes 500 past the upper one: 2000 + 500 = 2500.
    ASSERT_EQ(pyclipboard_reorder_group(store.get(), a, &b, nullptr, err, sizeof err), VQ_CLIPBOARD_OK);
    EXPECT_EQ(order(), key(a, 2500) + "," + key(b, 2000) + "," + key(c, 500));

    // Neighbours too close together: the whole list is renumbered, then the row placed.
    raw.exec("UPDATE groups SET item_order = 1000 WHERE id = " + std::to_string(c) +
             "; UPDATE groups SET item_order = 1009 WHERE id = " + std::to_string(b) +
             "; UPDATE groups SET item_order = 5000 WHERE id = " + std::to_string(a));
    // Keys 1000 and 1009 count as too close although whole numbers lie between them. Renumbering
    // c, b, a gives 1000, 2000, 3000; a then lands at (1000 + 2000) / 2 = 1500.
    ASSERT_EQ(pyclipboard_reorder_group(store.get(), a, &c, &b, err, sizeof err), VQ_CLIPBOARD_OK) << err;
    EXPECT_EQ(order(), key(a, 1500) + "," + key(b, 2000) + "," + key(c, 1000));

    // Neighbours in the wrong order: one renumbering, then the refusal.
    const Failure wrong =
        failure_of([&](char* e, size_t len) { return pyclipboard_reorder_group(store.get(), c, &b, &a, e, len); });
    EXPECT_EQ(wrong.status, VQ_CLIPBOARD_REFUSED);
    EXPECT_EQ(wrong.message, "移动失败：上方那项排在下方那项后面");
    // The renumbering stays although the move is refused: the order c, a, b, formerly 1000, 1500,
    // 2000, is now 1000, 2000, 3000, and c has not moved.
    EXPECT_EQ(order(), key(a, 2000) + "," + key(b, 3000) + "," + key(c, 1000));
}

TEST_F(StoreGroups, ItemsMoveIntoGroupsInListOrder)
{
    const int64_t general = store.group("General");
    const int64_t quick = store.group("Quick", 1);
    const int64_t filter = store.group("Filter", 3, "{\"kind\":\"text\"}");
    const int64_t seven = store.add("seven");
    const int64_t eight = store.add("eight");
    const int64_t colour = store.add("#abcdef");
    const int64_t link = store.add("https://example.org");

    // The unknown id is skipped and the repeated one counts at its first mention. Counting the
    // last mention would put eight before seven and give "0,-1000".
    ASSERT_EQ(move({seven, eight, seven, 999}, &general, true), VQ_CLIPBOARD_OK);
    EXPECT_EQ(keys("group_id IS NOT NULL"), "-1000,0");
    // Empties the group again, so the move to the bottom below starts from no keys.
    ASSERT_EQ(move({seven, eight}, nullptr, false), VQ_CLIPBOARD_OK);
    ASSERT_EQ(move({seven, eight, seven}, &general, false), VQ_CLIPBOARD_OK);
    EXPECT_EQ(keys("group_id IS NOT NULL"), "1000,2000");
    // The block goes above the lowest key, 1000, in the order given: link gets -1000 and colour 0.
    ASSERT_EQ(move({link, colour}, &general, true), VQ_CLIPBOARD_OK);
    EXPECT_EQ(keys("group_id IS NOT NULL"), "1000,2000,0,-1000");

    std::string message;
    // The link alone would be accepted, but the colour is not, and one unsuitable item refuses the
    // whole move; the count below shows that the link stayed out.
    EXPECT_EQ(move({link, colour}, &quick, false, &message), VQ_CLIPBOARD_REFUSED);
    EXPECT_EQ(message, "该分组不接受这类内容");
    EXPECT_EQ(raw.query("SELECT COUNT(*) FROM clipboard WHERE group_id = " + std::to_string(quick)), "0");
    // The text matches the group's rule and is still refused: a filter group takes no items by
    // moving.
    EXPECT_EQ(move({seven}, &filter, false, &message), VQ_CLIPBOARD_REFUSED);
    // An empty list succeeds even for a group that would refuse any item.
    EXPECT_EQ(move({}, &filter, false), VQ_CLIPBOARD_OK);
    const int64_t missing = 999;
    EXPECT_EQ(move({seven}, &missing, false, &message), VQ_CLIPBOARD_NOT_FOUND);
    EXPECT_EQ(message, "分组不存在");
    // A null id array counts as empty whatever its length says, and a null error buffer of length
    // 0 is accepted.
    EXPECT_EQ(pyclipboard_move_to_group(store.get(), nullptr, 3, &general, false, nullptr, 0), VQ_CLIPBOARD_OK);

    // Inside a group an item moves between neighbours; outside every group it cannot.
    char err[256] = {};
    // The midpoint of link at -1000 and eight at 2000 is 500, which also leaves seven behind
    // colour at 0.
    ASSERT_EQ(pyclipboard_reorder_item(store.get(), seven, &link, &eight, err, sizeof err), VQ_CLIPBOARD_OK) << err;
    EXPECT_EQ(keys("id = " + std::to_string(seven)), "500");
    ASSERT_EQ(move({link}, nullptr, false), VQ_CLIPBOARD_OK);
    const Failure outside = failure_of(
        [&](char* e, size_t len) { return pyclipboard_reorder_item(store.get(), link, nullptr, nullptr, e, len); });
    EXPECT_EQ(outside.message, "只能在分组内移动内容");
    EXPECT_EQ(
        raw.query("SELECT COALESCE(group_id, 'NULL') || COALESCE(group_order, 'NULL') FROM clipboard WHERE id = " +
                  std::to_string(link)),
        "NULLNULL");
}

TEST_F(StoreGroups, EditsChangeOnlyWhatTheyName)
{
    const int64_t item = store.add("original");
    // The old time stamp makes any new one visibly larger; the HTML and the format row are there
    // to show which edits discard them.
    raw.exec(
        "UPDATE clipboard SET html_content = '<b>original</b>', updated_at = 1 WHERE id = " + std::to_string(item) +
        "; INSERT INTO clipboard_formats (event_id, format_id, format_name, data) VALUES (" + std::to_string(item) +
        ", 13, 'CF_UNICODETEXT', x'00')");
    char err[256] = {};
    bool pinned = false;
    ASSERT_EQ(pyclipboard_toggle_pin(store.get(), item, &pinned, err, sizeof err), VQ_CLIPBOARD_OK);
    EXPECT_TRUE(pinned);
    EXPECT_EQ(raw.query("SELECT is_pinned, updated_at > 1 FROM clipboard"), "1|1");
    // Any nonzero value counts as pinned, so toggling 5 has to clear the pin.
    raw.exec("UPDATE clipboard SET is_pinned = 5");
    ASSERT_EQ(pyclipboard_toggle_pin(store.get(), item, &pinned, err, sizeof err), VQ_CLIPBOARD_OK);
    EXPECT_FALSE(pinned);
    // Unlike updating or deleting, toggling an unknown id is an error, because there is no state
    // to flip.
    const Failure missing =
        failure_of([&](char* e, size_t len) { return pyclipboard_toggle_pin(store.get(), 999, nullptr, e, len); });
    EXPECT_EQ(missing.message, "查询失败: Query returned no rows");

    // The content is unchanged, so only the title is written, and the HTML and stored formats
    // survive.
    ASSERT_EQ(pyclipboard_update_item(store.get(), item, "original", "Named", err, sizeof err), VQ_CLIPBOARD_OK);
    EXPECT_EQ(raw.query("SELECT title, html_content, (SELECT COUNT(*) FROM clipboard_formats) FROM clipboard"),
              "Named|<b>original</b>|1");
    // A null title removes the title instead of leaving the old one.
    ASSERT_EQ(pyclipboard_update_item(store.get(), item, "original", nullptr, err, sizeof err), VQ_CLIPBOARD_OK);
    EXPECT_EQ(raw.query("SELECT COALESCE(title, 'NULL') FROM clipboard"), "NULL");
    ASSERT_EQ(pyclipboard_update_item(store.get(), item, "汉字😀 https://x", "T", err, sizeof err), VQ_CLIPBOARD_OK);
    ASSERT_EQ(pyclipboard_update_item(store.get(), item, "汉字😀", "T", err, sizeof err), VQ_CLIPBOARD_OK);
    // New content discards the HTML and the formats, which belonged to the old text. The count is
    // in code points: three here, where UTF-16 would give 4 units and UTF-8 10 bytes.
    EXPECT_EQ(raw.query("SELECT content, COALESCE(html_content, 'NULL'), char_count, (SELECT COUNT(*) FROM "
                        "clipboard_formats) FROM clipboard"),
              "汉字😀|NULL|3|0");
    ASSERT_EQ(pyclipboard_update_item(store.get(), item, "https://velqa.example", nullptr, err, sizeof err),
              VQ_CLIPBOARD_OK);
    EXPECT_EQ(raw.query("SELECT sub_kind FROM clipboard"), "url");
    // The sub kind is worked out again for texts only; an image keeps its own even when its new
    // content looks like a link.
    const int64_t image = store.add("pic", "image");
    raw.exec("UPDATE clipboard SET sub_kind = 'kept' WHERE id = " + std::to_string(image));
    ASSERT_EQ(pyclipboard_update_item(store.get(), image, "https://velqa.example", nullptr, err, sizeof err),
              VQ_CLIPBOARD_OK);
    EXPECT_EQ(raw.query("SELECT sub_kind FROM clipboard WHERE id = " + std::to_string(image)), "kept");
    EXPECT_EQ(pyclipboard_update_item(store.get(), 999, "x", nullptr, err, sizeof err), VQ_CLIPBOARD_OK);
    EXPECT_EQ(pyclipboard_update_item(store.get(), item, nullptr, nullptr, err, sizeof err),
              VQ_CLIPBOARD_INVALID_ARGUMENT);
}

TEST_F(StoreGroups, DeletionsRemoveImageFilesNoOtherRowNames)
{
    const fs::path images = take(pyclipboard_images_dir(store.get()));
    // Adds an image row, sets its image id by SQL and creates the matching file, so that two rows
    // can be made to share one file.
    const auto image_item = [&](const char* content, const char* image_id, const char* title = nullptr) {
        const int64_t id = store.add(content, "image", title);
        raw.exec("UPDATE clipboard SET image_id = '" + std::string(image_id) + "' WHERE id = " + std::to_string(id));
        // The stream is a temporary, closed at the end of the statement, so the file is written
        // before any deletion looks for it.
        std::ofstream(images / (std::string(image_id) + ".png")) << "png";
        return id;
    };
    const int64_t shared_a = image_item("a", "shared", "first");
    const int64_t shared_b = image_item("b", "shared", "second");
    const int64_t alone = image_item("c", "alone");
    raw.exec("INSERT INTO clipboard_formats (event_id, format_id, format_name, data) VALUES (" + std::to_string(alone) +
             ", 1, 'PNG', x'00')");
    char err[256] = {};
    ASSERT_EQ(pyclipboard_delete_item(store.get(), alone, err, sizeof err), VQ_CLIPBOARD_OK) << err;
    EXPECT_FALSE(fs::exists(images / "alone.png"));
    EXPECT_EQ(raw.query("SELECT COUNT(*) FROM clipboard_formats"), "0");
    // Deleting the same item again succeeds without effect.
    EXPECT_EQ(pyclipboard_delete_item(store.get(), alone, err, sizeof err), VQ_CLIPBOARD_OK);
    // The file has to outlast the first of its two rows and go with the second.
    ASSERT_EQ(pyclipboard_delete_item(store.get(), shared_a, err, sizeof err), VQ_CLIPBOARD_OK);
    EXPECT_TRUE(fs::exists(images / "shared.png")) << "another row still names the image";
    ASSERT_EQ(pyclipboard_delete_item(store.get(), shared_b, err, sizeof err), VQ_CLIPBOARD_OK);
    EXPECT_FALSE(fs::exists(images / "shared.png"));
}

TEST_F(StoreGroups, ClearingKeepsWhatItsCallPromises)
{
    const fs::path images = take(pyclipboard_images_dir(store.get()));
    const int64_t group = store.group("G");
    const int64_t plain = store.add("plain");
    const int64_t pinned = store.add("pinned");
    const int64_t grouped = store.add("grouped");
    const int64_t picture = store.add("picture", "image");
    raw.exec("UPDATE clipboard SET image_id = 'pic' WHERE id = " + std::to_string(picture));
    std::ofstream(images / "pic.png") << "png";
    char err[256] = {};
    ASSERT_EQ(pyclipboard_toggle_pin(store.get(), pinned, nullptr, err, sizeof err), VQ_CLIPBOARD_OK);
    ASSERT_EQ(move({grouped}, &group, false), VQ_CLIPBOARD_OK);
    // This item is now both pinned and grouped, so the later clear, which removes the merely
    // pinned one, shows that the group is what keeps it.
    ASSERT_EQ(pyclipboard_toggle_pin(store.get(), grouped, nullptr, err, sizeof err), VQ_CLIPBOARD_OK);
    const auto remaining = [&] {
        // The inner query sorts before joining, which gives the names in the order the items were
        // added.
        return raw.query("SELECT group_concat(content) FROM (SELECT content FROM clipboard ORDER BY id)");
    };

    // Removes plain and picture, which are neither pinned nor grouped, and the picture's file with
    // its row.
    ASSERT_EQ(pyclipboard_clear_unpinned_ungrouped(store.get(), false, err, sizeof err), VQ_CLIPBOARD_OK) << err;
    EXPECT_EQ(remaining(), "pinned,grouped");
    EXPECT_FALSE(fs::exists(images / "pic.png"));
    // With true, grouped items stay and a pin alone protects nothing; with false, the next call
    // removes those too.
    ASSERT_EQ(pyclipboard_clear_history(store.get(), true, err, sizeof err), VQ_CLIPBOARD_OK) << err;
    EXPECT_EQ(remaining(), "grouped");
    ASSERT_EQ(pyclipboard_clear_history(store.get(), false, err, sizeof err), VQ_CLIPBOARD_OK) << err;
    // Joining no rows yields SQL NULL, so this means that the history is empty; the group itself
    // remains.
    EXPECT_EQ(remaining(), "NULL");
    EXPECT_EQ(raw.query("SELECT COUNT(*) FROM groups"), "1");
    EXPECT_EQ(pyclipboard_clear_unpinned_ungrouped(store.get(), true, err, sizeof err), VQ_CLIPBOARD_OK);
    // Four items were added in a row, so the last had id plain + 3. The new id must be larger
    // although the table was emptied, so that an old id never comes to name a new item.
    EXPECT_GT(store.add("after"), plain + 3) << "ids keep counting";
    EXPECT_EQ(raw.query("PRAGMA integrity_check"), "ok");
}

} // namespace
} // namespace velqa::clipboard_store::testing
