// The controller's pastes over a real store and the platform's clipboard double: what reaches
// the clipboard, when the after-paste function runs, where pasted rows move, the merged paste's
// order, worker and pixel limit.
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/system_clipboard_link.h"
#include "log_capture.h"
#include "platform/fake/fake_clipboard.h"
#include "tests/clipboard/manager_fixture.h"
#include "wait_until.h"

#include <QSignalSpy>

#include <mutex>
#include <vector>

namespace {

using velqa::clipboard::ClipboardController;
using velqa::clipboard::ClipboardItem;
using velqa::clipboard::LoadedRows;
using velqa::platform::ClipboardTarget;
using velqa::platform::FakeClipboard;
using velqa::test::LogCapture;
using velqa::test::wait_until;

// Pastes stored items through the controller and reads back what the fake clipboard then holds.
// The controller is given only the manager; its writes reach the clipboard through a
// SystemClipboardLink, so a link has to be alive during a paste. Tests about row moves or merges
// reload the pages first, since those work on loaded rows. After-paste functions are counted or
// flagged to show whether and when they ran, and refusals are told apart by the captured log.
class ControllerPaste : public velqa::test::ManagerTest {
  protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        world().settings->set_value(QStringLiteral("clipboard_move_to_top_on_paste"), true);
        world().settings->set_value(QStringLiteral("clipboard_multi_paste_order"), QStringLiteral("oldest_first"));
        // HTML is allowed from the start, so a paste without it shows the effect of the plain-text
        // choice and not of this switch.
        controller.paste().set_paste_with_html(true);
    }

    // The text the clipboard holds now, as this process offered it.
    std::optional<std::string> clipboard_target(const std::string& name) const
    {
        for (const ClipboardTarget& target : clipboard->content()) {
            if (target.name == name)
                return std::string(target.bytes.begin(), target.bytes.end());
        }
        // No value means the target was not offered at all, which differs from one offered with
        // empty bytes.
        return std::nullopt;
    }
    std::optional<std::string> clipboard_text() const { return clipboard_target("UTF8_STRING"); }

    // The link is initialised from this member, so it must be declared first. Destruction runs the
    // other way: controller, link, then clipboard.
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    velqa::clipboard::SystemClipboardLink link{clipboard};
    ClipboardController controller{&manager()};
};

TEST_F(ControllerPaste, AnItemGoesBackAndMovesBelowThePinnedRows)
{
    const qint64 pinned = add("pinned");
    ASSERT_TRUE(manager().toggle_pin(pinned));
    const qint64 old = add("older");
    // These rows keep the old item away from the place just below the pinned one, so the paste has
    // a real move to make.
    for (int k = 0; k < 4; ++k)
        add(QStringLiteral("newer %1").arg(k));
    controller.pages().reload();
    ASSERT_EQ(controller.rows().items()[0].id, pinned);
    QSignalSpy moved(&controller.rows(), &LoadedRows::item_moved_to_top);
    int done = 0;
    ASSERT_TRUE(controller.paste().paste_item(old, [&] { ++done; }));
    // Checked without waiting: the function has run by the time paste_item returns.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(clipboard_text(), "older");
    ASSERT_EQ(moved.size(), 1);
    // The signal's second argument is the row the item lands on. One pinned row holds row 0, so
    // the top for others is row 1.
    EXPECT_EQ(moved[0][1].toInt(), 1);
    EXPECT_EQ(controller.rows().items()[1].id, old);

    moved.clear();
    ASSERT_TRUE(controller.paste().paste_item(pinned));
    EXPECT_TRUE(moved.isEmpty()) << "pinned rows never move";
    EXPECT_FALSE(controller.paste().paste_item(old + 1000, [&] { ++done; }));
    EXPECT_EQ(done, 1) << "a failed paste runs nothing after it";
}

