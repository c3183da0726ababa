// The item preview: when it opens (delay and requested image), what it shows for text, colour,
// image and file items, its size limits and placement, and, with VELQA_PICTURE_DIR set, pictures.
#include "clipboard/history/preview_popup.h"

#include "clipboard/history/preview_image_source.h"
#include "core/global_constants.h"
#include "tests/clipboard/history/coloured_pixels.h"
#include "tests/support/gallery_page.h"
#include "tests/support/sign_pixels.h"
#include "tests/support/wait_until.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>

using namespace velqa::clipboard;
using velqa::test::wait_until;

namespace preview_popup_test {

// Stands in for image loading. It records what the popup asks for and answers only when a test
// calls deliver, so a test decides whether an image comes late, stale or as a failure.
class FakeImageSource : public PreviewImageSource {
  public:
    quint64 request(const PreviewImageRequest& r) override
    {
        requests << r;
        // Ids count up from 1 and last_id holds the newest one, so deliver(last_id, ...) answers
        // the latest request and a larger id matches none.
        return ++last_id;
    }
    void cancel() override { ++cancels; }
    void clear_cache() override { ++cache_clears; }
    void deliver(quint64 id, const QImage& image) { emit loaded(id, image); }

    QList<PreviewImageRequest> requests;
    quint64 last_id = 0;
    int cancels = 0;
    int cache_clears = 0;
};

// Leaves created_at unset, so the title of such an item carries no time unless the test adds one.
ClipboardItem make_item(qint64 id, const char* type, const QString& content)
{
    ClipboardItem item;
    item.id = id;
    set_stored_content_type(item, QLatin1String(type));
    item.content = content;
    return item;
}

class PreviewTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The popup is one shared instance that outlives the test, so whatever SetUp changes on it
        // TearDown has to undo.
        popup = PreviewPopup::instance();
        // The popup receives the address of a fixture member. TearDown passes nullptr before that
        // member is destroyed.
        popup->set_image_source(&source);
        popup->set_enabled(true);
        // The titles and notes below are the Chinese interface's; a test before may have
        // switched the process-wide language.
        language = velqa::current_language_code();
        // A fatal failure here skips the test body but not TearDown, which is why the old language
        // is saved first.
        ASSERT_TRUE(velqa::set_language(QStringLiteral("zh")));
    }
    void TearDown() override
    {
        // Disabling comes before the source is detached: it hides the popup and has the source
        // clear its cache, so the source must still be attached.
        popup->set_enabled(false);
        popup->set_image_source(nullptr);
        if (velqa::supported_languages().contains(language))
            velqa::set_language(language);
    }
    // The short default delay suits tests that wait with opens(). Tests that pass 0 mostly check
    // the popup straight after the call. An item that is already shown is not opened afresh, so a
    // test that reuses an id calls hide_preview first.
    void ask(const ClipboardItem& item, int delay = 5, QPoint anchor = {300, 300})
    {
        popup->show_preview(std::optional(item), anchor, delay, QStringLiteral("auto"), std::nullopt);
    }
    bool opens()
    {
        return wait_until([&] { return popup->isVisible(); });
    }
    // The three labels are told apart only by their place in findChildren: title, swatch, image. A
    // label added ahead of one of them in the popup shifts these indexes; value() gives a null
    // pointer when the index is out of range.
    QLabel* title() const { return popup->findChildren<QLabel*>().value(0); }
    QLabel* swatch() const { return popup->findChildren<QLabel*>().value(1); }
    QLabel* image_label() const { return popup->findChildren<QLabel*>().value(2); }
    QTextEdit* text_view() const { return popup->findChild<QTextEdit*>(); }

    PreviewPopup* popup = nullptr;
    FakeImageSource source;
    QString language;
};

