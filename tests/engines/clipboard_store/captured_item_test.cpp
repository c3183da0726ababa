// The save of a captured change: raw formats, trimming to the history limit and read-back.
#include "item_store.h"
#include "store_schema.h"

#include "store_test_support.h"

#include <zstd.h>

#include <fstream>

namespace velqa::clipboard_store {
namespace {

using testing::RawDatabase;
using testing::ScratchFolder;

RawFormat format(std::string name, std::uint32_t id, std::string bytes, bool compressed = false)
{
    return RawFormat{std::move(name), std::vector<std::uint8_t>(bytes.begin(), bytes.end()), id, compressed};
}

std::string compressed(const std::string& bytes)
{
    std::string out(ZSTD_compressBound(bytes.size()), '\0');
    out.resize(ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), 3));
    return out;
}

class CapturedItems : public ::testing::Test {
  protected:
    std::int64_t save(const std::string& content, std::vector<RawFormat> formats = {}, std::int64_t limit = 0,
                      std::optional<std::string> image_id = std::nullopt)
    {
        ItemRecord item = new_item_record(content, image_id ? "image" : "text");
        item.image_id = image_id;
        return save_captured_item(*db, path, item, formats, limit);
    }

    ScratchFolder scratch;
    std::string path = scratch.file("clipboard.db");
    std::unique_ptr<Connection> db = open_history_database(path);
    RawDatabase raw{path};
};

TEST_F(CapturedItems, FormatsAreStoredOncePerNumberAndComeBackDecoded)
{
    const std::string big(300000, 'z');
    const std::int64_t id = save(
        "text", {format("CF_UNICODETEXT", 13, "first"), format("PNG", 49300, compressed(big), true),
                 format("CF_UNICODETEXT", 13, "second"),
                 format("CF_TEXT", 1, compressed("ab") + compressed("cd"), true), RawFormat{"Delayed", {}, 7, false}});
    const std::vector<RawFormat> formats = load_formats(*db, id);
    ASSERT_EQ(formats.size(), 4u);
    EXPECT_EQ(formats[0].format_name, "CF_TEXT");
    EXPECT_EQ(std::string(formats[0].data.begin(), formats[0].data.end()), "abcd");
    EXPECT_EQ(formats[1].format_name, "Delayed");
    EXPECT_TRUE(formats[1].data.empty());
    EXPECT_EQ(std::string(formats[2].data.begin(), formats[2].data.end()), "first");
    EXPECT_EQ(formats[3].data.size(), big.size());

    // A refreshed duplicate keeps only the formats of its newest capture.
    EXPECT_EQ(save("text", {format("CF_OEMTEXT", 7, "new")}), id);
    EXPECT_EQ(raw.query("SELECT format_name FROM clipboard_formats"), "CF_OEMTEXT");

    raw.exec("UPDATE clipboard_formats SET data = substr(data, 1, 5), compressed = 1");
    raw.exec("UPDATE clipboard_formats SET data = x'" + [&] {
        const std::string frame = compressed(big);
        std::string hex;
        for (std::size_t k = 0; k < frame.size() / 2; ++k) {
            char buf[3];
            std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(frame[k]));
            hex += buf;
        }
        return hex;
    }() + "'");
    try {
        load_formats(*db, id);
        FAIL() << "a cut frame must not decode";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "解压 CF_OEMTEXT 失败: incomplete frame");
    }
    raw.exec("UPDATE clipboard_formats SET data = x'00112233'");
    try {
        load_formats(*db, id);
        FAIL() << "bytes that are no frame must not decode";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()).rfind("解压 CF_OEMTEXT 失败: ", 0), 0u) << error.what();
    }
}

