// The emoji page's parts on the test desktop: the image provider (every emoji rendered in colour,
// queue order, sizes), the grid (layout, press and release, the cursor between rows), the
// category strip (hits, dimming) and the page (recent list, search, keys, category jumps).
#include "clipboard/emoji/emoji_catalogue.h"
#include "clipboard/emoji/emoji_category_strip.h"
#include "clipboard/emoji/emoji_grid.h"
#include "clipboard/emoji/emoji_images.h"
#include "clipboard/emoji/emoji_page.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"
#include "wait_until.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

using namespace velqa::clipboard;
using velqa::test::wait_until;

namespace {

QStringList all_emoji()
{
    return emoji_in_order(load_emoji_groups());
}

// How many pixels are drawn (opaque), and how many of those carry a clear colour, not grey.
std::pair<int, int> drawn_and_coloured(const QImage& image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    int drawn = 0;
    int coloured = 0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            // fromRgba keeps the alpha value. The QColor constructor that takes a QRgb would make
            // each pixel opaque, and the empty background would count as drawn.
            const QColor c = QColor::fromRgba(pixels.pixel(x, y));
            drawn += c.alpha() > 128;
            // Saturation runs from 0 for grey to 255. The alpha test is repeated so that the
            // coloured count cannot exceed the drawn one.
            coloured += c.alpha() > 128 && c.hsvSaturation() > 60;
        }
    return {drawn, coloured};
}

// The scale manager is one object shared by the whole process, and the tests compare exact pixel
// sizes, so the scale is set to 100 percent before each test.
class EmojiWidgets : public ::testing::Test {
  protected:
    void SetUp() override { velqa::UIScaleManager::instance()->set_percent(100); }
};

TEST_F(EmojiWidgets, EveryCatalogueEmojiRendersInColourAt22Pixels)
{
    EmojiImages images;
    // An emoji of 22 pixels goes into a square of 28 at a device pixel ratio of 1.0. This must
    // come before the request, which is otherwise ignored.
    images.configure(22, 28, 1.0);
    const QStringList all = all_emoji();
    images.request(all, false);
    // Loaders fill in the images in the background, and image() returns a null image until then.
    // The whole catalogue gets a far longer limit than the single images in other tests.
    ASSERT_TRUE(wait_until(
        [&] {
            return std::all_of(all.cbegin(), all.cend(), [&](const QString& e) { return !images.image(e).isNull(); });
        },
        120000));
    // Some emoji are black, white or grey by design (🖤, ⚫, ♠️): each is drawn, and the colour
    // font shows in the colour of the many others.
    QStringList blank;
    int coloured = 0;
    for (const QString& emoji : all) {
        const QImage image = images.image(emoji);
        const auto [drawn, colour] = drawn_and_coloured(image);
        // A wrong size or fewer than four opaque pixels counts as blank. The emoji are collected
        // so that one failure message names all of them.
        if (image.size() != QSize(28, 28) || drawn < 4)
            blank << emoji;
        coloured += colour > 20;
    }
    EXPECT_TRUE(blank.isEmpty()) << blank.join(' ').toStdString();
    // The threshold uses integer division: 1531 * 9 / 10 is 1377, so at least 1378 emoji need more
    // than 20 coloured pixels each.
    EXPECT_GT(coloured, all.size() * 9 / 10);
    EXPECT_GT(drawn_and_coloured(images.image("😀")).second, 100);
}

// A sequence joined by U+200D that the font draws as several glyphs is wider than one emoji:
// cut at the square's sides it would spill out of its cell in half glyphs.
TEST_F(EmojiWidgets, JoinedSequencesStayInsideTheirSquare)
{
    QStringList joined;
    for (const QString& emoji : all_emoji())
        if (emoji.contains(QChar(0x200D)))
            joined << emoji;
    ASSERT_FALSE(joined.isEmpty());
    // Beside the catalogue, sequences newer than the font may be: one it cannot join.
    joined << QStringLiteral("\U0001F9D1\u200D\U0001F9D1\u200D\U0001F9D2\u200D\U0001F9D2\u200D\U0001F431");
    QStringList cut;
    for (const QString& emoji : joined) {
        // This renders directly, without the queue or its loaders, so there is nothing to wait
        // for.
        const QImage image = render_emoji_image(emoji, 22, 28, 1.0).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            // Ink in the leftmost or rightmost column means that the drawing reaches the edge and
            // is probably cut. Alpha up to 32 is tolerated as the faint rim of smoothed edges.
            if (qAlpha(image.pixel(0, y)) > 32 || qAlpha(image.pixel(image.width() - 1, y)) > 32) {
                cut << emoji;
                // One touching row is enough, and leaving here lists each emoji once.
                break;
            }
        }
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.size() << " of " << joined.size() << ": " << cut.join(' ').toStdString();
}

