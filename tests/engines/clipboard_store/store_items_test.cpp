// Adding, reading back, searching and paging items through the flat interface.
#include "store_test_support.h"

#include <fstream>
#include <functional>
#include <sstream>

namespace velqa::clipboard_store::testing {
namespace {

class StoreItems : public ::testing::Test {
  protected:
    ScratchFolder scratch;
    std::string path = scratch.file("clipboard.db");
    OpenStore store{path};
    RawDatabase raw{path};
};

TEST_F(StoreItems, DuplicatesAreRefreshedToTheTopInsteadOfAdded)
{
    const int64_t first = store.add("same");
    raw.exec("UPDATE clipboard SET created_at = 5, updated_at = 5, paste_count = 2 WHERE id = " +
             std::to_string(first));
    const int64_t other = store.add("other");
    EXPECT_EQ(raw.query("SELECT item_order FROM clipboard ORDER BY id"), "1000,2000");
    EXPECT_EQ(store.add("same"), first);
    EXPECT_EQ(raw.query("SELECT item_order, created_at, paste_count, updated_at > 5 FROM clipboard WHERE id = " +
                        std::to_string(first)),
              "3000|5|2|1");
    EXPECT_EQ(ids_of(store.history()), (std::vector<int64_t>{first, other}));

    // A titled item is always new, and an untitled copy never merges with a titled row.
    const int64_t titled = store.add("same", "text", "Title");
    EXPECT_NE(titled, first);
    EXPECT_NE(store.add("same", "text", "Title"), titled);
    EXPECT_EQ(store.add("same"), first);
    // Content type matters; null means "text" and empty stays empty.
    EXPECT_NE(store.add("same", "file"), first);
    EXPECT_EQ(store.add("same", nullptr), first);
    const int64_t untyped = store.add("same", "");
    EXPECT_EQ(raw.query("SELECT content_type FROM clipboard WHERE id = " + std::to_string(untyped)), "");

    // A duplicate inside a group or pinned is refreshed where it is.
    const int64_t group = store.group("G");
    char err[256] = {};
    ASSERT_EQ(pyclipboard_move_to_group(store.get(), &other, 1, &group, false, err, sizeof err), VQ_CLIPBOARD_OK)
        << err;
    EXPECT_EQ(store.add("other"), other);
    EXPECT_EQ(raw.query("SELECT group_id FROM clipboard WHERE id = " + std::to_string(other)), std::to_string(group));
}

TEST_F(StoreItems, NewRowsCountCharactersAndClassifyTheirText)
{
    struct Case {
        const char* content;
        const char* type;
        const char* char_count;
        const char* sub_kind;
    };
    const std::vector<Case> cases = {
        {"abc", "text", "3", ""},
        {"汉字码", "text", "3", ""},
        {"😀é", "text", "2", ""},
        {"https://example.org/a", "text", "21", "url"},
        {"#1e90ff", "text", "7", "color"},
        {"C:\\Users\\me", "text", "11", "path"},
        {"{\"files\":[\"/tmp/a.png\",\"/tmp/b.JPG\"]}", "file", "37", "image"},
        {"picture", "image", "7", ""},
    };
    for (const Case& c : cases) {
        const int64_t id = store.add(c.content, c.type);
        EXPECT_EQ(raw.query("SELECT char_count || '|' || sub_kind FROM clipboard WHERE id = " + std::to_string(id)),
                  std::string(c.char_count) + "|" + c.sub_kind)
            << c.content;
    }
}

TEST_F(StoreItems, ItemsReadBackAsJson)
{
    const int64_t id = store.add("say \"hi\"\n\xE4\xBD\xA0", "text", "T");
    const std::string json = store.item(id);
    const std::string created = raw.query("SELECT created_at FROM clipboard WHERE id = " + std::to_string(id));
    EXPECT_EQ(
        json,
        "{\"id\":" + std::to_string(id) +
            ",\"title\":\"T\",\"content\":\"say \\\"hi\\\"\\n你\",\"html_content\":null,\"content_type\":\"text\","
            "\"sub_kind\":\"\",\"image_id\":null,\"thumbnail\":null,\"is_pinned\":false,\"paste_count\":0,"
            "\"source_app\":null,\"char_count\":10,\"created_at\":" +
            created + ",\"updated_at\":" + created + ",\"group_id\":null}");
    EXPECT_EQ(store.item(id + 100), "null");

    raw.exec("UPDATE clipboard SET sub_kind = NULL, char_count = NULL WHERE id = " + std::to_string(id));
    const std::string cleared = store.item(id);
    EXPECT_NE(cleared.find("\"sub_kind\":\"\""), std::string::npos);
    EXPECT_NE(cleared.find("\"char_count\":null"), std::string::npos);

    raw.exec("UPDATE clipboard SET paste_count = 'many' WHERE id = " + std::to_string(id));
    const Failure failure =
        failure_of([&](char* err, size_t len) { return pyclipboard_get_item(store.get(), id, nullptr, err, len); });
    EXPECT_EQ(failure.message.rfind("查询失败: ", 0), 0u) << failure.message;
}

TEST_F(StoreItems, ImagesComeFromTheirFileOrTheStoredPngFormat)
{
    const fs::path images = take(pyclipboard_images_dir(store.get()));
    std::ofstream(images / "abc123.png", std::ios::binary) << "PNGBYTES";
    std::ofstream(images / "empty.png", std::ios::binary);
    fs::create_directory(images / "folder.png");
    const int64_t older = store.add("img", "image");
    const int64_t newer = store.add("img2", "image");
    raw.exec("UPDATE clipboard SET image_id = 'fromdb' WHERE id IN (" + std::to_string(older) + "," +
             std::to_string(newer) +
             ");"
             "INSERT INTO clipboard_formats (event_id, format_id, format_name, data) VALUES (" +
             std::to_string(older) +
             ", 1, 'PNG', x'4F4C44'),"
             " (" +
             std::to_string(newer) + ", 1, 'PNG', x'4E4557'), (" + std::to_string(newer) +
             ", 2, 'CF_DIB', x'00');"
             "UPDATE clipboard SET updated_at = updated_at + 10 WHERE id = " +
             std::to_string(older));

    struct Case {
        const char* image_id;
        int32_t status;
        std::string bytes; // "<none>" for success without an image
    };
    const std::vector<Case> cases = {
        {"abc123", VQ_CLIPBOARD_OK, "PNGBYTES"},
        {"empty", VQ_CLIPBOARD_OK, ""},
        {"fromdb", VQ_CLIPBOARD_OK, "NEW"},
        {"nothing", VQ_CLIPBOARD_OK, "<none>"},
        {"../images/abc123", VQ_CLIPBOARD_OK, "<none>"},
        {"..", VQ_CLIPBOARD_OK, "<none>"},
        {"a\\b", VQ_CLIPBOARD_OK, "<none>"},
        {"c:abc123", VQ_CLIPBOARD_OK, "<none>"},
        {"folder", VQ_CLIPBOARD_FAILED, ""},
    };
    for (const Case& c : cases) {
        uint8_t* data = reinterpret_cast<uint8_t*>(1);
        uint64_t length = 99;
        char err[256] = {};
        ASSERT_EQ(pyclipboard_get_image(store.get(), c.image_id, &data, &length, err, sizeof err), c.status)
            << c.image_id;
        if (c.status != VQ_CLIPBOARD_OK) {
            EXPECT_EQ(std::string(err).rfind("读取图片失败: ", 0), 0u) << err;
            continue;
        }
        if (c.bytes == "<none>") {
            EXPECT_EQ(data, nullptr) << c.image_id;
            EXPECT_EQ(length, 0u);
        } else {
            ASSERT_NE(data, nullptr) << c.image_id;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(data), length), c.bytes);
        }
        engine_buffer_free(data, length);
    }
    char err[64] = {};
    EXPECT_EQ(pyclipboard_get_image(store.get(), "abc123", nullptr, nullptr, err, sizeof err), VQ_CLIPBOARD_OK);
    EXPECT_EQ(pyclipboard_get_image(store.get(), nullptr, nullptr, nullptr, err, sizeof err),
              VQ_CLIPBOARD_INVALID_ARGUMENT);
}

