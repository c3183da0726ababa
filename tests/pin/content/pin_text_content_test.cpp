// A text pin's page: the rich text tidied for a white page, the page size within its 800-pixel
// text width and 16-pixel margin, the lines laid out for copying with their joins, the page
// rendered for a scale, and where "Pin as text" puts its page.
#include "pin/content/pin_text_content.h"
#include "pin/content/rich_text_tidy.h"
#include "pin/content/text_pin_jobs.h"
#include "pin/content/text_pin_placement.h"
#include "tests/support/sign_pixels.h"

#include <QCoreApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QThread>
#include <QtMath>

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

namespace velqa::test {
namespace {

// The first fragment holding `word` in a tidied document.
QTextCharFormat format_of(const QTextDocument& document, const QString& word)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(word))
                return it.fragment().charFormat();
    // A function that returns a value cannot use ASSERT, so the failure is recorded and an empty
    // format returned. Callers' checks for a missing property would pass on it, but the test still
    // fails here.
    ADD_FAILURE() << "no fragment with " << word.toStdString();
    return {};
}

QTextCharFormat first_cell_format(const QTextDocument& document)
{
    // Only frames directly in the root are searched, in document order; a table nested in another
    // frame is not found. Tables are frames in Qt's document model, hence the cast.
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return table->cellAt(0, 0).format();
    ADD_FAILURE() << "no table";
    return {};
}

TEST(TextPinColours, LuminanceAndContrastFollowTheWcagFormula)
{
    EXPECT_NEAR(relative_luminance(Qt::white), 1.0, 1e-9);
    EXPECT_NEAR(relative_luminance(Qt::black), 0.0, 1e-9);
    // White has luminance 1 and black 0, so the ratio is (1 + 0.05) / (0 + 0.05) = 21. The lighter
    // colour goes on top whichever comes first, so swapping the arguments changes nothing.
    EXPECT_NEAR(contrast_ratio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(contrast_ratio(Qt::black, Qt::white), 21.0, 1e-9);
    // #777777 is the classic grey just below 4.5 on white.
    EXPECT_LT(contrast_ratio(QColor(0x77, 0x77, 0x77), Qt::white), 4.5);
    EXPECT_GT(contrast_ratio(QColor(0x76, 0x76, 0x76), Qt::white), 4.5);

    const std::optional<QColor> half = composite_brush_color(QBrush(QColor(0, 0, 0, 128)), Qt::white);
    ASSERT_TRUE(half);
    // Black at alpha 128 over white leaves 1 - 128/255, about 0.498, in each channel, and the
    // result is opaque. A patterned brush has no single colour to blend, so it gives no value and
    // cannot be judged for contrast.
    EXPECT_NEAR(half->redF(), 1 - 128 / 255.0, 1e-3);
    EXPECT_EQ(half->alpha(), 255);
    EXPECT_FALSE(composite_brush_color(QBrush(Qt::red, Qt::Dense4Pattern), Qt::white));
}

struct TidyCase {
    const char* name;
    const char* html;
    const char* word;
    // False means that the property is absent afterwards, either removed or never set: the "ghost"
    // and "faint" texts have no background of their own to begin with.
    bool background_kept;
    bool foreground_kept;
};

TEST(TidyRichText, CharColoursAreKeptOnlyWhereTheTextStaysReadable)
{
    // The background is settled first and the text colour is then judged against what remains.
    // White on black loses the black, and the white text, now on a white page, loses its colour
    // too. The tint of alpha 20 comes out at 255 - 20 = 235 over white, light enough to stay.
    const TidyCase cases[] = {
        {"yellow marker stays", "<span style='background:#ffff00;color:#c00000'>mark</span>", "mark", true, true},
        {"black background goes", "<span style='background:#000000;color:#ffffff'>night</span>", "night", false, false},
        {"white on white loses its colour", "<span style='color:#ffffff'>ghost</span>", "ghost", false, false},
        {"pale grey on white loses its colour", "<span style='color:#f4f4f4'>faint</span>", "faint", false, false},
        {"dark red stays", "<span style='color:#8b0000'>red</span>", "red", false, true},
        {"translucent dark background over white stays when light enough",
         "<span style='background:rgba(0,0,0,20)'>tint</span>", "tint", true, false},
    };
    for (const TidyCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        document.setHtml(QString::fromUtf8(c.html));
        tidy_rich_text(document);
        const QTextCharFormat format = format_of(document, QString::fromUtf8(c.word));
        EXPECT_EQ(format.hasProperty(QTextFormat::BackgroundBrush), c.background_kept);
        EXPECT_EQ(format.hasProperty(QTextFormat::ForegroundBrush), c.foreground_kept);
    }
}

TEST(TidyRichText, DarkCellsAndPagesGoAndTheirTextStaysReadableOnWhite)
{
    QTextDocument document;
    document.setHtml(QStringLiteral("<body style='background:#202020'><table><tr>"
                                    "<td style='background:#000000'><span style='color:#000000'>cell</span></td>"
                                    "<td style='background:#e0f0ff'>light</td></tr></table>"
                                    "<p style='background:#101010'>para</p><pre>a b</pre></body>"));
    tidy_rich_text(document);
    EXPECT_FALSE(document.rootFrame()->frameFormat().hasProperty(QTextFormat::BackgroundBrush));
    EXPECT_FALSE(first_cell_format(document).hasProperty(QTextFormat::BackgroundBrush));
    // Black on the removed black cell is black on white now: readable, so it keeps its colour.
    EXPECT_TRUE(format_of(document, QStringLiteral("cell")).hasProperty(QTextFormat::ForegroundBrush));
    // The "pre" block arrives with non-breakable lines, which would keep its text from wrapping at
    // the page's width, so no block may keep that property. The loop also visits the blocks inside
    // the table cells.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        EXPECT_FALSE(block.blockFormat().hasProperty(QTextFormat::BlockNonBreakableLines))
            << block.text().toStdString();
        if (block.text() == QLatin1String("para")) {
            EXPECT_FALSE(block.blockFormat().hasProperty(QTextFormat::BackgroundBrush));
        }
    }
}