TEST_F(EmojiWidgets, UrgentRequestsGoFirstAndNothingIsQueuedTwice)
{
    EmojiImages images;
    images.request({"😀"}, true);
    EXPECT_TRUE(images.queued().isEmpty()) << "ignored before configure";
    images.configure(22, 28, 1.0);
    // An empty urgent request is accepted and must not disturb the requests that follow.
    images.request({}, true);
    // A batch is taken as soon as a loader starts, so the queue shows what waits behind it.
    const QStringList many = all_emoji();
    images.request(many, false);
    images.request(many, false);
    const QStringList queued = images.queued();
    // After two identical requests, a set as large as the list shows that no emoji waits twice.
    EXPECT_EQ(QSet<QString>(queued.cbegin(), queued.cend()).size(), queued.size());
    // The indexes below count back from the end, so the queue must be long enough for them to be
    // valid and far from what the loaders take next.
    ASSERT_GE(queued.size(), 100);
    // From the far end, which no loader reaches before the urgent request.
    const QStringList urgent = {queued[queued.size() - 1], queued[queued.size() - 3]};
    images.request(urgent, true);
    // A loader may take the urgent pair as soon as it leads the queue; what still waits waits in
    // front, in the order asked.
    const QStringList after = images.queued();
    // If a loader has taken the first of the pair, only the second is expected in front. If both
    // are gone, two empty lists are compared and the check still holds.
    QStringList waiting;
    for (const QString& emoji : urgent) {
        if (after.contains(emoji))
            waiting << emoji;
    }
    EXPECT_EQ(after.mid(0, waiting.size()), waiting);
    EXPECT_TRUE(wait_until([&] { return images.queued().isEmpty(); }, 60000));
}

TEST_F(EmojiWidgets, OnlyANewRatioDropsTheImages)
{
    EmojiImages images;
    images.configure(22, 28, 1.0);
    images.request({"😀"}, true);
    ASSERT_TRUE(wait_until([&] { return !images.image("😀").isNull(); }));
    const int generation = images.generation();
    // 1.0 + 1e-15 is a different double from 1.0, so this shows that ratios are compared with a
    // tolerance. An exact comparison would drop all images over a rounding error.
    images.configure(22, 28, 1.0 + 1e-15);
    EXPECT_EQ(images.generation(), generation);
    EXPECT_FALSE(images.image("😀").isNull());
    images.configure(22, 28, 1.5);
    EXPECT_TRUE(images.image("😀").isNull());
    images.request({"😀"}, true);
    ASSERT_TRUE(wait_until([&] { return !images.image("😀").isNull(); }));
    // The square grows with the ratio, 28 * 1.5 = 42 device pixels. The image carries the ratio,
    // so it still covers 28 logical pixels when painted.
    EXPECT_EQ(images.image("😀").size(), QSize(42, 42));
    EXPECT_EQ(images.image("😀").devicePixelRatio(), 1.5);
    images.release();
    EXPECT_TRUE(images.image("😀").isNull());
}

TEST_F(EmojiWidgets, DestroyingWhileLoadersRunWaitsAndSignalsNothing)
{
    // The counter is declared outside the block because the connected lambda refers to it and must
    // not outlive it.
    int ready = 0;
    {
        EmojiImages images;
        QObject::connect(&images, &EmojiImages::ready, [&] { ++ready; });
        images.configure(22, 28, 1.0);
        images.request(all_emoji(), false);
    }
    // Signals that were already queued when the object was destroyed would be delivered here, so
    // the count is checked after the events have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(ready, 0);
}

