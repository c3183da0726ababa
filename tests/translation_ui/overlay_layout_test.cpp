// Planning a translation over its source text: when nothing is painted, how a one-line block
// grows sideways and how it is aligned, the free part of a cut band, the font sizes tried, one
// size for the paragraphs of a page in text of one size, and the font families by language.

#include "translation_ui/overlay_block_builder.h"
#include "translation_ui/overlay_layout.h"
#include "translation_ui/overlay_page_plan.h"
#include "translation_ui/overlay_painting.h"

#include "tests/support/log_capture.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

namespace velqa {
namespace {

using namespace overlay_layout;

// A white page with a dark bar where each block's source text stands.
QImage page(const QList<QRectF>& texts, QSize size = QSize(800, 300))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    for (const QRectF& r : texts)
        for (double x = r.x() + 2; x < r.right() - 2; x += 6)
            p.fillRect(QRectF(x, r.y() + 3, 3, r.height() - 6), Qt::black);
    return image;
}

OverlayTextBlock one_line(const QString& text, const QRectF& box, const QString& translation)
{
    OverlayTextBlock b;
    b.text = text;
    b.source_lines = {text};
    b.rect = box;
    b.line_rects = {box};
    b.line_count = 1;
    b.line_height = box.height();
    b.translation = translation;
    return b;
}

TEST(OverlayPlan, NothingPaintedForUnchangedOrClippedBlocks)
{
    const QRectF box(100, 100, 200, 24);
    const QImage image = page({box});
    test::LogCapture log;
    EXPECT_FALSE(plan_overlay_block(image, {one_line("Hello", box, " Hello ")}, 0, "en", {}));
    EXPECT_FALSE(plan_overlay_block(image, {one_line("Hello", box, "")}, 0, "en", {}));
    EXPECT_FALSE(plan_overlay_block(QImage(), {one_line("Hello", box, "Hallo")}, 0, "en", {}));
    EXPECT_FALSE(plan_overlay_block(image, {one_line("Hello", box, "Hallo")}, 1, "en", {}));
    EXPECT_FALSE(log.text().contains("no room for the translation"));

    const QRectF off_edge(799, 100, 50, 24); // 1 px inside the image
    EXPECT_FALSE(plan_overlay_block(image, {one_line("Hello", off_edge, "Hallo")}, 0, "en", {}));
    EXPECT_TRUE(log.text().contains("no room for the translation of paragraph 0"));
}

TEST(OverlayPlan, AOneLineBlockGrowsRightThenLeftAndAlignsByWhereItGrew)
{
    const QString longer = "A considerably longer translation of a short label";
    struct Case {
        const char* name;
        QRectF box;
        QList<QRectF> taken;
        int alignment;
    };
    const Case cases[] = {
        {"room on the right", QRectF(60, 100, 120, 24), {}, Qt::AlignLeft},
        {"wall on the right", QRectF(500, 100, 120, 24), {QRectF(640, 100, 100, 24)}, Qt::AlignHCenter},
        {"at the right edge", QRectF(680, 100, 120, 24), {}, Qt::AlignRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = page({c.box});
        const auto planned = plan_overlay_block(image, {one_line("Label", c.box, longer)}, 0, "en", c.taken);
        ASSERT_TRUE(planned);
        EXPECT_EQ(planned->alignment, c.alignment);
        EXPECT_EQ(planned->lines, QStringList{longer});
        EXPECT_GT(planned->rect.width(), c.box.width());
        EXPECT_GE(planned->rect.left(), 0);
        EXPECT_LE(planned->rect.right(), image.width());
        // The grown block keeps the gap of half its height before the wall on its row.
        for (const QRectF& wall : c.taken)
            EXPECT_LE(planned->rect.right(), wall.left() - 12 + 1);
        EXPECT_EQ(planned->background, QColor(Qt::white));
        EXPECT_EQ(planned->text_color, QColor(Qt::black));
        EXPECT_FALSE(planned->cover_region.isEmpty());
    }
}

TEST(OverlayPlan, FontSizesStayWithinTheirBoundsAndShortLabelsNeverGrowDown)
{
    // A huge box: the size stops at 96.
    const QRectF huge(20, 20, 760, 260);
    const auto big = plan_overlay_block(page({huge}), {one_line("Big", huge, "Grand")}, 0, "en", {});
    ASSERT_TRUE(big);
    EXPECT_EQ(big->font.pixelSize(), MAX_PIXEL_SIZE);

    // A short label in a small box with room below keeps one line in its own height.
    const QRectF label(100, 40, 60, 16);
    const auto small = plan_overlay_block(page({label}), {one_line("Open file", label, "Datei öffnen jetzt")}, 0, "de",
                                          {QRectF(170, 40, 200, 16)});
    ASSERT_TRUE(small);
    EXPECT_EQ(small->lines.size(), 1);
    EXPECT_LE(small->rect.bottom(), label.bottom() + 0.01);
    EXPECT_LE(small->font.pixelSize(), 16);
}

OverlayTextBlock paragraph(const QStringList& lines, QPointF at, double width, double pitch, const QString& translation)
{
    OverlayTextBlock b;
    b.source_lines = lines;
    b.text = lines.join(u' ');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRectF box(at.x(), at.y() + double(i) * pitch, i + 1 == lines.size() ? width / 2 : width, 20);
        b.line_rects.push_back(box);
        b.rect = b.rect.isNull() ? box : b.rect.united(box);
    }
    b.line_count = int(lines.size());
    b.line_height = 20;
    b.translation = translation;
    return b;
}

TEST(OverlayPlan, ParagraphsWithRoomAreSetAtTheSizeOfTheirSource)
{
    // Three paragraphs of three lines one below the other, planned in order as the overlay does,
    // each later one keeping clear of the text of those before it. Each translation is about as
    // long as its source and fills two of its three lines at the source's size, so none may
    // come out much smaller: a wrapped line's breaking space used to count towards its width
    // and turn down sizes at which the text fits.
    const QStringList lines = {"The members met on Sunday to plan", "the new beds along the north wall",
                               "of the garden."};
    const QStringList translations = {
        "Die Mitglieder trafen sich am Sonntag, um die neuen Beete an der Nordwand des Gartens zu planen.",
        "Les membres se sont réunis dimanche pour prévoir les nouveaux parterres du mur nord.",
        "I soci si sono riuniti domenica per progettare le nuove aiuole lungo il muro nord.",
    };
    QList<OverlayTextBlock> blocks;
    QList<QRectF> boxes;
    for (int p = 0; p < 3; ++p) {
        blocks.push_back(paragraph(lines, QPointF(40, 30 + p * 110), 420, 28, translations[p]));
        boxes += blocks.back().line_rects;
    }
    const QImage image = page(boxes, QSize(600, 380));
    QList<QRectF> taken;
    for (int i = 0; i < blocks.size(); ++i) {
        const auto planned = plan_overlay_block(image, blocks, i, "de", taken);
        ASSERT_TRUE(planned) << i;
        const int source_size = int(estimate_pixel_size(blocks[i]));
        EXPECT_GE(planned->font.pixelSize(), source_size - 1) << i << ": " << planned->lines.join(u'|').toStdString();
        EXPECT_LE(planned->lines.size(), 3);
        for (const QString& line : planned->lines)
            EXPECT_FALSE(line.endsWith(u' ')) << i;
        taken << painted_block_rects(*planned);
    }
}

TEST(OverlayPlan, ACacheKeptAcrossPlansGivesThePlansMadeWithoutIt)
{
    // Two columns of three paragraphs, planned in order with one cache, then again after the
    // first translation changed (as a flush does): every plan is the one made afresh.
    const QStringList lines = {"The members met on Sunday to plan", "the new beds along the north wall",
                               "of the garden."};
    QList<OverlayTextBlock> blocks;
    QList<QRectF> boxes;
    for (int p = 0; p < 6; ++p) {
        blocks.push_back(paragraph(lines, QPointF(p < 3 ? 30 : 520, 30 + (p % 3) * 110), 420, 28,
                                   QStringLiteral("Paragraphe %1 traduit, un peu plus long que l'original").arg(p)));
        boxes += blocks.back().line_rects;
    }
    const QImage image = page(boxes, QSize(980, 380));
    OverlayPlanCache cache;
    for (const QString& first :
         {QStringLiteral("Court"), QStringLiteral("Un autre texte, bien plus long que le premier, sur trois lignes")}) {
        blocks[0].translation = first;
        QList<QRectF> taken_fresh, taken_cached;
        for (int i = 0; i < blocks.size(); ++i) {
            const auto fresh = plan_overlay_block(image, blocks, i, "fr", taken_fresh);
            const auto cached = plan_overlay_block(image, blocks, i, "fr", taken_cached, &cache);
            ASSERT_TRUE(fresh && cached) << i;
            EXPECT_EQ(cached->cover_region, fresh->cover_region) << i;
            EXPECT_EQ(cached->background, fresh->background) << i;
            EXPECT_EQ(cached->text_color, fresh->text_color) << i;
            EXPECT_EQ(cached->font, fresh->font) << i;
            EXPECT_EQ(cached->lines, fresh->lines) << i;
            EXPECT_EQ(cached->baselines, fresh->baselines) << i;
            EXPECT_EQ(cached->rect, fresh->rect) << i;
            taken_fresh << painted_block_rects(*fresh);
            taken_cached << painted_block_rects(*cached);
        }
    }
    EXPECT_EQ(cache.surroundings.size(), blocks.size());
}

TEST(OverlayPagePlan, ParagraphsOfOneSourceSizeShareTheSmallestSizeEachFitsAt)
{
    // A heading over three paragraphs of one size whose translations differ in length: planned
    // one by one the paragraphs come out at different sizes; planned as a page they all take
    // the smallest of those, the heading keeps its own, and no text leaves its room or meets
    // another's. Translations arriving one at a time end in the same plans.
    const QStringList lines = {"The members met on Sunday to plan", "the new beds along the north wall",
                               "of the garden."};
    const QStringList translations = {
        "Les membres se sont réunis dimanche.",
        "Les membres se sont réunis dimanche pour prévoir les nouveaux parterres le long du mur nord du "
        "jardin et pour se partager les graines.",
        "Les membres se sont réunis dimanche pour prévoir les nouveaux parterres le long du mur nord du "
        "jardin, pour se partager les graines, pour tailler les haies, pour réparer la clôture du verger et "
        "pour fixer la date de la prochaine fête des plantes.",
    };
    QList<OverlayTextBlock> blocks{one_line("Garden news", QRectF(40, 16, 300, 44), "Nouvelles du jardin")};
    QList<QRectF> boxes{blocks[0].rect};
    for (int p = 0; p < 3; ++p) {
        blocks.push_back(paragraph(lines, QPointF(40, 80 + p * 110), 420, 28, translations[p]));
        boxes += blocks.back().line_rects;
    }
    const QImage image = page(boxes, QSize(600, 400));

    QList<int> alone;
    QList<QRectF> taken;
    for (int i = 0; i < blocks.size(); ++i) {
        const auto planned = plan_overlay_block(image, blocks, i, "fr", taken);
        ASSERT_TRUE(planned) << i;
        alone << planned->font.pixelSize();
        taken << painted_block_rects(*planned);
    }
    const int smallest = *std::min_element(alone.begin() + 1, alone.end());
    ASSERT_NE(smallest, *std::max_element(alone.begin() + 1, alone.end())); // the fixture has uneven fits

    QList<std::optional<OverlayPaintedBlock>> painted;
    plan_overlay_blocks(image, blocks, "fr", painted, 0);
    ASSERT_EQ(painted.size(), blocks.size());
    QList<QRectF> earlier;
    for (int i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(painted[i]);
        EXPECT_EQ(painted[i]->font.pixelSize(), i == 0 ? alone[0] : smallest);
        for (const QRectF& text : painted_block_rects(*painted[i])) {
            EXPECT_TRUE(painted[i]->rect.adjusted(-1, -1, 1, 1).contains(text));
            for (const QRectF& other : earlier)
                EXPECT_FALSE(text.intersects(other));
        }
        earlier << painted_block_rects(*painted[i]);
    }

    QList<OverlayTextBlock> arriving = blocks;
    for (OverlayTextBlock& b : arriving)
        b.translation.clear();
    QList<std::optional<OverlayPaintedBlock>> gradual;
    OverlayPlanCache cache;
    for (int i = 0; i < blocks.size(); ++i) {
        arriving[i].translation = blocks[i].translation;
        plan_overlay_blocks(image, arriving, "fr", gradual, i, &cache);
    }
    for (int i = 0; i < blocks.size(); ++i) {
        ASSERT_TRUE(gradual[i]) << i;
        EXPECT_EQ(gradual[i]->font, painted[i]->font) << i;
        EXPECT_EQ(gradual[i]->lines, painted[i]->lines) << i;
        EXPECT_EQ(gradual[i]->baselines, painted[i]->baselines) << i;
        EXPECT_EQ(gradual[i]->cover_region, painted[i]->cover_region) << i;
    }
}

// Text drawn with Qt at its own pixel size and weight, each line's block boxed as a recogniser
// boxes it.
struct DrawnLine {
    QString text;
    QPointF baseline;
    int px;
    bool bold;
    QString translation;
};

QImage drawn_page(const QList<DrawnLine>& lines, QSize size, QList<OverlayTextBlock>& blocks)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QColor(20, 20, 20));
    for (const DrawnLine& line : lines) {
        QFont font = painter.font();
        font.setPixelSize(line.px);
        font.setBold(line.bold);
        painter.setFont(font);
        painter.drawText(line.baseline, line.text);
        const QFontMetricsF metrics(font);
        const QRectF box(line.baseline.x() - 2, line.baseline.y() - metrics.ascent() - 2,
                         metrics.horizontalAdvance(line.text) + 4, metrics.height() + 4);
        blocks << one_line(line.text, box, line.translation);
    }
    return image;
}