QImage preview_popup_filled(QSize size, QColor color)
{
    // A new QImage has undefined pixels until it is filled.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

TEST_F(PreviewTest, TextOpensAfterTheDelayWithItsTitleAndCut)
{
    QString long_text;
    for (int i = 0; i < 1200; ++i)
        long_text += QStringLiteral("😀a"); // 2400 code points, 3600 units
    ClipboardItem item = make_item(1, "text", long_text);
    item.created_at = QDateTime(QDate(2025, 5, 2), QTime(9, 30, 5));
    ask(item);
    // No event loop has run since ask, so the delay's timer cannot have fired yet.
    EXPECT_FALSE(popup->isVisible()) << "not before the delay";
    ASSERT_TRUE(opens());
    EXPECT_TRUE(title()->text().startsWith("2025-05-02 09:30:05"));
    // size() counts UTF-16 units. Each round of the loop adds 2 code points in 3 units, so 2000
    // code points are 1000 rounds, or 3000 units. A cut counted in units would leave 2000 here,
    // and could split a pair.
    EXPECT_EQ(text_view()->toPlainText().size(), 3000) << "2000 code points, a pair counting once";
    EXPECT_LE(text_view()->width(), 500);
    EXPECT_EQ(text_view()->width(), 500) << "a line wider than the limit wraps at it";
    EXPECT_LE(text_view()->height(), 550);
    EXPECT_TRUE(source.requests.isEmpty());

    const int requests = source.requests.size();
    const QPoint at = popup->pos();
    // Same item with another anchor: a popup that reopened would move towards (400, 400).
    ask(item, 5, {400, 400});
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->pos(), at) << "hovering the shown item again changes nothing";
    EXPECT_EQ(source.requests.size(), requests);

    ClipboardItem untimed = make_item(2, "text", QStringLiteral("short"));
    // Another item replaces the shown one without a wait. It has no created_at, so the title falls
    // back to the kind of item alone.
    ask(untimed, 0);
    EXPECT_EQ(title()->text(), QStringLiteral("📝 文本"));
    // The width follows the text: a short line gets a narrow card instead of the 500 limit.
    EXPECT_LT(text_view()->width(), 200);
    popup->hide_preview();
    EXPECT_FALSE(popup->isVisible());
}

// The card shows a text's control characters by the signs its row shows them with: a picture for
// C0 and DEL, the code for a C1 control, which a font draws as a box or as nothing.
TEST_F(PreviewTest, ControlCharactersShowByTheRowsSigns)
{
    ask(make_item(1, "text", QStringLiteral("a\u0003b\u009Bc\u007F\nd")));
    ASSERT_TRUE(opens());
    EXPECT_EQ(text_view()->toPlainText(), QStringLiteral("a\u2403b<U+009B>c\u2421\nd"));
}

// The card draws each control character as a sign one can see: not blank, not the missing glyph's
// box.
TEST_F(PreviewTest, EachControlCharacterIsDrawnVisibly)
{
    // Raised before each use, so each text comes as a new item and is not taken for the one
    // already shown.
    qint64 id = 100;
    velqa::test::expect_drawn_visibly([&](const QString& text) {
        popup->hide_preview();
        ask(make_item(++id, "text", text), 0);
        // An EXPECT, because an ASSERT returns without a value and does not compile in a lambda
        // that returns an image.
        EXPECT_TRUE(opens());
        // Only the viewport is grabbed, which keeps the editor's frame out of the picture that is
        // judged.
        return text_view()->viewport()->grab().toImage();
    });
    popup->hide_preview();
}

// Keycaps and emoji in the preview are the emoji font's coloured pictures; a keycap came out as
// its digit beside a box, drawn over the next letter.
TEST_F(PreviewTest, KeycapsAndEmojiShowInColour)
{
    const auto coloured_pixels = [&](const QString& text) {
        ask(make_item(3, "text", text), 0);
        EXPECT_TRUE(opens());
        const QImage image = text_view()->grab().toImage();
        // The id is 3 for each text, so the popup must be hidden here or the next ask would be
        // taken as the same item and change nothing.
        popup->hide_preview();
        return velqa::test::coloured_pixels(image);
    };
    // A keycap is a base character, the emoji selector U+FE0F and the enclosing U+20E3. The last
    // case leaves the selector out and must still come out coloured.
    for (const QString& keycap : {QStringLiteral("1\uFE0F\u20E3"), QStringLiteral("#\uFE0F\u20E3"),
                                  QStringLiteral("*\uFE0F\u20E3"), QStringLiteral("1\u20E3")}) {
        SCOPED_TRACE(keycap.toStdString());
        EXPECT_GT(coloured_pixels(QStringLiteral("key ") + keycap + QStringLiteral(" end\nline two")), 20);
    }
    // The control case: plain text gives no coloured pixel at all, so the counts above come from
    // the keycaps and not from text smoothing or the frame.
    EXPECT_EQ(coloured_pixels(QStringLiteral("key 1 end")), 0);

    // The view is as wide as the line it draws: the emoji's room is not taken from its end.
    ask(make_item(4, "text", QStringLiteral("1\uFE0F\u20E3").repeated(12) + QStringLiteral(" end")), 0);
    ASSERT_TRUE(opens());
    const QTextDocument* document = text_view()->document();
    // idealWidth is what the laid-out text needs. A narrower view would wrap the end of the line,
    // which the line count below would show as 2.
    EXPECT_GE(text_view()->contentsRect().width(), int(document->idealWidth()));
    EXPECT_EQ(document->lineCount(), 1);
    popup->hide_preview();
}