// A grid of sections whose widths are known: 6 + 34 x n + 6.
std::unique_ptr<EmojiGrid> grid_of(int columns, const QList<EmojiSection>& sections)
{
    // Four columns give 12 + 34 * 4 = 148 pixels. The width is set before the sections so that
    // they are laid out for it.
    auto grid = std::make_unique<EmojiGrid>();
    grid->resize(12 + 34 * columns, 600);
    grid->set_sections(sections);
    return grid;
}

QStringList letters(int count)
{
    // Plain letters serve as emoji because the layout and cursor tests look at positions, not at
    // pictures. A count above 26 would run past z.
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString(QChar('a' + i));
    return out;
}

TEST_F(EmojiWidgets, GridLaysOutRowsSectionsAndANarrowWidthAsOneColumn)
{
    // At four columns, six cells take two rows and the single one takes a third, while the middle
    // section has a title but no cells.
    auto grid = grid_of(4, {{"a", "A", letters(6)}, {"b", "B", {}}, {"c", "C", letters(1)}});
    EXPECT_EQ(grid->columns(), 4);
    EXPECT_EQ(grid->rows().size(), 3);
    // A title takes 24 pixels and a row 34. Section b starts at 2 + 24 + 2 * 34 = 94 and section c
    // at 94 + 24 = 118, so an empty section still takes the height of its title.
    EXPECT_EQ(grid->section_tops(), (QList<int>{2, 2 + 24 + 68, 2 + 24 + 68 + 24}));
    // Cells are numbered across all sections: index 4 is the fifth letter of section a, and index
    // 6 is the single cell of section c.
    EXPECT_EQ(grid->cells()[4].row, 1);
    EXPECT_EQ(grid->cells()[6].row, 2) << "the empty section adds no row";
    // The first cell starts after the side margin of 6 and below the title, at 2 + 24 = 26.
    EXPECT_EQ(grid->cells()[0].rect, QRect(6, 26, 34, 34));
    grid->set_viewport_height(300);
    grid->relayout();
    // The grid is made one viewport taller than the top of its last section, here 118 + 300 = 418.
    // That lets even a short last section scroll up to the top edge, which a jump to a category
    // relies on.
    EXPECT_EQ(grid->heightForWidth(grid->width()), grid->section_tops().back() + 300);

    // One column would need 6 + 34 + 6 = 46 pixels. At 20 the column count still stays at one, and
    // the seven cells take seven rows.
    grid->resize(20, 600);
    grid->relayout();
    EXPECT_EQ(grid->columns(), 1);
    EXPECT_EQ(grid->rows().size(), 7);
}

TEST_F(EmojiWidgets, PressAndReleaseOnDifferentCellsActivateNothing)
{
    auto grid = grid_of(4, {{"a", "A", letters(6)}});
    grid->show();
    QSignalSpy activated(grid.get(), &EmojiGrid::activated);
    const QPoint first = grid->cells()[0].rect.center();
    const QPoint second = grid->cells()[1].rect.center();
    QTest::mousePress(grid.get(), Qt::LeftButton, {}, first);
    QTest::mouseRelease(grid.get(), Qt::LeftButton, {}, second);
    QTest::mousePress(grid.get(), Qt::LeftButton, {}, first);
    // The point (2, 2) lies in the margin, left of the first cell, so a release outside all cells
    // cancels the press just as a release on another cell does.
    QTest::mouseRelease(grid.get(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(activated.isEmpty());
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, second);
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.front().front().toString(), "b");
}