TEST(OverlayPagePlan, AHeadingThatWouldShrinkBelowTheBodyGrowsInsteadAndStaysBold)
{
    // A short bold heading near the right edge whose translation is three times as long: alone
    // it fits its row only below the body's size; held above the body it takes a second line.
    QList<OverlayTextBlock> blocks;
    const QImage image = drawn_page(
        {{"Garden news", QPointF(240, 44), 26, true, "Les nouvelles du jardin communautaire et de ses membres"},
         {"The members met on Sunday.", QPointF(24, 150), 16, false, "Les membres se sont réunis dimanche."}},
        QSize(420, 240), blocks);
    const std::optional<OverlayPaintedBlock> alone = plan_overlay_block(image, blocks, 0, "fr", {});
    ASSERT_TRUE(alone);
    ASSERT_LE(alone->font.pixelSize(), 16); // the fixture shrinks the heading on its own

    QList<std::optional<OverlayPaintedBlock>> painted;
    plan_overlay_blocks(image, blocks, "fr", painted, 0);
    ASSERT_TRUE(painted[0] && painted[1]);
    EXPECT_TRUE(painted[0]->font.bold());
    EXPECT_FALSE(painted[1]->font.bold());
    EXPECT_EQ(painted[1]->font.pixelSize(), 16);
    EXPECT_GT(painted[0]->font.pixelSize(), painted[1]->font.pixelSize());
    EXPECT_GE(painted[0]->lines.size(), 2);
    EXPECT_EQ(painted[0]->lines.join(u' '), blocks[0].translation);
    for (const QRectF& text : painted_block_rects(*painted[0])) {
        EXPECT_TRUE(QRectF(image.rect()).contains(text));
        for (const QRectF& body : painted_block_rects(*painted[1]))
            EXPECT_FALSE(text.intersects(body));
    }
}