TEST_F(PreviewTest, ImageWaitsForItsRequestAndIgnoresStaleOnes)
{
    ClipboardItem image = make_item(3, "image", QStringLiteral("[Image 64x40]"));
    image.image_id = QStringLiteral("img3");
    ask(image, 0);
    // The request goes out with ask itself, before anything is visible, and carries the largest
    // size the card will show.
    ASSERT_EQ(source.requests.size(), 1);
    EXPECT_EQ(source.requests[0].image_id, "img3");
    EXPECT_EQ(source.requests[0].bounds, QSize(400, 300));
    EXPECT_FALSE(popup->isVisible()) << "the delay passed but the image has not come";
    // An id that request never returned, standing for the answer to some other request.
    source.deliver(source.last_id + 7, preview_popup_filled({10, 10}, Qt::red));
    EXPECT_FALSE(popup->isVisible()) << "a stale result is ignored";
    source.deliver(source.last_id, preview_popup_filled({64, 40}, Qt::blue));
    ASSERT_TRUE(popup->isVisible());
    EXPECT_TRUE(image_label()->isVisibleTo(popup));
    // 64x40 lies within the 400x300 bounds, so the picture keeps its own size.
    EXPECT_EQ(image_label()->size(), QSize(64, 40));
    EXPECT_FALSE(text_view()->isVisibleTo(popup));

    ClipboardItem failing = image;
    // The copy keeps image_id, so it is requested again; the new id makes it a different item from
    // the one on show.
    failing.id = 4;
    ask(failing, 0);
    // A null QImage is how the source reports that loading failed.
    source.deliver(source.last_id, QImage());
    ASSERT_TRUE(popup->isVisible());
    EXPECT_TRUE(text_view()->isVisibleTo(popup)) << "a failed image falls back to the text";
    EXPECT_EQ(text_view()->toPlainText(), "[Image 64x40]");

    // Without an image_id there is nothing to request, so the popup waits for the delay alone and
    // shows the item's text.
    ClipboardItem bare = make_item(5, "image", QStringLiteral("[Image]"));
    const int before = source.requests.size();
    ask(bare);
    ASSERT_TRUE(opens());
    EXPECT_EQ(source.requests.size(), before) << "nothing to load";
    EXPECT_TRUE(text_view()->isVisibleTo(popup));
}

TEST_F(PreviewTest, FileItemsShowTheirListAfterAFailedLoad)
{
    // The path of a file item is requested like an image whatever its extension; the list appears
    // once the source has answered with a failure.
    ask(make_item(6, "file", QStringLiteral(R"({"files":["/home/me/docs/report.txt"]})")), 0);
    ASSERT_EQ(source.requests.size(), 1);
    EXPECT_EQ(source.requests[0].file_path, "/home/me/docs/report.txt");
    source.deliver(source.last_id, QImage());
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(text_view()->toPlainText(), "report.txt\n\n/home/me/docs/report.txt");

    // A right-to-left override would show the rest of the name reversed: it shows by its code.
    ask(make_item(9, "file", QStringLiteral(R"({"files":["/home/me/invoice\u202Efdp.exe"]})")), 0);
    source.deliver(source.last_id, QImage());
    EXPECT_EQ(text_view()->toPlainText(), "invoice<U+202E>fdp.exe\n\n/home/me/invoice<U+202E>fdp.exe");

    // With no path to request, the popup opens without an answer from the source.
    ask(make_item(7, "file", QStringLiteral("not json")), 0);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(text_view()->toPlainText(), "not json") << "malformed content is shown as it is";
    ask(make_item(8, "file", QStringLiteral(R"({"files":[]})")), 0);
    // Valid JSON with an empty list gives a note instead of an empty card.
    EXPECT_EQ(text_view()->toPlainText(), QStringLiteral("无文件信息"));
}