TEST_F(EmojiWidgets, CursorMovesToTheNearestCellOfTheNextRowTheLeftOneOnATie)
{
    // Row 0: a b c d; row 1: e f; section 2, row 2: g h i.
    auto grid = grid_of(4, {{"s", "S", letters(6)}, {"t", "T", {"g", "h", "i"}}});
    QSignalSpy moved(grid.get(), &EmojiGrid::cursor_moved);
    grid->move_cursor(0, 1);
    EXPECT_EQ(grid->cursor(), 0) << "without a cursor the first cell";
    grid->set_cursor(3);
    // From d in column 3, the next row offers e in column 0 and f in column 1, and f is nearer.
    // The next step goes from f to h, both in column 1, so the cursor crosses from one section
    // into the next.
    grid->move_cursor(0, 1);
    EXPECT_EQ(grid->cells()[*grid->cursor()].emoji, "f");
    grid->move_cursor(0, 1);
    EXPECT_EQ(grid->cells()[*grid->cursor()].emoji, "h");
    grid->move_cursor(0, 1);
    EXPECT_EQ(grid->cells()[*grid->cursor()].emoji, "h") << "the last row stays";
    // The first step goes from h to i. The second finds no further cell and does not wrap round to
    // the start.
    grid->move_cursor(1, 0);
    grid->move_cursor(1, 0);
    EXPECT_EQ(grid->cells()[*grid->cursor()].emoji, "i") << "the last cell stays";

    // A tie between two cells of the upper row goes to the left one.
    auto tied = grid_of(2, {{"s", "S", {"a", "b"}}, {"t", "T", {"c"}}});
    tied->resize(12 + 34 * 2, 600);
    tied->set_sections({{"s", "S", {"a", "b", "c"}}});
    tied->set_cursor(2);
    tied->move_cursor(0, -1);
    EXPECT_EQ(tied->cells()[*tied->cursor()].emoji, "a");

    // An index beyond the cells clears the cursor without emitting cursor_moved, so a listener is
    // not handed a position that does not exist.
    const qsizetype signals_before = moved.size();
    grid->set_cursor(99);
    EXPECT_FALSE(grid->cursor());
    EXPECT_EQ(moved.size(), signals_before);
}

TEST_F(EmojiWidgets, AMissingImageIsADotReportedAfterThePaint)
{
    EmojiImages images;
    auto grid = grid_of(4, {{"a", "A", {"😀", "🍇"}}});
    grid->set_images(&images);
    QSignalSpy missing(grid.get(), &EmojiGrid::painted_without);
    QImage canvas(grid->size(), QImage::Format_ARGB32);
    grid->render(&canvas);
    // One signal carries the whole list of missing emoji in cell order, instead of one signal for
    // each cell.
    ASSERT_EQ(missing.size(), 1);
    EXPECT_EQ(missing.front().front().toStringList(), (QStringList{"😀", "🍇"}));
    images.request({"😀"}, true);
    ASSERT_TRUE(wait_until([&] { return !images.image("😀").isNull(); }));
    grid->render(&canvas);
    // The second paint reports what is still missing, so the emoji that has been loaded drops out
    // of the list.
    EXPECT_EQ(missing.back().front().toStringList(), QStringList{"🍇"});
}

TEST_F(EmojiWidgets, StripHitsTabsOnlyAndDimsWithoutUnderline)
{
    EmojiCategoryStrip strip;
    strip.resize(400, 36);
    const QStringList icons = {emoji_category_icon("recent"), emoji_category_icon("Objects"),
                               emoji_category_icon("Symbols")};
    strip.set_tabs(icons, {"Recently Used", "Objects"});
    strip.set_theme(*find_theme("light"), Qt::white);
    // A tab is 28 high and centred in the strip of 36, which leaves (36 - 28) / 2 = 4 above it.
    EXPECT_EQ(strip.tab_rect(1), QRect(46, 4, 34, 28));
    QSignalSpy clicked(&strip, &EmojiCategoryStrip::category_clicked);
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(43, 18)); // the gap between two tabs
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(200, 18));
    // This is the same point as the left click below, so here it is the button that makes the
    // difference and not the position.
    QTest::mouseClick(&strip, Qt::RightButton, {}, QPoint(60, 18));
    EXPECT_TRUE(clicked.isEmpty());
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(60, 18));
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.front().front().toInt(), 1);

    // The underline sits directly below the current tab in the indicator colour.
    const auto underline_pixel = [&strip] {
        // The strip is painted into a picture and read in the middle of the first tab, two pixels
        // below its bottom edge: the tab covers rows 4 to 31, so row 33 is read.
        QImage picture(strip.size(), QImage::Format_ARGB32);
        strip.render(&picture);
        return QColor(picture.pixel(strip.tab_rect(0).center().x(), strip.tab_rect(0).bottom() + 2));
    };
    EXPECT_EQ(underline_pixel(), QColor(find_theme("light")->colors.accent));
    strip.set_dimmed(true);
    EXPECT_EQ(underline_pixel(), QColor(Qt::white));
    // Dimming is taken back before the current tab is unset. Otherwise a missing underline would
    // not show which of the two removed it.
    strip.set_dimmed(false);
    strip.set_current(-1);
    EXPECT_EQ(underline_pixel(), QColor(Qt::white));

    strip.setFixedHeight(50);
    // The tab keeps its height and is centred again: (50 - 28) / 2 = 11.
    EXPECT_EQ(strip.tab_rect(0).top(), 11);
}

