// The store engine on the platform's clipboard through the double: what another program copies
// becomes an item, what the engine writes arrives as targets, and without a clipboard to reach
// the writes fail instead of reporting success.
#include "clipboard/system_clipboard_link.h"
#include "clipboard_store.h"
#include "listener_fixture.h"
#include "platform/fake/fake_clipboard.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using velqa::clipboard::SystemClipboardLink;
using velqa::platform::ClipboardTarget;
using velqa::platform::FakeClipboard;

// Copies the text's bytes without a terminator, so "first" gives five bytes and the ü in a UTF-8
// literal gives two.
ClipboardTarget target(const std::string& name, const std::string& text)
{
    return {name, std::vector<std::uint8_t>(text.begin(), text.end())};
}

// Takes the first target of that name. A missing target gives nullopt, which equals no string, so
// it can't pass for an empty text in the comparison.
std::optional<std::string> offered(const FakeClipboard::Offer& offer, const std::string& name)
{
    for (const ClipboardTarget& t : offer.targets) {
        if (t.name == name)
            return std::string(t.bytes.begin(), t.bytes.end());
    }
    return std::nullopt;
}

using ClipboardThroughTheLink = ListenerFixture;

TEST_F(ClipboardThroughTheLink, CopiesOfAnotherProgramBecomeItems)
{
    // The link is made before the listener starts: started with no clipboard to watch, the
    // listener ends by itself, as WithoutAClipboardWritesFailAndTheListenerEnds shows.
    const auto clipboard = std::make_shared<FakeClipboard>();
    const SystemClipboardLink link(clipboard);
    start();
    // The needles are pieces of the item's JSON, key order and nulls included. The first one both
    // finds the item and labels the trace, so it has to be unique among the cases.
    struct Case {
        std::vector<ClipboardTarget> targets;
        std::optional<std::string> source_app;
        std::vector<std::string> needles;
    };
    const std::vector<Case> cases = {
        {{target("UTF8_STRING", "copied text ü")},
         "writer",
         {"\"content\":\"copied text ü\",\"html_content\":null,\"content_type\":\"text\"",
          "\"source_app\":\"writer\""}},
        {{target("text/html", "<p>para <b>bold</b></p>")},
         std::nullopt,
         {"\"content\":\"para bold\",\"html_content\":\"<p>para <b>bold</b></p>\"", "\"source_app\":null"}},
        {{target("UTF8_STRING", "https://example.com/x")}, std::nullopt, {"\"sub_kind\":\"url\""}},
    };
    // The HTML case offers no plain text at all: its content "para bold" comes from the markup
    // with the tags dropped, while html_content keeps the markup itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needles.front());
        clipboard->copy(c.targets, c.source_app);
        const std::string item = item_with(c.needles.front());
        ASSERT_FALSE(item.empty());
        for (const std::string& needle : c.needles)
            EXPECT_NE(item.find(needle), std::string::npos) << item;
    }
}