TEST(OverlayPagePlan, RolesAreTheBlocksOfOneSourceSizeWhereverTheyStand)
{
    // One-line blocks in wide boxes: the source size follows the box height (about 0.73 of it).
    const auto blocks_of_heights = [](const QList<double>& heights) {
        QList<OverlayTextBlock> blocks;
        double y = 10;
        for (const double h : heights) {
            blocks << one_line("Label", QRectF(10, y, 600, h), "Etiquette");
            y += h + 20;
        }
        return blocks;
    };
    struct Case {
        const char* name;
        QList<double> heights;
        QList<int> runs;
    };
    const Case cases[] = {
        {"one size", {30.6, 30.6, 30.6}, {0, 0, 0}},
        {"a pixel apart", {30.6, 32, 30.6}, {0, 0, 0}},
        {"a heading between", {30.6, 30.6, 48.4, 30.6}, {0, 0, 2, 0}},
        {"two sizes taking turns", {30.6, 48.4, 30.6, 48.4}, {0, 1, 0, 1}},
        {"two headings together", {48.4, 48.4, 30.6}, {0, 0, 2}},
        // Two pixels apart each, but the third is too far from the first.
        {"sizes drifting apart", {30.6, 33.4, 36.1, 38.8}, {0, 0, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(overlay_size_runs(blocks_of_heights(c.heights)), c.runs);
    }
    QList<OverlayTextBlock> with_tilted = blocks_of_heights({30.6, 30.6, 30.6});
    with_tilted[1].oriented = OrientedTextGeometry{};
    EXPECT_EQ(overlay_size_runs(with_tilted), (QList<int>{0, 1, 0}));
    EXPECT_TRUE(overlay_size_runs({}).isEmpty());
}

TEST(OverlayPlan, ALineBreakInAOneLineBlockIsPlacedOnlyByWrapping)
{
    const QRectF box(100, 100, 400, 60);
    const auto planned =
        plan_overlay_block(page({box}), {one_line("Two words", box, "First line\nsecond line")}, 0, "en", {});
    ASSERT_TRUE(planned);
    EXPECT_EQ(planned->lines, (QStringList{"First line", "second line"}));
    EXPECT_EQ(planned->baselines.size(), 2);
    EXPECT_LT(planned->baselines[0].y(), planned->baselines[1].y());
}

TEST(OverlayLayout, AlignmentOfSeveralLines)
{
    struct Case {
        const char* name;
        QList<QRectF> boxes;
        int alignment;
    };
    const Case cases[] = {
        {"left edges line up", {{0, 0, 400, 20}, {0, 28, 300, 20}, {0, 56, 200, 20}}, Qt::AlignLeft},
        {"centred", {{0, 0, 400, 20}, {50, 28, 300, 20}, {100, 56, 200, 20}}, Qt::AlignHCenter},
        {"right edges line up", {{0, 0, 400, 20}, {100, 28, 300, 20}, {200, 56, 200, 20}}, Qt::AlignRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayTextBlock block;
        block.text = "one two three";
        block.source_lines = {"one", "two", "three"};
        block.line_rects = c.boxes;
        block.line_count = 3;
        block.line_height = 20;
        block.rect = QRectF(0, 0, 400, 76);
        OverlayPaintedBlock painted;
        painted.rect = block.rect;
        painted.cover = block.rect.toAlignedRect();
        painted.text = "uno dos tres cuatro cinco seis siete ocho";
        ASSERT_TRUE(lay_out(painted, block, overlay_font_family("es"), {}, {}));
        EXPECT_EQ(painted.alignment, c.alignment);
        EXPECT_GE(painted.lines.size(), 1);
        EXPECT_EQ(painted.baselines.size(), painted.lines.size());
    }
}

TEST(OverlayLayout, FreeSlotInACutBand)
{
    const QRectF band(0, 0, 300, 20);
    // Cut in the middle: the side under the line box wins, whichever is wider.
    const QRegion middle(QRect(100, 0, 40, 20));
    EXPECT_EQ(free_slot_in_band(band, QRectF(150, 0, 100, 20), middle), QRectF(140, 0, 160, 20));
    EXPECT_EQ(free_slot_in_band(band, QRectF(10, 0, 60, 20), middle), QRectF(0, 0, 100, 20));
    // No side under the line: the widest.
    EXPECT_EQ(free_slot_in_band(band, QRectF(400, 0, 10, 20), middle), QRectF(140, 0, 160, 20));
    // A sliver that blocks less than 0.3 of the band's height does not cut it.
    EXPECT_EQ(free_slot_in_band(band, band, QRegion(QRect(100, 0, 40, 5))), band);
    // Fully blocked: nothing.
    EXPECT_EQ(free_slot_in_band(band, band, QRegion(QRect(0, 0, 300, 20))), QRectF(0, 0, 0, 0));
    EXPECT_EQ(free_slot_in_band(band, band, QRegion()), band);
}

TEST(OverlayLayout, WrappingAndFontFamilies)
{
    const QFont font = overlay_font(overlay_font_family("en"), 16);
    EXPECT_EQ(font.pixelSize(), 16);
    EXPECT_EQ(overlay_font("x", 500).pixelSize(), 96);
    EXPECT_EQ(overlay_font("x", 0).pixelSize(), 1);
    EXPECT_TRUE(wrap_text_lines("some text", font, {}, false).isEmpty());
    const QStringList wrapped = wrap_text_lines("alpha beta gamma delta\n\nepsilon", font, {80}, false);
    ASSERT_GE(wrapped.size(), 3);
    EXPECT_EQ(wrapped.last(), "epsilon");
    EXPECT_EQ(wrapped.join(QString()).remove(u' '), "alphabetagammadeltaepsilon");
    // Anywhere: a word longer than the width is cut inside.
    EXPECT_GT(wrap_text_lines("Donaudampfschifffahrt", font, {40}, true).size(), 1);

    // The script's family is used when it is installed; any letter case.
    for (const char* code : {"zh-TW", "ZH-HANT", "zh-hk"})
        EXPECT_TRUE(overlay_font_family(code).contains("TC")) << code;
    EXPECT_TRUE(overlay_font_family("zh-CN").contains("SC"));
    EXPECT_TRUE(overlay_font_family("ja").contains("JP"));
    EXPECT_TRUE(overlay_font_family("ko").contains("KR"));
    const QString latin = overlay_font_family("fr");
    EXPECT_FALSE(latin.isEmpty());
    EXPECT_EQ(QFontInfo(QFont(latin)).family().toLower(), latin.toLower());
}

// A part of two columns of small regular print, one paragraph each, with one word set bold, as the
// recogniser boxes its lines: the right column a pixel higher. Each paragraph reads left column
// first, keeps the regular weight, and only the bold word is bold; drawn bold throughout, the
// paragraphs are bold and name no word.
struct TwoColumnPart {
    QImage image;
    QList<OverlayTextBlock> blocks;
};

TwoColumnPart two_column_part(int px, bool bold_throughout)
{
    static const QStringList texts = {"The weekly review of the storage account was sent to every customer",
                                      "after the changes in the delivery schedule were approved by the team",
                                      "and the printer settings kept on the network folder for the evening."};
    TwoColumnPart part{QImage(1400, 200, QImage::Format_RGB32), {}};
    part.image.fill(Qt::white);
    QPainter painter(&part.image);
    painter.setPen(QColor(20, 20, 20));
    QFont font = painter.font();
    font.setPixelSize(px);
    font.setBold(bold_throughout);
    QFont bold = font;
    bold.setBold(true);
    const QFontMetricsF metrics(font);
    OcrResult result;
    for (const int column : {0, 1})
        for (int l = 0; l < 3; ++l) {
            const double x = 40 + column * 680, baseline = 60 + l * px * 1.5 - column;
            const QString& text = texts[l];
            if (l == 2 && !bold_throughout) {
                const QString before = "and the ", word = "printer";
                painter.setFont(font);
                painter.drawText(QPointF(x, baseline), before);
                const double at = x + metrics.horizontalAdvance(before);
                painter.setFont(bold);
                painter.drawText(QPointF(at, baseline), word);
                painter.setFont(font);
                painter.drawText(QPointF(at + QFontMetricsF(bold).horizontalAdvance(word), baseline),
                                 text.mid(before.size() + word.size()));
            } else {
                painter.setFont(font);
                painter.drawText(QPointF(x, baseline), text);
            }
            const double right = x + metrics.horizontalAdvance(text) + 1;
            const double top = baseline - metrics.ascent() - 1, bottom = baseline + metrics.descent() + 1;
            OcrLine line;
            line.text = text;
            line.polygon = {QPointF(x - 1, top), QPointF(right, top), QPointF(right, bottom), QPointF(x - 1, bottom)};
            result.lines << line;
        }
    part.blocks = build_overlay_blocks(result);
    return part;
}

TEST(OverlaySurroundings, SmallRegularPrintStaysRegularAndABoldWordInItIsFound)
{
    for (const int px : {11, 12, 13, 14, 16, 18})
        for (const bool bold_throughout : {false, true}) {
            SCOPED_TRACE(testing::Message() << px << " px" << (bold_throughout ? ", bold" : ""));
            const TwoColumnPart part = two_column_part(px, bold_throughout);
            ASSERT_EQ(part.blocks.size(), 2);
            EXPECT_LT(part.blocks[0].rect.left(), part.blocks[1].rect.left()) << "the left column first";
            for (int i = 0; i < 2; ++i) {
                const OverlayPlanCache::Surroundings around = overlay_surroundings(part.image, part.blocks, i);
                EXPECT_EQ(around.bold, bold_throughout) << i;
                EXPECT_EQ(around.bold_words, bold_throughout ? QStringList() : QStringList{"printer"}) << i;
            }
        }
}

} // namespace
} // namespace velqa