class EmojiPageTest : public EmojiWidgets {
  protected:
    // The base class sets the scale first, because the page is built and laid out with it. If the
    // grid gets no width in time, the fatal assertion here keeps the test body from running.
    void SetUp() override
    {
        EmojiWidgets::SetUp();
        page = std::make_unique<EmojiPage>(*find_theme("light"));
        page->resize(450, 500);
        page->show();
        ASSERT_TRUE(wait_until([&] { return page->grid()->width() > 0; }));
    }

    // The grid must have at least one cell, since front() on an empty list is undefined.
    QString first_cell() const { return page->grid()->cells().front().emoji; }

    std::unique_ptr<EmojiPage> page;
};

TEST_F(EmojiPageTest, RecentKeepsTwentyFourNewestFirstWithoutRepeats)
{
    const QStringList all = all_emoji();
    // The list starts full, so the next new emoji has to push one out.
    page->set_recent(all.mid(0, 24));
    page->record_recent(all[30]);
    EXPECT_EQ(page->recent().size(), 24);
    EXPECT_EQ(page->recent().front(), all[30]);
    EXPECT_FALSE(page->recent().contains(all[23])) << "the oldest is dropped";
    // This emoji is already in the list, so it moves to the front and nothing is dropped.
    page->record_recent(all[5]);
    EXPECT_EQ(page->recent().size(), 24);
    EXPECT_EQ(page->recent().mid(0, 2), (QStringList{all[5], all[30]}));
    EXPECT_EQ(page->recent().count(all[5]), 1);

    // The one already first changes nothing, not even the cursor.
    page->grid()->set_cursor(3);
    page->record_recent(all[5]);
    EXPECT_EQ(page->grid()->cursor(), 3);
}

TEST_F(EmojiPageTest, UsingAnEmojiKeepsTheScrolledGroupInPlace)
{
    // With no recent emoji the grid has no recent section, so index 2 is the third group of the
    // catalogue. The emoji recorded below inserts that section at the top and pushes everything
    // down, and the scroll position has to move by the same amount.
    page->set_recent({});
    QScrollBar* bar = page->scroll_area()->verticalScrollBar();
    const int animals = page->grid()->section_tops()[2];
    bar->setValue(animals);
    // The point belongs to the viewport and is mapped into the grid each time, since scrolling
    // moves the grid beneath it. Below the title of 24 and a first row of 34, y = 60 falls into
    // the second row of the group.
    const QPoint probe(20, 60);
    const int before = page->grid()->cell_at(page->grid()->mapFrom(page->scroll_area()->viewport(), probe));
    const QString shown = page->grid()->cells()[before].emoji;
    page->record_recent(all_emoji().front());
    const int after = page->grid()->cell_at(page->grid()->mapFrom(page->scroll_area()->viewport(), probe));
    // No cell under the point gives a negative index, which must not reach the list access below.
    ASSERT_GE(after, 0);
    EXPECT_EQ(page->grid()->cells()[after].emoji, shown);
}

TEST_F(EmojiPageTest, SearchFindsShowsTheEmptyTextAndDimsTheStrip)
{
    page->set_search_text("fa");
    ASSERT_EQ(page->grid()->sections().size(), 1);
    EXPECT_EQ(page->grid()->sections().front().key, "search");
    EXPECT_TRUE(page->grid()->sections().front().emojis.contains("😀"));
    EXPECT_TRUE(page->strip()->dimmed());
    // A query of blanks is still a search: the grid is emptied instead of going back to the
    // groups.
    page->set_search_text("   ");
    EXPECT_TRUE(page->grid()->sections().isEmpty());
    // The empty text follows the interface language once the page is retranslated.
    const std::vector<std::pair<const char*, QString>> misses = {
        {"zh", QStringLiteral("没有找到表情")},
        {"en", QStringLiteral("No emoji found")},
    };
    for (const auto& [language, text] : misses) {
        SCOPED_TRACE(language);
        // The language is shared by the whole process and stays set after the test. The list ends
        // with "en", so that is the one left behind.
        ASSERT_TRUE(velqa::set_language(QLatin1String(language)));
        page->retranslate();
        EXPECT_EQ(page->grid()->empty_text(), text);
    }
    // An empty text ends the search. The eight groups return, without a recent section as long as
    // no emoji has been used.
    page->set_search_text("");
    EXPECT_FALSE(page->strip()->dimmed());
    EXPECT_EQ(page->grid()->sections().size(), 8);
}