TEST_F(StoreItems, SearchFindsTextWhateverItsCase)
{
    struct Row {
        const char* content;
        const char* title;
    };
    const std::vector<Row> rows = {
        {"CAT", nullptr},          {"concatenate", nullptr},
        {"dog", "My Cat"},         {"Straße", nullptr},
        {"STRAẞE", nullptr},       {"STRASSE", nullptr},
        {"\xE2\x84\xAA", nullptr}, {"\xE2\x84\xAA\xC3\x96", nullptr},
        {"ΟΔΟΣ", nullptr},         {"οδος", nullptr},
        {"剪贴板历史", nullptr},   {"  abc", nullptr},
        {"abc", nullptr},          {"\xC4\xB0stanbul", nullptr},
    };
    std::vector<int64_t> id;
    for (const Row& row : rows) {
        id.push_back(store.add(row.content, "text", row.title));
    }
    // Results come newest first.
    const auto found = [&](const char* search) {
        std::vector<int64_t> ids = ids_of(store.history(search));
        std::reverse(ids.begin(), ids.end());
        return ids;
    };
    struct Case {
        const char* search;
        std::vector<int64_t> expected;
    };
    const std::vector<Case> cases = {
        {"cat", {id[0], id[1], id[2]}},
        {"CAT", {id[0], id[1], id[2]}},
        {"straße", {id[3], id[4]}},
        {"strasse", {id[5]}},
        {"k", {}},
        {"kö", {id[7]}},
        {"οδος", {id[8], id[9]}},
        {"ΟΔΟΣ", {id[8], id[9]}},
        {"贴板", {id[10]}},
        {"  abc", {id[11]}},
        {"i̇stan", {id[13]}},
        {"istan", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(found(c.search), c.expected) << c.search;
    }
    // Blank searches narrow nothing; so does a search that is not UTF-8.
    EXPECT_EQ(found("   ").size(), rows.size());
    EXPECT_EQ(found("\xFF").size(), rows.size());
}

TEST_F(StoreItems, PagesKeepPinnedItemsFirstAndStayStableWhileItemsArrive)
{
    std::vector<int64_t> ids;
    for (int k = 0; k < 50; ++k) {
        ids.push_back(store.add(("item " + std::to_string(k)).c_str()));
    }
    bool pinned = false;
    char err[256] = {};
    for (const int k : {5, 17, 30}) {
        ASSERT_EQ(pyclipboard_toggle_pin(store.get(), ids[k], &pinned, err, sizeof err), VQ_CLIPBOARD_OK) << err;
    }
    const std::vector<int64_t> first = ids_of(store.history(nullptr, nullptr, nullptr, nullptr, nullptr, false, 0, 38));
    ASSERT_EQ(first.size(), 38u);
    EXPECT_EQ(std::vector<int64_t>(first.begin(), first.begin() + 3), (std::vector<int64_t>{ids[30], ids[17], ids[5]}));
    EXPECT_EQ(first[3], ids[49]);
    EXPECT_EQ(ids_of(store.history(nullptr, nullptr, nullptr, nullptr, nullptr, false, 38, 38)).size(), 12u);

    // A newer item moves every later page by one row: the caller's offset plus the new rows
    // gives the same page again.
    const std::vector<int64_t> second =
        ids_of(store.history(nullptr, nullptr, nullptr, nullptr, nullptr, false, 10, 10));
    store.add("arrived");
    EXPECT_EQ(ids_of(store.history(nullptr, nullptr, nullptr, nullptr, nullptr, false, 11, 10)), second);
    EXPECT_EQ(store.history(nullptr, nullptr, nullptr, nullptr, nullptr, false, 1000, 10), "[]");
}

TEST_F(StoreItems, RulesAndTimeRangesNarrowPages)
{
    const int64_t url = store.add("https://velqa.example");
    const int64_t path_item = store.add("D:/notes/today.txt");
    const int64_t pdf = store.add("{\"files\":[\"C:/a.pdf\"]}", "file");
    const int64_t plain = store.add("just words");
    const int64_t image = store.add("a picture", "image");
    raw.exec(
        "UPDATE clipboard SET source_app = 'Firefox', created_at = 100 WHERE id = " + std::to_string(url) +
        "; UPDATE clipboard SET source_app = 'velqa-pin', created_at = 200 WHERE id = " + std::to_string(path_item) +
        "; UPDATE clipboard SET source_app = 'VELQA', created_at = 300 WHERE id = " + std::to_string(pdf) +
        "; UPDATE clipboard SET source_app = 'firefox', created_at = 400 WHERE id = " + std::to_string(plain) +
        "; UPDATE clipboard SET source_app = 'velqa', created_at = 500 WHERE id = " + std::to_string(image));
    const int64_t group = store.group("Kept");
    char err[256] = {};
    ASSERT_EQ(pyclipboard_move_to_group(store.get(), &plain, 1, &group, false, err, sizeof err), VQ_CLIPBOARD_OK);

    const int64_t t200 = 200;
    const int64_t t400 = 400;
    struct Case {
        const char* kind;
        const char* app;
        const int64_t* from;
        const int64_t* before;
        bool hide_grouped;
        std::vector<int64_t> expected;
    };
    const std::vector<Case> cases = {
        {"url", nullptr, nullptr, nullptr, false, {url}},
        {"path", nullptr, nullptr, nullptr, false, {path_item}},
        {"file:pdf", nullptr, nullptr, nullptr, false, {pdf}},
        {"file", nullptr, nullptr, nullptr, false, {pdf}},
        {"text", nullptr, nullptr, nullptr, false, {plain, path_item, url}},
        {"text", nullptr, nullptr, nullptr, true, {path_item, url}},
        {nullptr, " FIREFOX ", nullptr, nullptr, false, {plain, url}},
        {nullptr, "Velqa", nullptr, nullptr, false, {image, pdf, path_item}},
        {nullptr, " velqa", nullptr, nullptr, false, {image, pdf}},
        {"text", "velqa", nullptr, nullptr, false, {path_item}},
        {nullptr, nullptr, &t200, &t400, false, {pdf, path_item}},
        {nullptr, nullptr, &t200, &t200, false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ids_of(store.history(nullptr, c.kind, c.app, c.from, c.before, c.hide_grouped)), c.expected)
            << (c.kind ? c.kind : "-") << " / " << (c.app ? c.app : "-");
    }
    struct Refusal {
        const char* kind;
        const char* app;
        std::string message;
    };
    for (const Refusal& r : std::vector<Refusal>{{"TEXT", nullptr, "未知的内容类型: TEXT"},
                                                 {"file:", nullptr, "未知的内容类型: file:"},
                                                 {"file:Pdf", "  ", "未知的内容类型: file:Pdf"},
                                                 {nullptr, " \t", "来源应用不能为空"}}) {
        const Failure failure = failure_of([&](char* e, size_t len) {
            return pyclipboard_get_history(store.get(), 0, -1, nullptr, r.kind, r.app, nullptr, nullptr, false, nullptr,
                                           e, len);
        });
        EXPECT_EQ(failure.status, VQ_CLIPBOARD_REFUSED);
        EXPECT_EQ(failure.message, r.message);
    }

    // Group pages: the group's own order, and the ungrouped items oldest first.
    char* json = nullptr;
    ASSERT_EQ(pyclipboard_search_items_by_group(store.get(), group, 0, -1, "WORDS", nullptr, nullptr, nullptr, nullptr,
                                                &json, err, sizeof err),
              VQ_CLIPBOARD_OK);
    EXPECT_EQ(ids_of(take(json)), std::vector<int64_t>{plain});
    ASSERT_EQ(pyclipboard_search_items_by_group(store.get(), group + 9, 0, -1, nullptr, nullptr, nullptr, nullptr,
                                                nullptr, &json, err, sizeof err),
              VQ_CLIPBOARD_OK);
    EXPECT_EQ(take(json), "[]");
    ASSERT_EQ(pyclipboard_get_items_by_group(store.get(), nullptr, 0, -1, &json, err, sizeof err), VQ_CLIPBOARD_OK);
    EXPECT_EQ(ids_of(take(json)), (std::vector<int64_t>{url, path_item, pdf, image}));
    ASSERT_EQ(pyclipboard_get_items_by_group(store.get(), &group, 0, 1, &json, err, sizeof err), VQ_CLIPBOARD_OK);
    EXPECT_EQ(ids_of(take(json)), std::vector<int64_t>{plain});

    ASSERT_EQ(pyclipboard_get_source_apps(store.get(), &json, err, sizeof err), VQ_CLIPBOARD_OK);
    const std::string apps = take(json);
    EXPECT_EQ(apps.substr(0, apps.find(',', apps.find("count"))), "[{\"app\":\"velqa\",\"count\":3}");
    EXPECT_NE(apps.find("\"count\":2}]"), std::string::npos) << apps;
}

TEST_F(StoreItems, AHundredThousandItemsPageInOrderAndNarrowAsAsked)
{
    constexpr int kItems = 100000;
    // Rows straight into the file: item k has order key 1000 * (k + 1); every 97th is pinned,
    // every 10th a link from "Browser", every 7th in the group, and created_at is k.
    const int64_t group = store.group("Bulk");
    raw.exec("BEGIN; WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k + 1 < " +
             std::to_string(kItems) +
             ") INSERT INTO clipboard (content, content_type, item_order, is_pinned, source_app, created_at, "
             "updated_at, sub_kind,"
             " group_id, group_order) SELECT CASE WHEN k % 10 = 0 THEN 'https://example.org/' || k ELSE 'note ' || k "
             "END, 'text',"
             " 1000 * (k + 1), k % 97 = 0, CASE WHEN k % 10 = 0 THEN 'Browser' ELSE 'Editor' END, k, k,"
             " CASE WHEN k % 10 = 0 THEN 'url' ELSE '' END, CASE WHEN k % 7 = 0 THEN " +
             std::to_string(group) + " END, CASE WHEN k % 7 = 0 THEN k END FROM n; COMMIT;");
    const std::vector<int64_t> expected = [&] {
        std::vector<int64_t> ids;
        const std::string all = raw.query("SELECT id FROM clipboard ORDER BY is_pinned DESC, item_order DESC");
        std::stringstream rows(all);
        for (std::string id; std::getline(rows, id, ',');) {
            ids.push_back(std::stoll(id));
        }
        return ids;
    }();
    ASSERT_EQ(expected.size(), static_cast<size_t>(kItems));

    // Walking pages while new items arrive on top: the offset grows by the rows received and by
    // the items added, and the pages join up without a gap or a repeat.
    std::vector<int64_t> walked;
    int64_t offset = 0;
    for (int page = 0;; ++page) {
        const std::vector<int64_t> rows =
            ids_of(store.history(nullptr, nullptr, nullptr, nullptr, nullptr, false, offset, 2000));
        if (rows.empty()) {
            break;
        }
        walked.insert(walked.end(), rows.begin(), rows.end());
        store.add(("arrived " + std::to_string(page)).c_str());
        offset += static_cast<int64_t>(rows.size()) + 1;
    }
    EXPECT_EQ(walked, expected);

    struct Case {
        const char* kind;
        const char* app;
        int64_t from;
        int64_t before;
        bool hide_grouped;
        std::string sql;
    };
    const std::vector<Case> cases = {
        {"url", nullptr, -1, -1, false, "sub_kind = 'url'"},
        {nullptr, "browser", -1, -1, false, "source_app = 'Browser'"},
        {"text", "Editor", 500, 90000, true,
         "source_app = 'Editor' AND created_at >= 500 AND created_at < 90000 AND group_id IS NULL"},
        {nullptr, nullptr, 99990, -1, false, "created_at >= 99990"},
    };
    for (const Case& c : cases) {
        const int64_t* from = c.from >= 0 ? &c.from : nullptr;
        const int64_t* before = c.before >= 0 ? &c.before : nullptr;
        const std::string count =
            std::to_string(ids_of(store.history(nullptr, c.kind, c.app, from, before, c.hide_grouped)).size());
        EXPECT_EQ(count, raw.query("SELECT COUNT(*) FROM clipboard WHERE " + c.sql)) << c.sql;
    }
    char* json = nullptr;
    char err[256] = {};
    ASSERT_EQ(pyclipboard_search_items_by_group(store.get(), group, 0, -1, "https", nullptr, nullptr, nullptr, nullptr,
                                                &json, err, sizeof err),
              VQ_CLIPBOARD_OK);
    EXPECT_EQ(std::to_string(ids_of(take(json)).size()),
              raw.query("SELECT COUNT(*) FROM clipboard WHERE content LIKE '%https%' AND group_id = " +
                        std::to_string(group)));
}

// The length-taking calls store a text's NULs as its characters: the rows hold every byte and the
// records give them back escaped, whatever the place of the NUL.
TEST_F(StoreItems, TextsWithTheirLengthKeepTheirNuls)
{
    const struct Case {
        const char* where;
        std::string text;
    } cases[] = {
        {"in the middle", std::string("a\0b \xE4\xBD\xA0", 7)},
        {"at the end", std::string("tail\0", 5)},
    };
    const auto hex = [](const std::string& text) {
        std::string out;
        for (const unsigned char c : text) {
            static const char digits[] = "0123456789ABCDEF";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        char err[1024] = {};
        const std::string content = "content " + c.text, title = "title " + c.text;
        int64_t id = 0;
        ASSERT_EQ(pyclipboard_add_item_n(store.get(), content.data(), content.size(), "text", title.data(),
                                         title.size(), &id, err, sizeof err),
                  VQ_CLIPBOARD_OK)
            << err;
        const std::string where = " FROM clipboard WHERE id = " + std::to_string(id);
        EXPECT_EQ(raw.query("SELECT hex(content)" + where), hex(content));
        EXPECT_EQ(raw.query("SELECT hex(title)" + where), hex(title));
        EXPECT_NE(store.item(id).find("\\u0000"), std::string::npos);

        const std::string edited = "edited " + c.text, retitled = "retitled " + c.text;
        ASSERT_EQ(pyclipboard_update_item_n(store.get(), id, edited.data(), edited.size(), retitled.data(),
                                            retitled.size(), err, sizeof err),
                  VQ_CLIPBOARD_OK)
            << err;
        EXPECT_EQ(raw.query("SELECT hex(content)" + where), hex(edited));
        EXPECT_EQ(raw.query("SELECT hex(title)" + where), hex(retitled));

        const std::string name = "group " + c.text;
        int64_t group = 0;
        ASSERT_EQ(pyclipboard_create_group_n(store.get(), name.data(), name.size(), nullptr, 0, nullptr, 0, 0, nullptr,
                                             0, &group, err, sizeof err),
                  VQ_CLIPBOARD_OK)
            << err;
        EXPECT_EQ(raw.query("SELECT hex(name) FROM groups WHERE id = " + std::to_string(group)), hex(name));
        const std::string renamed = "renamed " + c.text;
        ASSERT_EQ(pyclipboard_update_group_n(store.get(), group, renamed.data(), renamed.size(), nullptr, 0, nullptr, 0,
                                             0, nullptr, 0, err, sizeof err),
                  VQ_CLIPBOARD_OK)
            << err;
        EXPECT_EQ(raw.query("SELECT hex(name) FROM groups WHERE id = " + std::to_string(group)), hex(renamed));
    }
}

// The clipboard a merge writes to: it keeps what it was offered.
struct OfferedTargets {
    std::vector<std::pair<std::string, std::string>> targets;

    VqSystemClipboard functions()
    {
        VqSystemClipboard made{};
        made.user_data = this;
        made.offer = [](void* user, const VqClipboardTarget* given, size_t count, bool) {
            auto& self = *static_cast<OfferedTargets*>(user);
            self.targets.clear();
            for (size_t k = 0; k < count; ++k) {
                self.targets.emplace_back(given[k].name,
                                          std::string(reinterpret_cast<const char*>(given[k].data), given[k].len));
            }
            return true;
        };
        made.owns = [](void*) { return true; };
        made.text_line_end = "\n";
        return made;
    }
    std::string text() const
    {
        for (const auto& [name, bytes] : targets) {
            if (name == "UTF8_STRING") {
                return bytes;
            }
        }
        return "<none>";
    }
};

// The texts that do not end with the call's NUL-terminated texts either: each field given a NUL
// inside is carried whole when it is the user's text, and refused, naming the field, when no
// valid value holds one; never read up to the NUL as another value.
TEST_F(StoreItems, TextsWithTheirLengthAreWholeOrRefusedNeverCut)
{
    using namespace std::string_literals;
    char err[1024] = {};
    const int64_t url = store.add("https://example.com");
    const int64_t other = store.add("another");
    const int64_t group = store.group("G");
    OfferedTargets clipboard;
    const VqSystemClipboard functions = clipboard.functions();
    pyclipboard_set_system_clipboard(&functions);
    const auto rows = [&](const std::string& kind, const std::string& app, int32_t* status) {
        char* json = nullptr;
        // An empty one is left out: an empty kind names no kind.
        const auto given = [](const std::string& text) { return text.empty() ? nullptr : text.data(); };
        *status =
            pyclipboard_get_history_rows_n(store.get(), 0, -1, nullptr, 0, given(kind), kind.size(), given(app),
                                           app.size(), nullptr, nullptr, false, 0, nullptr, &json, err, sizeof err);
        return take(json);
    };
    const auto new_group = [&](const std::string& name, const std::string& color, const std::string& icon, int64_t type,
                               const std::string& rule) {
        return pyclipboard_create_group_n(store.get(), name.data(), name.size(), color.data(), color.size(),
                                          icon.data(), icon.size(), type, rule.data(), rule.size(), nullptr, err,
                                          sizeof err);
    };
    const std::string groups_before = raw.query("SELECT COUNT(*) FROM groups");

    const struct Refused {
        const char* field;
        std::function<int32_t()> call;
        int32_t status;
        const char* message;
    } refused[] = {
        {"a group's colour", [&] { return new_group("C", "#ff0000\0zz"s, "", 0, "{}"); }, VQ_CLIPBOARD_INVALID_ARGUMENT,
         "分组颜色不能含有空字符"},
        {"a group's icon",
         [&] {
             const std::string icon = "star\0x"s;
             return pyclipboard_update_group_n(store.get(), group, "G", 1, nullptr, 0, icon.data(), icon.size(), 0,
                                               nullptr, 0, err, sizeof err);
         },
         VQ_CLIPBOARD_INVALID_ARGUMENT, "分组图标不能含有空字符"},
        {"a rule's JSON read past its value", [&] { return new_group("F", "", "", 3, "{\"kind\":\"url\"}\0junk"s); },
         VQ_CLIPBOARD_REFUSED, "invalid filter rule"},
        {"a rule's source application", [&] { return new_group("F", "", "", 3, R"({"app":"edit\u0000or"})"); },
         VQ_CLIPBOARD_REFUSED, "来源应用不能含有空字符"},
        {"a rule's content kind", [&] { return new_group("F", "", "", 3, R"({"kind":"url\u0000x"})"); },
         VQ_CLIPBOARD_REFUSED, "内容类型不能含有空字符"},
        {"a page's content kind",
         [&] {
             int32_t status = 0;
             rows("url\0x"s, "", &status);
             return status;
         },
         VQ_CLIPBOARD_REFUSED, "内容类型不能含有空字符"},
        {"a page's source application",
         [&] {
             int32_t status = 0;
             rows("", "app\0x"s, &status);
             return status;
         },
         VQ_CLIPBOARD_REFUSED, "来源应用不能含有空字符"},
        {"a merge's direction",
         [&] {
             const int64_t ids[] = {url, other};
             const std::string direction = "horizontal\0x"s;
             return pyclipboard_paste_merged_n(store.get(), ids, 2, false, false, "+", 1, true, direction.data(),
                                               direction.size(), true, nullptr, nullptr, err, sizeof err);
         },
         VQ_CLIPBOARD_INVALID_ARGUMENT, "拼接方向不能含有空字符"},
        {"a database path",
         [&] {
             const std::string cut = scratch.file("cut.db");
             const std::string path = cut + "\0.more"s;
             int32_t cause = 0;
             VqClipboard* opened = pyclipboard_open_or_set_aside_n(path.data(), path.size(), 0, nullptr, nullptr,
                                                                   &cause, nullptr, nullptr, err, sizeof err);
             pyclipboard_close(opened);
             EXPECT_FALSE(fs::exists(cut));
             return opened ? VQ_CLIPBOARD_OK : VQ_CLIPBOARD_INVALID_ARGUMENT;
         },
         VQ_CLIPBOARD_INVALID_ARGUMENT, "invalid database path"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.field);
        err[0] = '\0';
        EXPECT_EQ(c.call(), c.status);
        EXPECT_NE(std::string(err).find(c.message), std::string::npos) << err;
    }
    EXPECT_EQ(raw.query("SELECT COUNT(*) FROM groups"), groups_before);
    EXPECT_EQ(raw.query("SELECT icon IS NULL FROM groups WHERE id = " + std::to_string(group)), "1");
    EXPECT_TRUE(clipboard.targets.empty());

    // The user's texts: a merge's separator goes into the merged text whole, and a text is
    // classified as the store classifies it when stored, not by its part before the NUL.
    const int64_t ids[] = {url, other};
    const std::string separator = " \0 "s;
    ASSERT_EQ(pyclipboard_paste_merged_n(store.get(), ids, 2, false, false, separator.data(), separator.size(), true,
                                         "vertical", 8, true, nullptr, nullptr, err, sizeof err),
              VQ_CLIPBOARD_OK)
        << err;
    EXPECT_EQ(clipboard.text(), "https://example.com \0 another"s);
    for (const std::string& text : {"https://example.com\0 and on"s, "#ff0000\0zz"s}) {
        int64_t id = 0;
        ASSERT_EQ(
            pyclipboard_add_item_n(store.get(), text.data(), text.size(), "text", nullptr, 0, &id, err, sizeof err),
            VQ_CLIPBOARD_OK);
        const std::string stored = raw.query("SELECT sub_kind FROM clipboard WHERE id = " + std::to_string(id));
        EXPECT_EQ(pyclipboard_text_sub_kind_n(text.data(), text.size()), stored) << stored;
        uint8_t rgba[4] = {};
        EXPECT_EQ(pyclipboard_parse_color_n(text.data(), text.size(), rgba), stored == "color");
    }
    pyclipboard_set_system_clipboard(nullptr);
}

} // namespace
} // namespace velqa::clipboard_store::testing