TEST(TidyRichText, InlineImagesAreRemoved)
{
    QTextDocument document;
    document.setHtml(QStringLiteral("<p>before<img src='x.png' width='40' height='40'>after</p>"));
    tidy_rich_text(document);
    // An image occupies a character of the document. It has to go with the image, and nothing, not
    // even a space, may be left between the two words.
    EXPECT_EQ(document.toPlainText(), QStringLiteral("beforeafter"));
}

// The page's text laid out whole in one document at the page's layout width: what a plain page,
// laid out a few thousand blocks at a time and held as its text, must be drawn as.
std::unique_ptr<QTextDocument> whole_document(const PinTextContent& content)
{
    auto document = std::make_unique<QTextDocument>();
    set_text_document_content(*document, content.plain_text, content.is_rich ? content.rich_text : QString());
    // Line breaks depend on this width, and the number of lines decides the height. Any other
    // width would make the heights and rows compared with this document differ for no real reason.
    document->setTextWidth(content.source->layout_width);
    return document;
}

// The page is as narrow as its text allows and at most 800 + 2 * 16 = 832 pixels wide. The replace
// turns 400 letters into 400 times "word ", a single paragraph with places to wrap.
TEST(TextPinPage, APageIsAtMostEightHundredTextPixelsWideInsideItsMargin)
{
    const PinTextContent wide(QString(400, QLatin1Char('w')).replace(QLatin1Char('w'), QStringLiteral("word ")), {},
                              false);
    EXPECT_EQ(wide.page_size.width(), 832);
    EXPECT_GT(wide.text_layout.blocks.size(), 1u); // wrapped
    EXPECT_EQ(wide.page_image.size(), wide.page_size);

    const PinTextContent short_text(QStringLiteral("Hi"), {}, false);
    EXPECT_LT(short_text.page_size.width(), 832);
    EXPECT_EQ(short_text.page_size.width(), short_text.source->text_width + 32);
    // A document's height may be a fraction, so it is rounded up before the two margins are added;
    // rounding down could cut the last line.
    EXPECT_EQ(short_text.page_size.height(), qCeil(whole_document(short_text)->size().height()) + 32);

    // A right-to-left line stands at the right edge of its page: laid out at the page's width,
    // not at the full text width with the page cut from its left.
    const PinTextContent hebrew(QStringLiteral("שלום עולם\nסוף"), {}, false);
    EXPECT_LT(hebrew.page_size.width(), 832);
    ASSERT_FALSE(hebrew.text_layout.blocks.empty());
    EXPECT_LE(hebrew.text_layout.bounds.right(), hebrew.page_size.width() - 16 + 0.5);
    EXPECT_GE(hebrew.text_layout.bounds.left(), 16 - 0.5);

    const PinTextContent empty(QString(), {}, false);
    EXPECT_TRUE(empty.text_layout.blocks.empty());
    // Without text the width is just the two margins, 16 + 16. The height is not, because an empty
    // document still has one empty block with the height of a line.
    EXPECT_EQ(empty.page_size.width(), 32);
    EXPECT_EQ(empty.page_size.height(), qCeil(whole_document(empty)->size().height()) + 32);
}