TEST(PreviewFileList, OneFileOneFolderOrNumberedFolders)
{
    // A lone file is followed by its full path, while files that share one folder are followed by
    // that folder once.
    EXPECT_EQ(PreviewPopup::file_list_lines({"/a/x.txt"}), (QStringList{"x.txt", "", "/a/x.txt"}));
    EXPECT_EQ(PreviewPopup::file_list_lines({"/a/x.txt", "/a/y.png"}), (QStringList{"x.txt", "y.png", "", "/a"}));
    // Folders are numbered in the order they first appear, and a later file joins its folder's
    // group: /a/y.png comes third but stands under [1]. A group of several files has the number on
    // its own line, indented names and the folder; a group of one has the name beside the number
    // and the full path.
    EXPECT_EQ(PreviewPopup::file_list_lines({"/a/x.txt", "/b/p.pdf", "/a/y.png"}),
              (QStringList{"[1]", "  x.txt", "  y.png", "/a", "", "[2] p.pdf", "/b/p.pdf"}));
}

TEST_F(PreviewTest, ColourSwatchShowsTheCheckerboardThroughATranslucentColour)
{
    ClipboardItem colour = make_item(9, "text", QStringLiteral("rgba(255, 0, 0, 0.5)"));
    // The colour is set by hand, because the swatch is drawn from this field and make_item fills
    // only the text. Alpha 128 of 255 is about one half.
    colour.color = QColor(255, 0, 0, 128);
    ask(colour, 0);
    ASSERT_TRUE(popup->isVisible());
    ASSERT_TRUE(swatch()->isVisibleTo(popup));
    EXPECT_EQ(swatch()->size(), QSize(240, 128));
    EXPECT_EQ(text_view()->width(), 240);
    const QImage pixels = swatch()->pixmap().toImage();
    // The two samples lie in neighbouring cells of the top row. Half-transparent red over white
    // keeps red at 255 and leaves green near 127, hence the bound of 100; over the grey cell green
    // comes out lower.
    const QColor on_white = pixels.pixelColor(6, 6);
    const QColor on_grey = pixels.pixelColor(18, 6);
    EXPECT_EQ(on_white.red(), 255);
    EXPECT_GT(on_white.green(), 100) << "white shows through";
    EXPECT_LT(on_grey.green(), on_white.green()) << "the grey cell shows through darker";
    EXPECT_EQ(pixels.pixelColor(0, 0), QColor(0x99, 0x99, 0x99)) << "the frame";
}

TEST_F(PreviewTest, DisabledAskNothingAndNearTheRightEdgeOpensLeftOfThePointer)
{
    popup->set_enabled(false);
    // While the popup is disabled the ask is dropped, not kept for later: enabling it again below
    // shows nothing by itself.
    ask(make_item(10, "text", QStringLiteral("x")), 0);
    EXPECT_FALSE(popup->isVisible());
    popup->set_enabled(true);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Only 30 pixels remain to the right of the anchor, too few for the card, so it has to end
    // before the pointer's x.
    const QPoint anchor(area.right() - 30, area.top() + 100);
    ask(make_item(11, "text", QStringLiteral("near the edge")), 0, anchor);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_LT(popup->geometry().right(), anchor.x());
    popup->set_enabled(false);
    EXPECT_FALSE(popup->isVisible());
    // A lower bound, since the popup is disabled twice in this test.
    EXPECT_GE(source.cache_clears, 1);
}