TEST_F(ClipboardThroughTheLink, OwnWritesStayOutOfTheHistoryAndRecordedOnesComeBack)
{
    const auto clipboard = std::make_shared<FakeClipboard>();
    const SystemClipboardLink link(clipboard);
    start();
    clipboard->copy({target("UTF8_STRING", "first")});
    const std::string first = item_with("\"content\":\"first\"");
    ASSERT_FALSE(first.empty());
    // Counted only once "first" is known to be recorded; taken earlier, the difference at the end
    // could include it.
    const std::size_t before = count();

    char err[1024] = {};
    bool pasted = false;
    // Pasting puts the stored item on the clipboard, which makes it the first of the three offers
    // checked below.
    ASSERT_EQ(pyclipboard_paste_item(store, id_of(first), false, false, &pasted, err, sizeof err), VQ_CLIPBOARD_OK)
        << err;
    EXPECT_TRUE(pasted);
    EXPECT_TRUE(pyclipboard_owns_clipboard());
    ASSERT_EQ(pyclipboard_set_clipboard_text_unrecorded("unrecorded", err, sizeof err), VQ_CLIPBOARD_OK) << err;
    ASSERT_EQ(pyclipboard_set_clipboard_text("recorded", err, sizeof err), VQ_CLIPBOARD_OK) << err;

    // Only the engine's writes are listed here, in the order they were made; what the double's
    // copy() brought in is not among them.
    const std::vector<FakeClipboard::Offer> offers = clipboard->offers();
    ASSERT_EQ(offers.size(), 3u);
    struct Expected {
        std::string text;
        bool own_write;
    };
    // The mark on the offer tells the listener what to leave out: the paste and the unrecorded
    // text carry it, the recorded text does not and so comes back as an item.
    const Expected expected[] = {{"first", true}, {"unrecorded", true}, {"recorded", false}};
    for (std::size_t k = 0; k < offers.size(); ++k) {
        SCOPED_TRACE(expected[k].text);
        EXPECT_EQ(offered(offers[k], "UTF8_STRING"), expected[k].text);
        EXPECT_EQ(offers[k].own_write, expected[k].own_write);
    }

    ASSERT_FALSE(item_with("\"content\":\"recorded\"").empty());
    // A copy after them all arrives last: by then every earlier write was seen or left out.
    clipboard->copy({target("UTF8_STRING", "last")});
    ASSERT_FALSE(item_with("\"content\":\"last\"").empty());
    // The two are "recorded" and "last". Had the unrecorded text been taken in as well, the
    // difference would be 3.
    EXPECT_EQ(count(), before + 2);
}

TEST_F(ClipboardThroughTheLink, WithoutAClipboardWritesFailAndTheListenerEnds)
{
    char err[1024] = {};
    std::int64_t id = 0;
    // Added straight to the store, so there is an id to paste although no clipboard can be
    // reached.
    ASSERT_EQ(pyclipboard_add_item(store, "kept", nullptr, nullptr, &id, err, sizeof err), VQ_CLIPBOARD_OK) << err;
    struct Case {
        const char* name;
        bool linked;
    };
    for (const Case c : {Case{"no clipboard given", false}, Case{"clipboard out of reach", true}}) {
        SCOPED_TRACE(c.name);
        const auto clipboard = std::make_shared<FakeClipboard>();
        clipboard->refuse_offers(true);
        clipboard->set_watchable(false);
        // Stays empty in the first case, where the engine has no clipboard at all; in the second
        // it hands over one that refuses offers and can't be watched. Both must end in the same
        // message.
        std::optional<SystemClipboardLink> link;
        if (c.linked)
            link.emplace(clipboard);

        // Cleared so that the message of the round before can't satisfy the comparison below.
        err[0] = '\0';
        EXPECT_EQ(pyclipboard_set_clipboard_text("text", err, sizeof err), VQ_CLIPBOARD_FAILED);
        EXPECT_STREQ(err, "设置剪贴板失败: 剪贴板被占用或写入被拒绝");
        // Starts as true, so the false expected below must have been written by the call.
        bool pasted = true;
        // Unlike the text write above, a paste that can't reach the clipboard still returns OK;
        // only the flag tells that nothing was pasted.
        EXPECT_EQ(pyclipboard_paste_item(store, id, false, false, &pasted, err, sizeof err), VQ_CLIPBOARD_OK) << err;
        EXPECT_FALSE(pasted);
        EXPECT_FALSE(pyclipboard_owns_clipboard());

        start();
        EXPECT_TRUE(velqa::test::wait_until([&] { return !pyclipboard_is_listening(store); }));
        pyclipboard_stop_listener(store);
    }
}

TEST_F(ClipboardThroughTheLink, ListenerOnAnotherClipboardTakesItsFirstChanges)
{
    // The second clipboard counts its changes from the start again.
    for (const std::string text : {"on the first", "on the second"}) {
        SCOPED_TRACE(text);
        // Each round has its own double and link over the same store. A change count kept from the
        // first clipboard would make the first change of the second look already seen.
        const auto clipboard = std::make_shared<FakeClipboard>();
        const SystemClipboardLink link(clipboard);
        start();
        clipboard->copy({target("UTF8_STRING", text)});
        EXPECT_FALSE(item_with("\"content\":\"" + text + "\"").empty());
        pyclipboard_stop_listener(store);
    }
}

} // namespace