TEST_F(CapturedItems, TrimmingNeverTakesPinnedGroupedOrJustSavedItems)
{
    const std::int64_t group_item = save("grouped");
    raw.exec("UPDATE clipboard SET group_id = 1, group_order = 1000 WHERE id = " + std::to_string(group_item));
    std::vector<std::int64_t> ids;
    for (int k = 0; k < 4; ++k) {
        ids.push_back(save("item " + std::to_string(k)));
    }
    raw.exec("UPDATE clipboard SET is_pinned = 1 WHERE id IN (" + std::to_string(ids[1]) + "," +
             std::to_string(ids[3]) + ")");
    const std::int64_t fresh = save("fresh", {}, 3);
    EXPECT_EQ(raw.query("SELECT group_concat(content) FROM (SELECT content FROM clipboard ORDER BY id)"),
              "grouped,item 1,item 3,fresh");

    // When pinned items alone fill the limit, the new item is kept all the same.
    const std::int64_t over = save("over the limit", {}, 2);
    EXPECT_EQ(raw.query("SELECT COUNT(*) FROM clipboard WHERE id = " + std::to_string(over)), "1");
    EXPECT_EQ(raw.query("SELECT COUNT(*) FROM clipboard WHERE id = " + std::to_string(fresh)), "0");
}

// The trim reads the ungrouped count the database keeps; it must follow every change, made on
// either connection, and a wrong figure must not outlive the next open.
TEST_F(CapturedItems, TheKeptUngroupedCountFollowsEveryChange)
{
    const auto kept = [&] { return raw.query("SELECT total FROM clipboard_ungrouped_count"); };
    const auto counted = [&] { return raw.query("SELECT COUNT(*) FROM clipboard WHERE group_id IS NULL"); };
    std::vector<std::int64_t> ids;
    for (int k = 0; k < 6; ++k)
        ids.push_back(save("item " + std::to_string(k)));
    const std::string first = std::to_string(ids[0]);
    const std::string second = std::to_string(ids[1]);
    const std::vector<std::string> changes = {
        "UPDATE clipboard SET group_id = 1 WHERE id IN (" + first + "," + second + ")",
        "UPDATE clipboard SET group_id = 2 WHERE id = " + first,
        "UPDATE clipboard SET title = 'renamed' WHERE id = " + second,
        "UPDATE clipboard SET group_id = NULL WHERE id = " + second,
        "DELETE FROM clipboard WHERE id = " + first,
        "DELETE FROM clipboard WHERE id = " + std::to_string(ids[2]),
    };
    EXPECT_EQ(kept(), counted());
    for (const std::string& change : changes) {
        raw.exec(change);
        EXPECT_EQ(kept(), counted()) << change;
    }
    save("trimmed down", {}, 2);
    EXPECT_EQ(counted(), "2");
    EXPECT_EQ(kept(), "2");

    raw.exec("UPDATE clipboard_ungrouped_count SET total = 999");
    db = open_history_database(path);
    EXPECT_EQ(kept(), counted()) << "counted afresh on open";
    raw.exec("DELETE FROM clipboard_ungrouped_count");
    save("counted without the row", {}, 1);
    EXPECT_EQ(counted(), "1");
}

TEST_F(CapturedItems, TrimmedImageFilesGoOnlyWithTheirLastRow)
{
    const std::filesystem::path images = scratch.path() / "images";
    std::filesystem::create_directories(images);
    for (const char* name : {"shared", "alone"}) {
        std::ofstream(images / (std::string(name) + ".png")) << "png";
    }
    ItemRecord titled = new_item_record("titled copy", "image");
    titled.image_id = "shared";
    titled.title = "kept";
    const std::int64_t keeper = insert_or_refresh_item(*db, titled);
    raw.exec("UPDATE clipboard SET is_pinned = 1 WHERE id = " + std::to_string(keeper));
    save("first", {}, 0, "shared");
    save("second", {}, 0, "alone");
    save("third", {}, 2);
    EXPECT_TRUE(std::filesystem::exists(images / "shared.png")) << "the pinned titled row still names it";
    EXPECT_FALSE(std::filesystem::exists(images / "alone.png"));
}

TEST(CaptureSizes, BothSizesSurviveThePacking)
{
    struct Case {
        std::uint64_t captured;
        std::uint64_t stored;
        std::int64_t packed;
    };
    const std::vector<Case> cases = {
        {0, 0, 0},
        {25'000'000, 1'000'000, (std::int64_t{25'000'000} << 32) | 1'000'000},
        {std::uint64_t{1} << 40, std::uint64_t{1} << 40, (std::int64_t{0x7FFFFFFF} << 32) | 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pack_capture_sizes(c.captured, c.stored), c.packed);
        EXPECT_GE(pack_capture_sizes(c.captured, c.stored), 0);
    }
}

} // namespace
} // namespace velqa::clipboard_store