// A program's name comes from outside: its direction controls show as they are spelled, so a
// right-to-left override cannot make "gnp.exe" read as another file's name in the title.
TEST_F(PreviewTest, TheTitleShowsTheDirectionControlsOfAProgramName)
{
    // The extension is dropped from the name and the controls are spelled out. In the second case
    // both happen: U+202E followed by gnp.exe shows as <U+202E>gnp.
    const struct {
        QString source;
        QString shown;
    } cases[] = {
        {QStringLiteral("notepad.exe"), QStringLiteral("notepad")},
        {QString(QChar(0x202E)) + QStringLiteral("gnp.exe"), QStringLiteral("<U+202E>gnp")},
        {QStringLiteral("a") + QChar(0x2067) + QStringLiteral("b") + QChar(0x2069) + QChar(0x200F),
         QStringLiteral("a<U+2067>b<U+2069><U+200F>")},
    };
    int id = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        ClipboardItem item = make_item(++id, "text", QStringLiteral("copied"));
        item.created_at = QDateTime(QDate(2025, 5, 2), QTime(9, 30, 5));
        item.source_app = c.source;
        popup->hide_preview();
        ask(item, 0);
        ASSERT_TRUE(opens());
        EXPECT_EQ(title()->text(), QStringLiteral("2025-05-02 09:30:05 · ") + c.shown);
    }
}

TEST_F(PreviewTest, Gallery)
{
    const QByteArray folder = qgetenv("VELQA_PICTURE_DIR");
    // An empty variable counts as unset. GTEST_SKIP returns from the test, so nothing is written
    // by default.
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELQA_PICTURE_DIR to write the picture";
    QDir().mkpath(QString::fromLocal8Bit(folder));
    ClipboardItem text = make_item(20, "text", QStringLiteral("Meeting at 10:30 in room 4\nBring the budget draft"));
    text.created_at = QDateTime(QDate(2025, 5, 2), QTime(9, 30, 5));
    text.source_app = QStringLiteral("notepad.exe");
    ClipboardItem colour = make_item(21, "text", QStringLiteral("rgba(58, 134, 255, 0.6)"));
    // 153 is 0.6 of 255, the alpha the text names.
    colour.color = QColor(58, 134, 255, 153);
    ClipboardItem files =
        make_item(22, "file", QStringLiteral(R"({"files":["/home/me/a.txt","/home/me/b.pdf","/srv/c.png"]})"));
    ClipboardItem image = make_item(23, "image", QStringLiteral("[Image]"));
    // The value does not matter, but it must not be empty: without an id the popup would ask for
    // no image and show the text.
    image.image_id = QStringLiteral("i");
    // A program named in markup: the title shows the name as it stands.
    ClipboardItem marked = make_item(24, "text", QStringLiteral("copied by a hostile program"));
    marked.created_at = text.created_at;
    marked.source_app = QStringLiteral("<h1 style=\"color:red\">INJECTED</h1>");
    for (int percent : {100, 150}) {
        velqa::UIScaleManager::instance()->set_percent(percent);
        // The popup outlives the change of scale, so its style is applied again before the shots.
        popup->apply_style();
        QList<velqa::test::GalleryShot> shots;
        for (const auto& [name, item] : std::initializer_list<std::pair<const char*, ClipboardItem>>{
                 {"text", text}, {"colour", colour}, {"files", files}, {"image", image}, {"markup name", marked}}) {
            popup->hide_preview();
            ask(item, 0);
            // These two kinds stay hidden until the source answers. The image gets a picture,
            // 160x100 scaled to the interface, and the file item gets a null image so that its
            // list is drawn.
            if (item.content_type == ContentKind::Image || item.content_type == ContentKind::File) {
                QImage picture =
                    preview_popup_filled(QSize(velqa::ui_px(160), velqa::ui_px(100)), QColor(0xE0, 0x70, 0x40));
                source.deliver(source.last_id, item.content_type == ContentKind::Image ? picture : QImage());
            }
            ASSERT_TRUE(opens()) << name;
            // Lets pending events run, so the popup is laid out and painted before it is grabbed.
            QTest::qWait(0);
            shots.push_back({QLatin1String(name), popup->grab().toImage()});
        }
        const QImage page = velqa::test::compose_gallery_page(QStringLiteral("Item preview, %1 %").arg(percent), shots);
        EXPECT_TRUE(
            page.save(QStringLiteral("%1/clipboard_preview_%2.png").arg(QString::fromLocal8Bit(folder)).arg(percent)));
    }
    // The scale is process-wide, so later tests need it back at 100.
    velqa::UIScaleManager::instance()->set_percent(100);
    popup->apply_style();
}

} // namespace preview_popup_test
