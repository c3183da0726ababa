// A copy of several megabytes taken in by the listener through the real store: the text the
// receiver is handed apart from the item's JSON, the row and the text a paste writes back are the
// text copied, byte for byte; and the call that reads a handed text refuses what is not one.
#include "copied_text.h"
#include "store_test_support.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>

namespace velqa::clipboard_store::testing {
namespace {

// What the receiver was handed, copied out during its call.
struct Handed {
    std::mutex lock;
    std::condition_variable arrived;
    std::string json;
    std::string text;
    int32_t status = -1;
    bool done = false;
};

void append_utf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// About 6 MB of text without NUL: lines ended by CR LF and by LF alone, ASCII, accented and CJK
// letters, astral characters (emoji, CJK extension B) and random code points of every plane but
// the surrogates.
std::string large_text()
{
    std::mt19937 random(11);
    std::string text;
    const char32_t picks[] = {U'a', U'Z', U'\t', U'é', U'ß', U'中', U'文', U'😀', U'𠀀', U'🏳', U'\uFEFF'};
    while (text.size() < 6 * 1024 * 1024) {
        const unsigned roll = random() % 100;
        if (roll < 3) {
            text += "\r\n";
        } else if (roll < 5) {
            text += '\n';
        } else if (roll < 70) {
            append_utf8(text, picks[random() % std::size(picks)]);
        } else {
            char32_t cp = 1 + random() % 0x10FFFF;
            if (cp >= 0xD800 && cp <= 0xDFFF) {
                cp -= 0x800;
            }
            append_utf8(text, cp);
        }
    }
    return text + "\r\n";
}

std::int64_t id_of(const std::string& json)
{
    const std::vector<int64_t> ids = ids_of("[" + json + "]");
    return ids.empty() ? 0 : ids.front();
}

class LargeCopy : public ::testing::Test {
  protected:
    void SetUp() override
    {
        functions = clipboard.functions();
        pyclipboard_set_system_clipboard(&functions);
    }
    void TearDown() override
    {
        pyclipboard_stop_listener(store.get());
        pyclipboard_set_system_clipboard(nullptr);
    }

    ScratchFolder scratch;
    OpenStore store{scratch.file("clipboard.db")};
    RawDatabase raw{scratch.file("clipboard.db")};
    CopiedText clipboard;
    VqSystemClipboard functions{};
};

TEST_F(LargeCopy, IsHandedApartStoredAndPastedBackWhole)
{
    static Handed handed;
    const auto receive = [](const char* json, const VqClipboardItemText* text, void*) {
        const char* data = nullptr;
        uint64_t size = 0;
        std::lock_guard guard(handed.lock);
        handed.json = json;
        handed.status = pyclipboard_item_text_bytes(text, &data, &size, nullptr, 0);
        handed.text.assign(data ? data : "", size);
        handed.done = true;
        handed.arrived.notify_all();
    };
    char err[1024] = {};
    ASSERT_EQ(pyclipboard_start_listener_with_text(store.get(), receive, nullptr, err, sizeof err), VQ_CLIPBOARD_OK)
        << err;
    const std::string text = large_text();
    clipboard.copy(text);
    {
        std::unique_lock guard(handed.lock);
        ASSERT_TRUE(handed.arrived.wait_for(guard, std::chrono::seconds(60), [] { return handed.done; }));
    }
    ASSERT_EQ(handed.status, VQ_CLIPBOARD_OK);
    EXPECT_TRUE(handed.text == text) << "handed " << handed.text.size() << " bytes of " << text.size();
    EXPECT_NE(handed.json.find("\"content\":\"\""), std::string::npos) << handed.json.substr(0, 200);
    EXPECT_GE(clipboard.released(), 1) << "the clipboard's bytes were kept while the copy was stored";

    const std::int64_t id = id_of(handed.json);
    ASSERT_GT(id, 0) << handed.json.substr(0, 200);
    const std::string where = " WHERE id = " + std::to_string(id);
    EXPECT_TRUE(raw.query("SELECT content FROM clipboard" + where) == text);
    EXPECT_EQ(raw.query("SELECT length(content) = char_count FROM clipboard" + where), "1");
    EXPECT_EQ(
        raw.query("SELECT compressed FROM clipboard_formats WHERE format_id = 13 AND event_id = " + std::to_string(id)),
        "1");

    bool pasted = false;
    ASSERT_EQ(pyclipboard_paste_item(store.get(), id, false, false, &pasted, err, sizeof err), VQ_CLIPBOARD_OK) << err;
    EXPECT_TRUE(pasted);
    const std::string offered = clipboard.offered_text();
    EXPECT_TRUE(offered == text) << "pasted " << offered.size() << " bytes of " << text.size();

    // NULs at the end are the text format's terminator, as a CF_UNICODETEXT block is read: the
    // item and the paste are the text before them, and the stored block still holds them all.
    std::size_t cut = 1 << 20;
    while ((static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut; // on a character's first byte
    }
    const std::string before_nuls = "ended by NULs " + text.substr(0, cut);
    {
        std::lock_guard guard(handed.lock);
        handed.done = false;
    }
    clipboard.copy(before_nuls + std::string(3, '\0'));
    {
        std::unique_lock guard(handed.lock);
        ASSERT_TRUE(handed.arrived.wait_for(guard, std::chrono::seconds(60), [] { return handed.done; }));
    }
    EXPECT_TRUE(handed.text == before_nuls) << "handed " << handed.text.size() << " bytes";
    const std::int64_t ended = id_of(handed.json);
    const std::string formats = " FROM clipboard_formats WHERE format_id = 13 AND event_id = " + std::to_string(ended);
    EXPECT_EQ(raw.query("SELECT compressed" + formats), "1");
    ASSERT_EQ(pyclipboard_paste_item(store.get(), ended, false, false, &pasted, err, sizeof err), VQ_CLIPBOARD_OK)
        << err;
    EXPECT_TRUE(clipboard.offered_text() == before_nuls);
}

// Only a text the listener is handing over is read; anything else gives the interface's status
// and message and leaves the out-parameters alone.
TEST(ItemText, NullOrForeignHandleIsAnInvalidArgument)
{
    const std::uint64_t foreign[4] = {};
    const VqClipboardItemText* cases[] = {nullptr, reinterpret_cast<const VqClipboardItemText*>(foreign)};
    for (const VqClipboardItemText* text : cases) {
        SCOPED_TRACE(text ? "a foreign pointer" : "null");
        char err[64] = {};
        const char* data = "untouched";
        uint64_t size = 7;
        EXPECT_EQ(pyclipboard_item_text_bytes(text, &data, &size, err, sizeof err), VQ_CLIPBOARD_INVALID_ARGUMENT);
        EXPECT_STREQ(err, "invalid argument");
        EXPECT_STREQ(data, "untouched");
        EXPECT_EQ(size, 7u);
    }
}

} // namespace
} // namespace velqa::clipboard_store::testing