TEST(TextPinPage, RichTextIsShownWhenWantedAndDroppedWhenItHasNoVisibleText)
{
    const QString html = QStringLiteral("<p><b>Bold</b> words</p>");
    const PinTextContent rich(QStringLiteral("Bold words"), html, true);
    EXPECT_TRUE(rich.is_rich);
    EXPECT_EQ(rich.rich_text, html);
    EXPECT_EQ(rich.source->html, html);
    EXPECT_FALSE(rich.html().isEmpty());

    // Not wanting rich text is different from having none: the formatting stays in rich_text for a
    // later switch, while source and html() hold only what is shown now.
    const PinTextContent plain_first(QStringLiteral("Bold words"), html, false);
    EXPECT_FALSE(plain_first.is_rich);
    EXPECT_EQ(plain_first.rich_text, html); // still offered for switching on
    EXPECT_TRUE(plain_first.source->html.isEmpty());
    EXPECT_TRUE(plain_first.html().isEmpty());

    // HTML whose only content is an image has no visible text, so it is dropped entirely, whether
    // or not rich text was wanted. Nothing is left that a switch could turn on.
    for (const bool want_rich : {true, false}) {
        const PinTextContent image_only(QString(), QStringLiteral("<img src='x.png' width='20' height='20'>"),
                                        want_rich);
        EXPECT_FALSE(image_only.is_rich);
        EXPECT_TRUE(image_only.rich_text.isEmpty());
        EXPECT_TRUE(image_only.plain_text.isEmpty());
    }
}

// A log as a user copies one, of some megabytes.
QString long_log(int lines)
{
    // A line has 73 characters with its line break, so 40000 lines make 2,920,000 characters.
    return QStringLiteral("12:00:00 INFO worker finished its step and wrote the record to the store\n").repeated(lines);
}

// Numbers start at 0, so 3000 pieces end with number 2999. The piece needs a %1, as arg has
// nothing to fill in otherwise.
QString repeated(const QString& piece, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += piece.arg(i);
    return text;
}