TEST_F(EmojiPageTest, KeysMoveTheCursorTypeIntoTheSearchAndSwitchGroups)
{
    QLineEdit search;
    // The page receives the search field to act on the keys pressed in it, while the text reaches
    // the page through the connection made below.
    page->set_search_input(&search);
    QObject::connect(&search, &QLineEdit::textChanged, page.get(), &EmojiPage::set_search_text);
    QSignalSpy activated(page.get(), &EmojiPage::emoji_activated);
    QSignalSpy typed(page.get(), &EmojiPage::text_typed);
    QSignalSpy switched(page.get(), &EmojiPage::switch_group_requested);

    // setText emits textChanged at once, so the grid already shows the results when the key
    // arrives.
    search.setText("grinning");
    QTest::keyClick(&search, Qt::Key_Down);
    EXPECT_EQ(page->grid()->cursor(), 0);
    // The second argument tells whether the key is being held down, and the result tells whether
    // the page used the key.
    EXPECT_TRUE(page->handle_navigation_key(Qt::Key_Return, false));
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.back().front().toString(), first_cell());

    page->clear_cursor();
    page->handle_navigation_key(Qt::Key_Enter, false);
    EXPECT_EQ(activated.size(), 2) << "Return during a search without cursor picks the first result";

    // Clearing the field sends an empty text to the page, so the remaining keys act on the full
    // groups.
    search.clear();
    page->handle_navigation_key(Qt::Key_Down, false);
    EXPECT_EQ(page->grid()->cursor(), 0);
    page->handle_navigation_key(Qt::Key_Up, true);
    EXPECT_EQ(page->grid()->cursor(), 0) << "holding Up stops on the top row";
    // A fresh press of Up on the top row removes the cursor, whereas the held key above left it
    // there.
    page->handle_navigation_key(Qt::Key_Up, false);
    EXPECT_FALSE(page->grid()->cursor());

    // The cursor has just been cleared, and without one Left does not move between cells but asks
    // for the previous group, given as -1.
    QTest::keyClick(page->grid(), Qt::Key_Left);
    ASSERT_EQ(switched.size(), 1);
    EXPECT_EQ(switched.front().front().toInt(), -1);
    QTest::keyClick(page->grid(), Qt::Key_X);
    QTest::keyClick(page->grid(), Qt::Key_X, Qt::ControlModifier);
    // Neither the shortcut nor the space counts as typed text, so the single entry in the spy
    // comes from the plain x.
    QTest::keyClick(page->grid(), Qt::Key_Space);
    ASSERT_EQ(typed.size(), 1);
    EXPECT_EQ(typed.front().front().toString(), "x");
}

TEST_F(EmojiPageTest, ATabClickedDuringASearchClearsItAndJumpsThere)
{
    QSignalSpy clear(page.get(), &EmojiPage::clear_search_requested);
    page->set_search_text("cat");
    // The categories begin with the recent one, which has no section while its list is empty.
    // Objects is therefore category 7 but section 6, hence the index objects - 1 below.
    const int objects = static_cast<int>(page->categories().indexOf("Objects"));
    QTest::mouseClick(page->strip(), Qt::LeftButton, {}, page->strip()->tab_rect(objects).center());
    EXPECT_EQ(clear.size(), 1);
    // Nothing is connected to the signal in this test, so the page has left the search by itself.
    // It must do so before it jumps, because the search results hold no section for the category.
    EXPECT_EQ(page->grid()->sections().size(), 8);
    const int top = page->grid()->section_tops()[objects - 1];
    EXPECT_EQ(page->scroll_area()->verticalScrollBar()->value(), top);
    EXPECT_EQ(page->strip()->current(), objects);

    QTest::mouseClick(page->strip(), Qt::LeftButton, {}, page->strip()->tab_rect(0).center());
    EXPECT_EQ(page->scroll_area()->verticalScrollBar()->value(), 0) << "no recent section: the top";
}

} // namespace