TEST_F(ControllerPaste, PlainTextOfAnHtmlCopyCarriesNoHtml)
{
    // Guards captured, which the monitoring callback writes and the wait below reads, possibly on
    // different threads.
    std::mutex lock;
    std::optional<qint64> captured;
    manager().start_monitoring([&](const ClipboardItem& item) {
        std::lock_guard guard(lock);
        captured = item.id;
    });
    const std::string html = "<p>para <b>bold</b></p>";
    // Only HTML is offered, with no plain text beside it, so "para bold" further down has to be
    // derived from the markup.
    clipboard->copy({{"text/html", {html.begin(), html.end()}}});
    ASSERT_TRUE(wait_until([&] {
        std::lock_guard guard(lock);
        return captured.has_value();
    }));
    // The callback refers to locals of this test, so monitoring ends before they go, and the
    // pastes below are not reported to it.
    manager().stop_monitoring();
    ASSERT_TRUE(controller.paste().special_paste_text(*captured, "special_paste_plain_text"));
    EXPECT_EQ(clipboard_text(), "para bold");
    EXPECT_FALSE(clipboard_target("text/html"));
    ASSERT_TRUE(controller.paste().special_paste_text(*captured, "special_paste_in_order"));
    EXPECT_EQ(clipboard_target("text/html"), html) << "as copied, with its formatting";

    // Capturing starts here, so the log holds what the two refused pastes say and nothing of the
    // earlier ones.
    const LogCapture log;
    EXPECT_FALSE(controller.paste().special_paste_text(*captured, "no_such_transform"));
    const qint64 file = add(R"({"files": ["/tmp/a.txt"]})", "file");
    EXPECT_FALSE(controller.paste().special_paste_text(file, "special_paste_plain_text"));
    EXPECT_TRUE(log.text().contains("Unknown transform key: no_such_transform")) << log.text().toStdString();
    EXPECT_TRUE(log.text().contains("is not text, cannot paste plain text")) << log.text().toStdString();
}