// Three costs are kept apart: the text is held complete, the height covers all of it, but the
// image and the line layout made at the start reach down only TEXT_PAGE_FIRST_ROWS. An image of
// the whole page would grow with the text.
TEST(TextPinPage, AHugeTextIsHeldWholeAndOnlyItsFirstRowsAreDrawn)
{
    const QString paragraphs = repeated(QStringLiteral("<p><b>Paragraph %1</b> of a long page</p>"), 3000);
    struct Case {
        const char* name;
        QString plain;
        QString rich;
        bool want_rich;
        const char* last_words;
    };
    const Case cases[] = {
        {"two thousand lines",
         repeated(QStringLiteral("line %1 of the history item\n"), 2000),
         {},
         false,
         "line 1999 of the history item\n"},
        {"a log of three megabytes", long_log(40000), {}, false, "wrote the record to the store\n"},
        {"one line without a break", QStringLiteral("{\"key\":1},").repeated(20000), {}, false, "{\"key\":1},"},
        {"a long rich page keeps its formatting", repeated(QStringLiteral("Paragraph %1 of a long page\n"), 3000),
         paragraphs, true, "Paragraph 2999 of a long page\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PinTextContent content(c.plain, c.rich, c.want_rich);
        EXPECT_EQ(content.plain_text, c.plain) << "the text the pin copies is the text given";
        EXPECT_EQ(content.source->plain_text, c.plain);
        EXPECT_TRUE(content.plain_text.endsWith(QLatin1String(c.last_words)));
        EXPECT_EQ(content.is_rich, !c.rich.isEmpty());
        EXPECT_EQ(content.rich_text, c.rich);
        if (content.is_rich) {
            EXPECT_TRUE(content.html().contains(QLatin1String("Paragraph 2999")));
        }

        // Laid out whole, drawn only at its top.
        EXPECT_GT(content.page_size.height(), 4 * TEXT_PAGE_FIRST_ROWS);
        EXPECT_EQ(content.page_size.height(), qCeil(whole_document(content)->size().height()) + 2 * TEXT_PAGE_MARGIN);
        EXPECT_EQ(content.page_image.size(), QSize(content.page_size.width(), TEXT_PAGE_FIRST_ROWS));
        ASSERT_FALSE(content.text_layout.blocks.empty());
        // A line may begin at the last drawn row and reach below it, so the check is on the top of
        // the last line, not on its bottom.
        EXPECT_LE(content.text_layout.blocks.back().bounds.top(), TEXT_PAGE_FIRST_ROWS);
    }
}

TEST(TextPinPage, AWindowDeepInAPageHoldsTheLinesItShows)
{
    const PinTextContent content(repeated(QStringLiteral("line %1\n"), 2000), {}, false);
    const std::unique_ptr<QTextDocument> whole = whole_document(content);
    const QTextDocument& document = *whole;
    // The distance between the tops of the first two lines is the height of a row. The lines are
    // all short enough not to wrap, so line n starts at the margin plus n times this distance.
    const double line = content.text_layout.blocks[1].bounds.top() - content.text_layout.blocks[0].bounds.top();
    ASSERT_GT(line, 0);
    struct Case {
        const char* name;
        int first_line;
        int lines;
    };
    const Case cases[] = {
        {"the top", 0, 30},
        {"the middle", 1000, 40},
        {"the end", 1970, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double top = TEXT_PAGE_MARGIN + c.first_line * line;
        const double height = c.lines * line;
        // A quarter line in from each edge: a line counts when any of it shows.
        const TextPageLines lines = text_page_lines(document, top + line / 4, top + height - line / 4);
        ASSERT_EQ(lines.lines.size(), size_t(c.lines));
        EXPECT_EQ(lines.lines.front().text, QStringLiteral("line %1").arg(c.first_line));
        // A separator stands between two lines, so there is one fewer than there are lines.
        EXPECT_EQ(lines.separators.size(), lines.lines.size() - 1);

        const OcrTextLayout view = text_view_layout(lines, top, height);
        ASSERT_EQ(view.blocks.size(), size_t(c.lines));
        EXPECT_NEAR(view.blocks.front().bounds.top(), 0, 0.5) << "moved up to the window's top";
        EXPECT_EQ(view.full_text(QStringLiteral("|")),
                  repeated(QStringLiteral("line %1\n"), c.first_line + c.lines)
                      .mid(repeated(QStringLiteral("line %1\n"), c.first_line).size())
                      .chopped(1));
    }
}

// A plain page is held as its text and its blocks' places: its size, its rows and their lines,
// deep in the page, are those of the text laid out whole, whatever ends its lines, over several
// pieces of its layout.
TEST(TextPinPage, APlainPageHeldAsItsTextIsThePageLaidOutWhole)
{
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"every line ending",
         repeated(QStringLiteral("a %1\r\nb\rc") + QChar(QChar::ParagraphSeparator) + "d\n", 3000)},
        {"wrapping paragraphs", repeated(QStringLiteral("paragraph %1 ") +
                                             QStringLiteral("goes on and on ").repeated(80) + QStringLiteral("\n"),
                                         300)},
        {"empty lines, tabs and line separators",
         repeated(QStringLiteral("\n\n\tx %1") + QChar(0x2028) + QStringLiteral("y\n"), 3000)},
        {"right to left", repeated(QStringLiteral("שלום עולם %1\n"), 6000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PinTextContent content(c.text, {}, false);
        ASSERT_FALSE(content.is_rich);
        EXPECT_EQ(content.document, nullptr) << "no document of the whole text is kept";
        const std::unique_ptr<QTextDocument> whole = whole_document(content);
        EXPECT_EQ(content.page_size.height(), qCeil(whole->size().height()) + 2 * TEXT_PAGE_MARGIN);
        EXPECT_LE(content.page_size.width(), TEXT_PAGE_MAX_WIDTH + 2 * TEXT_PAGE_MARGIN);
        const QSize view(content.page_size.width(), 400);
        // The three windows are the top, one just past the middle and the last full one. The extra
        // 7 rows make it unlikely that the middle window starts exactly on a line, so lines cut by
        // its edge are compared too.
        for (const int top : {0, content.page_size.height() / 2 + 7, content.page_size.height() - view.height()}) {
            SCOPED_TRACE(top);
            const TextPageBand band = draw_text_rows(*content.source, top, view.height(), view, 1.0, true);
            // The images must be equal pixel for pixel. The pieces are laid out separately, so a
            // block placed even one row off at a piece's start would show here.
            EXPECT_EQ(band.image, render_text_page(*whole, view, view, 1.0, top));
            const TextPageLines lines = text_page_lines(*whole, top, top + view.height());
            // This has to stop the test on a difference, as the loop below indexes both lists by
            // the same number.
            ASSERT_EQ(band.lines.lines.size(), lines.lines.size());
            for (size_t i = 0; i < lines.lines.size(); ++i) {
                EXPECT_EQ(band.lines.lines[i].text, lines.lines[i].text);
                EXPECT_EQ(band.lines.lines[i].polygon, lines.lines[i].polygon);
            }
            EXPECT_EQ(band.lines.separators, lines.separators);
        }
    }
}

TEST(TextPinPage, RowsDrawnDeepInAPageAreThoseOfTheWholePage)
{
    const PinTextContent content(repeated(QStringLiteral("row %1 with some words\n"), 300), {}, false);
    const QImage whole = content.render_page(content.page_size, 1.0);
    const QSize view(content.page_size.width(), 400);
    for (const int top : {0, 1234, content.page_size.height() - view.height()}) {
        SCOPED_TRACE(top);
        const QImage rows = content.render_view(top, view, 1.0);
        ASSERT_EQ(rows.size(), view);
        // At scale 1.0 an image row is a page row, so a cut from the whole page is what the view
        // should show. QImage's comparison also looks at the format, hence the conversion before
        // it.
        EXPECT_EQ(rows, whole.copy(0, top, view.width(), view.height()).convertToFormat(rows.format()));
    }
}

// Rows are drawn in advance around the window so that scrolling has something to show. The band
// must contain the window, stay within the page and be limited in device pixels, since those, not
// page rows, decide how much memory it takes.
TEST(TextPinPage, TheRowsDrawnAroundAWindowStayBoundedAtAnyZoom)
{
    const int page_height = 1'000'000;
    struct Case {
        const char* name;
        TextPageView view;
    };
    const Case cases[] = {
        {"at the top", {0, {832, 1000}, {832, 1000}, 1.0}},
        {"in the middle", {500'000, {832, 1000}, {832, 1000}, 1.0}},
        {"at the end", {page_height - 1000, {832, 1000}, {832, 1000}, 1.0}},
        {"zoomed in on a dense screen", {500'000, {832, 1000}, {3328, 4000}, 2.0}},
        {"zoomed far out", {500'000, {832, 1000}, {83, 100}, 1.0}},
        {"a page shorter than its window", {0, {832, 600}, {832, 600}, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case is recognised by its window of 600 rows and gets a page of just that
        // height; all others use the million rows.
        const int page = c.view.view.height() == 600 ? 600 : page_height;
        const auto [top, rows] = text_page_band_rows(c.view, page);
        EXPECT_LE(top, c.view.top);
        EXPECT_GE(top + rows, std::min(page, c.view.top + c.view.view.height())) << "the window's rows are drawn";
        EXPECT_LE(top + rows, page);
        const double pixels_per_row =
            c.view.display.height() / double(c.view.view.height()) * c.view.device_pixel_ratio;
        // One page row takes display height / view height * pixel ratio device pixels. Zoomed in
        // on the dense screen that is 4000 / 1000 * 2 = 8, so the 768 pixels on each side are only
        // 96 rows. Zoomed far out it is 0.1, and the first limit, twice the window, is the tighter
        // one.
        EXPECT_LE(rows * pixels_per_row, c.view.display.height() * c.view.device_pixel_ratio * 2 + 1)
            << "at most the window again around it";
        EXPECT_LE((rows - c.view.view.height()) * pixels_per_row, 2 * 768 + 1);
    }
}

TEST(TextPinPlacement, APageTooTallToReadFittedShowsItsTopAtFullSize)
{
    const QRect screen(0, 0, 1920, 1080);
    struct Case {
        const char* name;
        QSize page;
        std::optional<QRect> screen;
        bool auto_shrink;
        QSize shown;
    };
    // A view may take 95 percent of the screen's height, 1026 of 1080. A page of 1300 would be
    // fitted at 1026 / 1300 = 0.79 and is kept whole. At 1400 the zoom would be 0.73, which counts
    // as too small, so only the top 1026 rows are shown.
    const Case cases[] = {
        {"a page that fits", {832, 600}, screen, true, {832, 600}},
        {"a page fitted at a readable zoom", {832, 1300}, screen, true, {832, 1300}},
        {"two thousand lines", {832, 44000}, screen, true, {832, 1026}},
        {"a long log", {832, 1916980}, screen, true, {832, 1026}},
        {"just too tall to read fitted", {832, 1400}, screen, true, {832, 1026}},
        {"no shrinking, a page taller than the screen", {832, 44000}, screen, false, {832, 1026}},
        {"no shrinking, a page that fits", {832, 1000}, screen, false, {832, 1000}},
        {"a narrow screen fits the width", {832, 44000}, QRect(0, 0, 600, 1080), true, {832, 1497}},
        {"no screen", {832, 44000}, std::nullopt, true, {832, 1024}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text_pin_view_size(c.page, c.screen, c.auto_shrink), c.shown);
    }
    // The view is pushed back inside: its left edge can be at most 1920 - 832 = 1088 and its top
    // at most 1080 - 1026 = 54. A position left of the screen moves to 0, and a top of 10 is
    // already fine.
    EXPECT_EQ(text_pin_view_position({1500, 900}, {832, 1026}, screen), QPoint(1088, 54));
    EXPECT_EQ(text_pin_view_position({-40, 10}, {832, 1026}, screen), QPoint(0, 10));
}

// Copying everything and copying a selection of everything must agree. Cells of a row are joined
// by a tab and rows by a line break, which lets a copied table be pasted into a spreadsheet.
TEST(TextPinPage, CopiedLinesAreJoinedAsTheDocumentSeparatesThem)
{
    struct Case {
        const char* name;
        QString plain;
        QString html;
        QString copied;
    };
    const Case cases[] = {
        {"paragraphs", QStringLiteral("one\ntwo"), {}, QStringLiteral("one\ntwo")},
        {"an empty paragraph between", QStringLiteral("one\n\ntwo"), {}, QStringLiteral("one\n\ntwo")},
        {"a line separator in one block", {}, QStringLiteral("<p>one<br>two</p>"), QStringLiteral("one\ntwo")},
        {"cells of one row",
         {},
         QStringLiteral("<table><tr><td>a1</td><td>b1</td></tr><tr><td>a2</td><td>b2</td></tr></table>"),
         QStringLiteral("a1\tb1\na2\tb2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PinTextContent content(c.plain, c.html, true);
        EXPECT_EQ(content.text_layout.full_text(QStringLiteral("\n")), c.copied);
        // The selection is made on a copy, as the content is const and its own layout should stay
        // unselected.
        OcrTextLayout selected = content.text_layout;
        selected.select_all();
        EXPECT_EQ(selected.selected_text(), c.copied);
    }
}

TEST(TextPinPage, LinesLieInPageCoordinatesWithTheirCharacters)
{
    const PinTextContent content(QStringLiteral("ab\nc😀d"), {}, false);
    const std::vector<OcrTextBlock>& blocks = content.text_layout.blocks;
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].text, QStringLiteral("ab"));
    EXPECT_EQ(blocks[1].text, QStringLiteral("c😀d"));
    // The text has four UTF-16 units but three characters. An entry for each unit would let a
    // selection end in the middle of the pair.
    EXPECT_EQ(blocks[1].char_center.size(), 3u); // the surrogate pair is one character
    EXPECT_FALSE(blocks[1].estimated);
    EXPECT_DOUBLE_EQ(blocks[0].bounds.left(), 16.0);
    EXPECT_DOUBLE_EQ(blocks[0].bounds.top(), 16.0);
    EXPECT_GT(blocks[1].bounds.top(), blocks[0].bounds.bottom() - 0.5);
    // Character positions are measured along the line from its own start, while bounds are on the
    // page and begin at the margin. Mixing the two would shift a selection by 16 pixels.
    EXPECT_DOUBLE_EQ(blocks[0].char_left.front(), 0.0);
    EXPECT_NEAR(blocks[0].char_right.back(), blocks[0].frame.width, 1e-3);
    EXPECT_EQ(blocks[0].line_index, 0);
    EXPECT_EQ(content.text_layout.separators, std::vector<QString>{QStringLiteral("\n")});
}

// A font draws a control character as nothing or as a box; the page draws its sign instead, and
// its lines still hold the character itself, one character for each: a sign of several letters
// (<U+009B>) takes one place of the text, so a selection across it gives the text's characters.
TEST(TextPinPage, ControlCharactersAreDrawnByTheirSignsAndLaidOutAsThemselves)
{
    // Both ways of drawing are checked, the image made with the page and a later rendering at
    // another scale, so that a sign cannot be lost on one of them.
    expect_drawn_visibly([](const QString& text) { return PinTextContent(text, {}, false).page_image; });
    expect_drawn_visibly([](const QString& text) {
        const PinTextContent content(text, {}, false);
        return render_whole_text_page(*content.source, 1.5);
    });

    const QString text = QStringLiteral("a\u0003b\u009Bc\u007F\td");
    const PinTextContent content(text, {}, false);
    ASSERT_EQ(content.text_layout.blocks.size(), 1u);
    const OcrTextBlock& line = content.text_layout.blocks.front();
    EXPECT_EQ(line.text, text);
    // Every character here is one UTF-16 unit, so the count equals the string's size: eight, with
    // U+009B at index 3 and the tab at 6. A sign laid out letter by letter would give more.
    ASSERT_EQ(line.char_count(), text.size());
    const auto width = [&](int i) { return line.char_right[size_t(i)] - line.char_left[size_t(i)]; };
    // The sign is drawn where its character lies: "<U+009B>" is many letters wide.
    EXPECT_GT(width(3), 4 * width(2));

    struct Case {
        int first;
        int last;
        QString selected;
    };
    const Case cases[] = {
        {1, 4, QStringLiteral("\u0003b\u009Bc")},
        {3, 3, QStringLiteral("\u009B")},
        {4, 7, QStringLiteral("c\u007F\td")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.toStdString());
        OcrTextLayout layout = content.text_layout;
        const double y = line.frame.height / 2;
        // The drag starts a quarter into its first character and ends three quarters into its
        // last, so both are taken in full. With first and last both 3 it stays inside a single
        // sign and must select just that one character.
        const QPointF from = line.frame.to_image().map(
            QPointF((line.char_left[size_t(c.first)] + line.char_center[size_t(c.first)]) / 2, y));
        const QPointF to = line.frame.to_image().map(
            QPointF((line.char_center[size_t(c.last)] + line.char_right[size_t(c.last)]) / 2, y));
        layout.select_range(from, to, 4);
        EXPECT_EQ(layout.selected_text(), c.selected);
    }
}

// A rich page draws its control characters by their signs as a plain page does, while its copies
// carry the characters: the plain text, a selection of its lines and the HTML a rich copy takes.
TEST(TextPinPage, ARichPageDrawsControlSignsAndItsCopiesCarryTheCharacters)
{
    // The text is escaped before it goes into the markup, so characters such as "<" in a tested
    // text stay text and do not turn into tags.
    const auto rich = [](const QString& text) { return QStringLiteral("<p><b>%1</b></p>").arg(text.toHtmlEscaped()); };
    // Next line (U+0085) too, which Qt's HTML reader takes for white space.
    expect_drawn_visibly([&](const QString& text) {
        const PinTextContent content(text, rich(text), true);
        EXPECT_TRUE(content.is_rich);
        return content.page_image;
    });
    expect_drawn_visibly([&](const QString& text) {
        const PinTextContent content(text, rich(text), true);
        return render_whole_text_page(*content.source, 1.5);
    });

    const QString text = QStringLiteral("a\u0003b\u009Bc \u0085 d");
    const PinTextContent content(QString(), rich(text), true);
    ASSERT_TRUE(content.is_rich);
    // No plain text was given, so it is taken from the HTML, and the control characters must come
    // through that reading unchanged, with the space on either side of U+0085 kept.
    EXPECT_EQ(content.plain_text, text);
    ASSERT_EQ(content.text_layout.blocks.size(), 1u);
    const OcrTextBlock& line = content.text_layout.blocks.front();
    EXPECT_EQ(line.text, text);
    // The next line is drawn as its sign, many letters wide, not as a space.
    const auto width = [&](int i) { return line.char_right[size_t(i)] - line.char_left[size_t(i)]; };
    EXPECT_GT(width(6), 4 * width(4));
    const QString html = content.html();
    // In a Qt document this character stands for an inline object. One found in the copied HTML
    // would be there in place of a character of the text.
    EXPECT_FALSE(html.contains(QChar::ObjectReplacementCharacter));
    EXPECT_TRUE(html.contains(text)) << "the HTML copy holds every character where it stands";
    QTextDocument copied;
    copied.setHtml(html);
    EXPECT_EQ(format_of(copied, QStringLiteral("c")).fontWeight(), QFont::Bold) << "the copy keeps its formatting";
}

TEST(TextPinPage, ThePageRendersWhiteWithItsInkForAnyScale)
{
    const PinTextContent content(QStringLiteral("Ink"), {}, false);
    for (const double scale : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        const QSize target = content.page_size;
        const QImage page = content.render_page(target, scale);
        // The target is a logical size, so the image has target times scale pixels, rounded, and
        // carries the scale as its pixel ratio. The format has no alpha channel, so the white of
        // the page is part of the picture.
        EXPECT_EQ(page.size(), QSize(qRound(target.width() * scale), qRound(target.height() * scale)));
        EXPECT_DOUBLE_EQ(page.devicePixelRatio(), scale);
        EXPECT_EQ(page.format(), QImage::Format_RGB32);
        EXPECT_EQ(page.pixel(0, 0), qRgb(255, 255, 255)); // the margin
        int dark = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                dark += qGray(page.pixel(x, y)) < 100;
        EXPECT_GT(dark, 0);
    }
    // A target without any size still gives an image of one pixel and not a null one, so a caller
    // can paint the result without checking it first.
    EXPECT_EQ(render_text_page(*whole_document(content), content.page_size, {0, 0}, 1.0).size(), QSize(1, 1));
}

TEST(TextPinPage, APageDrawnSmallerThanItsSizeShowsWhole)
{
    // Ink only at the top and the bottom: drawn at a quarter, the bottom line must still show.
    const PinTextContent content(QStringLiteral("Top") + QString(20, QLatin1Char('\n')) + QStringLiteral("Bottom"), {},
                                 false);
    const QSize quarter = content.page_size / 4;
    const QImage page = content.render_page(quarter, 1.0);
    ASSERT_EQ(page.size(), quarter);
    int dark_below = 0;
    // Only the lowest quarter of the image is searched. A page cut off instead of fitted would
    // show the empty lines there. The limit of 200 is generous because ink drawn this small blends
    // with the white around it into light grey.
    for (int y = page.height() * 3 / 4; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark_below += qGray(page.pixel(x, y)) < 200;
    EXPECT_GT(dark_below, 0) << "the page is drawn at its size and cut off instead of fitted";
}

// A build told to stop (the program is ending) stops at its next chunk of lines and gives
// nothing to show; a job cancelled before it ran never reaches its receiver, and one started after
// the cancel builds as before.
TEST(TextPinPage, ACancelledBuildStopsAtItsNextPartAndIsNeverShown)
{
    QString text;
    for (int i = 0; i < 40000; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    int asked = 0;
    // The question is answered with no twice and with yes from the third time on. The limit of 6
    // below allows a few more questions while the build ends, but far fewer than going through all
    // 40000 lines would ask.
    const PinTextContent stopped(text, QString(), false, [&asked] { return ++asked > 2; });
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_TRUE(stopped.page_image.isNull());
    EXPECT_LT(asked, 6) << "the build went on after it was told to stop";
    const PinTextContent whole(text, QString(), false, [] { return false; });
    EXPECT_FALSE(whole.cancelled);
    // More than one pixel for each of the 40000 lines: a build that is never told to stop lays out
    // the complete text.
    EXPECT_GT(whole.page_size.height(), 40000);

    QObject receiver;
    int shown = 0;
    // The pool's thread is busy until released: the job waits in its queue while it is cancelled.
    std::atomic<bool> release{false};
    text_pin_pool()->start([&release] {
        while (!release.load())
            QThread::yieldCurrentThread();
    });
    // A second blocker, so that the job would also have to wait if the pool ran two threads at
    // once.
    text_pin_pool()->start([&release] {
        while (!release.load())
            QThread::yieldCurrentThread();
    });
    start_text_content_job(text, QString(), false, &receiver, [&shown](std::unique_ptr<PinTextContent>) { ++shown; });
    // The order matters: the job is queued behind the blockers, then cancelled, and only then are
    // the threads released. Releasing first would let it finish before the cancel. The job started
    // afterwards shows that a cancel does not shut the pool for good.
    cancel_text_pin_builds();
    release = true;
    start_text_content_job(QStringLiteral("after"), QString(), false, &receiver,
                           [&shown](std::unique_ptr<PinTextContent> content) { shown += content ? 10 : 0; });
    ASSERT_TRUE(text_pin_pool()->waitForDone(30000));
    // Waiting for the pool blocks this thread, so results meant for the receiver are delivered
    // only once its event loop runs again, here and in the call after it.
    ASSERT_TRUE(QTest::qWaitFor([&shown] { return shown >= 10; }, 10000));
    QCoreApplication::processEvents();
    // The cancelled job would add 1 and the later one adds 10, so 11 would mean that both arrived,
    // in whatever order.
    EXPECT_EQ(shown, 10) << "the cancelled build reached its receiver";
}

TEST(TextPinPlacement, ThePageGoesBesideItsSourceAndStaysOnTheScreen)
{
    const QRect screen(0, 0, 1920, 1040);
    struct Case {
        const char* name;
        QRect source;
        QRect available;
        QSize page;
        QPoint expected;
    };
    // The gap to the source is 12 pixels: 100 + 300 + 12 = 412 on the right. At the right edge
    // 1912 + 200 would pass 1920, so the page goes left, to 1600 - 12 - 200 = 1388. If neither
    // side has room, the place is clamped, here to x = 0 and y = 1040 - 80 = 960.
    const Case cases[] = {
        {"right of the source", {100, 200, 300, 100}, screen, {200, 80}, {412, 200}},
        {"left of a source at the right edge", {1600, 200, 300, 100}, screen, {200, 80}, {1388, 200}},
        {"kept inside when neither side fits", {10, 1000, 1900, 30}, screen, {200, 80}, {0, 960}},
        {"no screen: right, unclamped", {1800, 2000, 300, 100}, QRect(), {200, 80}, {2112, 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text_pin_position(c.source, c.available, c.page), c.expected);
    }
}

TEST(TextPinPlacement, TheFontSizeFollowsTheMedianRowHeight)
{
    const auto rows = [](std::initializer_list<double> heights) {
        QList<OcrTextLine> out;
        for (double h : heights)
            out.append(OcrTextLine{QString(), 0, 10, 0, h, {}});
        return out;
    };
    // The size is nine tenths of the median row height times the scale, kept between 12 and 72: 30
    // gives 27, and 54 at scale 2. A height of 5 would give 4.5 and is raised to 12, and 200 would
    // give 180 and is cut to 72. No rows give 12, and a scale of 0 counts as 1.
    EXPECT_EQ(text_pin_font_size({}, 1.0), 12);
    EXPECT_EQ(text_pin_font_size(rows({30}), 1.0), 27);
    EXPECT_EQ(text_pin_font_size(rows({20, 30, 40, 50}), 1.0), 36); // the upper middle: 40
    EXPECT_EQ(text_pin_font_size(rows({30}), 2.0), 54);
    EXPECT_EQ(text_pin_font_size(rows({5}), 1.0), 12);
    EXPECT_EQ(text_pin_font_size(rows({200}), 1.0), 72);
    EXPECT_EQ(text_pin_font_size(rows({30}), 0.0), 27);
}

} // namespace
} // namespace velqa::test