TEST_F(ControllerPaste, FileItemsPasteTheirNamesOrCleanedPaths)
{
    // The first path has a doubled slash and a "." step, the second is empty and is skipped, the
    // third ends in a slash. The names are q1.txt and b; the cleaned paths are
    // /data/reports/q1.txt and /data/b.
    const qint64 file = add(R"({"files": ["/data//reports/./q1.txt", "", "/data/b/"]})", "file");
    // A list whose single path is empty leaves nothing to paste, so it is refused rather than
    // pasted as empty text.
    const qint64 empty = add(R"({"files": [""]})", "file");
    const qint64 text = add("not a file");
    struct Case {
        qint64 id;
        const char* key;
        // No value marks a paste that must be refused.
        std::optional<std::string> pasted;
    };
    const std::vector<Case> cases = {
        {file, "file_paste_names", "q1.txt\nb"},  {file, "file_paste_links", "/data/reports/q1.txt\n/data/b"},
        {file, "file_paste_other", std::nullopt}, {empty, "file_paste_names", std::nullopt},
        {text, "file_paste_names", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Puts a known text on the clipboard before each case, so a refused paste can be seen to
        // have left it alone.
        ASSERT_TRUE(controller.paste().paste_text_unrecorded("before"));
        EXPECT_EQ(controller.paste().special_paste_file(c.id, c.key), c.pasted.has_value());
        EXPECT_EQ(clipboard_text(), c.pasted.value_or("before"));
    }
}

TEST_F(ControllerPaste, ColourItemsOfferEachRenderingOnce)
{
    const qint64 red = add("#ff0000");
    const auto item = manager().item(red);
    ASSERT_TRUE(item && item->color);
    const QStringList renderings = controller.paste().color_formats_for_item(item);
    // Compared without regard to case, because "#ff0000" and "#FF0000" would paste as the same
    // colour code.
    EXPECT_FALSE(renderings.contains("#FF0000", Qt::CaseInsensitive)) << "the item already reads like it";
    ASSERT_FALSE(renderings.isEmpty());
    ASSERT_TRUE(controller.paste().paste_color_format(red, 0));
    EXPECT_EQ(clipboard_text(), renderings[0].toStdString());
    const LogCapture log;
    // The size is the first index past the end: with three renderings, 0 to 2 are valid and 3 is
    // refused.
    EXPECT_FALSE(controller.paste().paste_color_format(red, int(renderings.size())));
    EXPECT_FALSE(log.text().contains("[Clipboard]")) << "an index past the list logs nothing";
    EXPECT_TRUE(controller.paste().color_formats_for_item(manager().item(add("plain"))).isEmpty());
}

TEST_F(ControllerPaste, MergedTextFollowsTheChosenOrder)
{
    const qint64 a = add("alpha");
    const qint64 b = add("beta");
    controller.pages().reload();
    struct Case {
        const char* order;
        std::string merged;
    };
    // The double's line end is the Linux one.
    for (const Case& c : {Case{"oldest_first", "alpha\nbeta"}, Case{"newest_first", "beta\nalpha"}}) {
        SCOPED_TRACE(c.order);
        world().settings->set_value(QStringLiteral("clipboard_multi_paste_order"), QString(c.order));
        int done = 0;
        // The ids go in as a, b both times, so only the setting can turn the result around.
        ASSERT_TRUE(controller.paste().paste_items(
            {a, b}, [&] { ++done; }, false, true));
        EXPECT_EQ(done, 1);
        EXPECT_EQ(clipboard_text(), c.merged);
    }
    EXPECT_FALSE(controller.paste().paste_items({}, {}, false, false)) << "an empty list writes nothing, at once";
}

// The platform decides how the merged lines end: a Windows clipboard keeps CR LF.
TEST_F(ControllerPaste, MergedLinesEndAsThePlatformSays)
{
    const qint64 a = add("alpha");
    const qint64 b = add("beta");
    controller.pages().reload();
    for (const char* line_end : {"\n", "\r\n"}) {
        SCOPED_TRACE(std::string(line_end) == "\n" ? "LF" : "CR LF");
        auto system = std::make_shared<FakeClipboard>();
        // Set before the link is made and before the paste, which joins the lines with it.
        system->line_end = line_end;
        // While this link lives, pastes land in its clipboard and not in the fixture's. It is
        // declared after system, so it goes first at the end of each round.
        const velqa::clipboard::SystemClipboardLink system_link{system};
        ASSERT_TRUE(controller.paste().paste_items({a, b}, {}, false, true));
        std::string text;
        for (const ClipboardTarget& target : system->content()) {
            if (target.name == "UTF8_STRING")
                text.assign(target.bytes.begin(), target.bytes.end());
        }
        EXPECT_EQ(text, "alpha" + std::string(line_end) + "beta");
    }
}

TEST_F(ControllerPaste, ImageMergesRunOnTheWorkerAfterTheWindowMayClose)
{
    // Image items without their pictures: the merge on the worker writes nothing.
    const qint64 a = add("[10x10]", "image");
    const qint64 b = add("[10x20]", "image");
    controller.pages().reload();
    // Starts before the paste, because the message waited for comes from the worker and could
    // otherwise be missed.
    const LogCapture log;
    bool done = false;
    // True only says the merge was taken on. Here it succeeds although nothing is written in the
    // end.
    ASSERT_TRUE(controller.paste().paste_items({a, b}, [&] { done = true; }));
    EXPECT_TRUE(done) << "before the merge ends";
    // Waiting also keeps the fixture and the captured log alive until the worker has reported.
    ASSERT_TRUE(wait_until([&] { return log.text().contains("The merged paste wrote nothing"); }))
        << log.text().toStdString();
}

TEST_F(ControllerPaste, StitchedImagesStayWithinThePixelLimit)
{
    // Stacking adds the heights and keeps the larger width; side by side adds the widths. Two of
    // these make 64 million pixels either way and are refused, while two of 7000x4000 make 56
    // million and pass, so the limit lies between.
    const qint64 large = add("[8000x4000]", "image");
    const qint64 large2 = add("[8000x4000]", "image");
    const qint64 fits = add("[7000x4000]", "image");
    const qint64 fits2 = add("[7000x4000]", "image");
    const qint64 odd = add("[7000 x 4000]", "image");
    controller.pages().reload();
    struct Case {
        QList<qint64> ids;
        const char* direction;
        bool within;
    };
    const std::vector<Case> cases = {
        {{large, large2}, "vertical", false},   // 8000 x 8000
        {{large, large2}, "horizontal", false}, // 16000 x 4000
        {{fits, fits2}, "vertical", true},      // 7000 x 8000
        {{fits, odd}, "vertical", true},        // a size it cannot read: nothing to check
        {{fits, 999999}, "vertical", true},     // not loaded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        EXPECT_EQ(controller.paste().merged_image_within_limit(c.ids, c.direction), c.within);
    }
}

TEST_F(ControllerPaste, PastedRowsGoToTheTopInTheirOldOrder)
{
    std::vector<qint64> ids;
    for (int k = 0; k < 9; ++k)
        ids.push_back(add(QStringLiteral("row %1").arg(k)));
    ASSERT_TRUE(manager().toggle_pin(ids.front()));
    controller.pages().reload();
    // Reads the rows as they are at the call, so the ids below must be taken before the move;
    // afterwards the same row numbers name other items.
    const auto at = [&](int row) { return controller.rows().items()[row].id; };
    const qint64 r3 = at(3), r5 = at(5), r7 = at(7);
    QSignalSpy moved(&controller.rows(), &LoadedRows::item_moved_to_top);
    // Passed out of order on purpose. Rows 3, 5 and 7 must land on 1, 2 and 3 by their old places,
    // below the pinned row 0.
    controller.paste().move_pasted_items_to_top({r7, r3, r5});
    EXPECT_EQ(moved.size(), 3);
    EXPECT_EQ(at(1), r3);
    EXPECT_EQ(at(2), r5);
    EXPECT_EQ(at(3), r7);
}

} // namespace
