// Overlay blocks from recognised lines: which lines are used, tilted and vertical lines on their
// own, paragraphs in reading order across columns, and the joined text.

#include "translation_ui/overlay_block_builder.h"

#include <QTransform>
#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>

namespace velqa {
namespace {

using overlay_blocks::LineRecord;

// Feeds made-up recognised lines to the overlay block builder and checks the blocks that come out.
// Small helpers build the lines from plain or turned rectangles and wrap them in a result, so each
// test can state its layout in pixels with y growing downwards. The first tests go through
// build_overlay_blocks as a whole; the next ones call its steps directly, which are the frame of a
// turned line, the joining of two texts and the order of paragraphs. The last test checks the
// block records themselves, their defaults and their way through a QVariant.
OcrLine box_line(const QString& text, const QRectF& r, bool vertical = false)
{
    OcrLine line;
    line.text = text;
    // The corners run clockwise on the screen from the top left. The order matters: the same
    // corners in reverse are refused as a frame further down.
    line.polygon = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    line.vertical = vertical;
    return line;
}

// A w x h line turned by `degrees` about its top-left corner at `origin`.
OcrLine turned_line(const QString& text, QPointF origin, double w, double h, double degrees)
{
    QTransform t;
    // The move is set before the turn because QTransform applies the later step to a point first:
    // the line turns about its own corner and is then moved. At 30 degrees from (100, 400) the far
    // end of a 300 px line lands near (359.8, 550).
    t.translate(origin.x(), origin.y());
    t.rotate(degrees);
    OcrLine line;
    line.text = text;
    line.polygon = {t.map(QPointF(0, 0)), t.map(QPointF(w, 0)), t.map(QPointF(w, h)), t.map(QPointF(0, h))};
    return line;
}

OcrResult result_of(QList<OcrLine> lines)
{
    OcrResult result;
    result.lines = std::move(lines);
    return result;
}

TEST(OverlayBlocks, OnlyUsableLinesBecomeBlocks)
{
    OcrLine no_polygon;
    no_polygon.text = "floating";
    const OcrResult unusable =
        result_of({box_line("", QRectF(0, 0, 100, 20)), box_line("   ", QRectF(0, 40, 100, 20)), no_polygon,
                   box_line("tiny", QRectF(0, 80, 1.5, 20)), box_line("flat", QRectF(0, 120, 100, 1.9))});
    EXPECT_TRUE(build_overlay_blocks(unusable).isEmpty());

    const QList<OverlayTextBlock> one =
        build_overlay_blocks(result_of({box_line("  Hello  ", QRectF(10, 10, 120, 24))}));
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].text, "Hello");
    // The text is trimmed in the list of source lines too, not just in the joined text.
    EXPECT_EQ(one[0].source_lines, QStringList{"Hello"});
    EXPECT_EQ(one[0].line_rects, QList<QRectF>{QRectF(10, 10, 120, 24)});
    EXPECT_EQ(one[0].rect, QRectF(10, 10, 120, 24));
    EXPECT_EQ(one[0].line_count, 1);
    EXPECT_EQ(one[0].line_height, 24);
    EXPECT_FALSE(one[0].oriented);
    EXPECT_TRUE(one[0].translation.isEmpty());
}

// Over 600 px a lean of 0.3 degrees drops the far end by about 3.1 px, less than a third of 20 px,
// or 6.7, so the line stays in the paragraph. At 30 degrees a 300 px line drops by 150 px and
// becomes a block of its own.
TEST(OverlayBlocks, TiltedAndVerticalLinesStandAloneWithTheirFrames)
{
    // A paragraph of three lines, the middle one tilted by less than a third of its height,
    // then a steep line and a vertical one.
    const QList<OverlayTextBlock> blocks = build_overlay_blocks(result_of({
        box_line("the first line of a paragraph that wraps", QRectF(40, 40, 600, 20)),
        turned_line("onto a second line that leans a little", QPointF(40, 68), 600, 20, 0.3),
        box_line("and ends on the third", QRectF(40, 98, 300, 20)),
        turned_line("steep", QPointF(100, 400), 300, 20, 30),
        box_line(QString::fromUtf16(u"\u7e26\u66f8\u304d"), QRectF(900, 40, 24, 200), true),
    }));
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks[0].line_count, 3);
    EXPECT_FALSE(blocks[0].oriented);
    EXPECT_EQ(blocks[0].text,
              "the first line of a paragraph that wraps onto a second line that leans a little and ends on the third");

    // Both single lines must carry a frame, whichever of the two comes first.
    for (const OverlayTextBlock& block : {blocks[1], blocks[2]}) {
        ASSERT_TRUE(block.oriented) << block.text.toStdString();
        const OrientedTextGeometry& g = *block.oriented;
        EXPECT_GT(g.width, 0);
        EXPECT_GT(g.height, 0);
        // The frame's corners land on the recognised ones.
        const QPointF corners[] = {{0, 0}, {g.width, 0}, {g.width, g.height}, {0, g.height}};
        // The transform takes the frame's own coordinates, with (0, 0) as its top left, to the
        // image. Corner i has to meet polygon point i, so a frame that is turned round or mirrored
        // would fail.
        for (int i = 0; i < 4; ++i) {
            const QPointF mapped = g.transform.map(corners[i]);
            EXPECT_NEAR(mapped.x(), g.polygon[i].x(), 1e-6);
            EXPECT_NEAR(mapped.y(), g.polygon[i].y(), 1e-6);
        }
    }
    // Found by its flag, since the order of the two single lines is not fixed by this test.
    const auto vertical =
        std::find_if(blocks.begin(), blocks.end(), [](const auto& b) { return b.oriented && b.oriented->vertical; });
    ASSERT_NE(vertical, blocks.end());
    EXPECT_EQ(vertical->text, QString::fromUtf16(u"\u7e26\u66f8\u304d"));
}

TEST(OverlayBlocks, OrientedGeometryRefusesWhatIsNotAConvexQuad)
{
    OcrLine line = box_line("x", QRectF(0, 0, 100, 20));
    line.vertical = true;
    EXPECT_TRUE(overlay_blocks::oriented_geometry_of_line(line)); // upright but vertical text
    line.vertical = false;
    EXPECT_FALSE(overlay_blocks::oriented_geometry_of_line(line)); // plain horizontal

    // With the last two corners swapped the outline runs (0, 0), (100, 0), (0, 20), (100, 20) and
    // crosses itself.
    OcrLine crossed = line; // a bow tie
    std::swap(crossed.polygon[2], crossed.polygon[3]);
    // Vertical text gets a frame even when its box is upright, as shown above. With the flag set,
    // a refusal can come from the shape alone; without it the line would be refused as plain
    // horizontal.
    crossed.vertical = true;
    EXPECT_FALSE(overlay_blocks::oriented_geometry_of_line(crossed));
    OcrLine three = line;
    three.polygon.removeLast();
    three.vertical = true;
    EXPECT_FALSE(overlay_blocks::oriented_geometry_of_line(three));
    OcrLine reversed = line; // counter-clockwise on screen
    std::reverse(reversed.polygon.begin(), reversed.polygon.end());
    reversed.vertical = true;
    EXPECT_FALSE(overlay_blocks::oriented_geometry_of_line(reversed));
}

TEST(OverlayBlocks, JoinedLineText)
{
    // A hyphen at the end of a line goes away when a letter stands before it and a small letter
    // follows, accented letters included. Otherwise it stays and a space is added. No space is
    // added next to a Chinese or Japanese character, even if just one side has one, nor after a
    // blank or an empty text.
    const std::tuple<const char16_t*, const char16_t*, const char16_t*> cases[] = {
        {u"inter-", u"national", u"international"},
        {u"well-", u"Known", u"well- Known"},
        {u"3-", u"d", u"3- d"}, // no letter before the hyphen
        {u"hello", u"world", u"hello world"},
        {u"\u4eca\u65e5\u306f", u"\u6674\u308c", u"\u4eca\u65e5\u306f\u6674\u308c"},
        {u"end ", u"start", u"end start"},
        {u"", u"only", u"only"},
        {u"\u00e9t\u00e9-", u"\u00e9t\u00e9", u"\u00e9t\u00e9\u00e9t\u00e9"},
        {u"word", u"\u4e2d\u6587", u"word\u4e2d\u6587"},
    };
    for (const auto& [text, line, joined] : cases)
        EXPECT_EQ(overlay_blocks::join_line_text(QString::fromUtf16(text), QString::fromUtf16(line)),
                  QString::fromUtf16(joined));
}

QList<LineRecord> records(const QList<std::pair<QString, QRectF>>& boxes)
{
    QList<LineRecord> out;
    // The last field is the record's place in the input: the size is read before the record is
    // added, so the first gets 0.
    for (const auto& [name, rect] : boxes)
        out.push_back({name, rect, std::nullopt, int(out.size())});
    return out;
}

QStringList names(const QList<LineRecord>& list)
{
    QStringList out;
    for (const LineRecord& r : list)
        out << r.text;
    return out;
}

// Two columns under a title, a figure across both, and one more row of each column; `scale`
// stretches the page sideways.
QList<LineRecord> two_column_page(double scale)
{
    // Only x and the width are stretched. At scale 1 the gutter runs from 400 to 560; at 30 it
    // runs from 12000 to 16800, past the 8192 px that 4096 bins of two pixels cover.
    const auto box = [&](double x, double y, double w) { return QRectF(x * scale, y, w * scale, 60); };
    // Listed out of order, so a result that merely keeps the input order fails.
    return records({{"R2", box(560, 200, 400)},
                    {"L1", box(0, 100, 400)},
                    {"title", box(0, 0, 960)},
                    {"L3", box(0, 300, 400)},
                    {"R1", box(560, 100, 400)},
                    {"R3", box(560, 300, 400)},
                    {"L2", box(0, 200, 400)},
                    {"figure", box(0, 400, 960)},
                    {"R4", box(560, 500, 400)},
                    {"L4", box(0, 500, 400)}});
}

TEST(OverlayBlocks, ParagraphsReadColumnByColumnOnPagesOfAnyWidth)
{
    // The title and the figure span both columns and divide the page: the left column is read down
    // to the figure, then the right one, and the fourth row starts anew below it.
    const QStringList expected = {"title", "L1", "L2", "L3", "R1", "R2", "R3", "figure", "L4", "R4"};
    for (const double scale : {1.0, 30.0}) { // 30: the gutter lies beyond 4096 two-pixel bins
        // Built anew for each scale, because order_paragraphs sorts the list in place.
        QList<LineRecord> page = two_column_page(scale);
        overlay_blocks::order_paragraphs(page);
        EXPECT_EQ(names(page), expected) << scale;
    }

    // Three paragraphs, or a page narrower than 40 px: top to bottom, then left to right.
    QList<LineRecord> three =
        records({{"b", QRectF(500, 10, 100, 20)}, {"a", QRectF(0, 10, 100, 20)}, {"c", QRectF(0, 50, 100, 20)}});
    overlay_blocks::order_paragraphs(three);
    // "a" and "b" both start at y = 10, so x decides between them; "c" lies lower and comes last.
    EXPECT_EQ(names(three), (QStringList{"a", "b", "c"}));
    // Four paragraphs, so their number alone would allow columns, but the boxes span just 0 to 30
    // px and the width rule applies.
    QList<LineRecord> narrow = records({{"d", QRectF(20, 90, 10, 10)},
                                        {"c", QRectF(20, 60, 10, 10)},
                                        {"b", QRectF(0, 30, 10, 10)},
                                        {"a", QRectF(0, 0, 10, 10)}});
    overlay_blocks::order_paragraphs(narrow);
    EXPECT_EQ(names(narrow), (QStringList{"a", "b", "c", "d"}));
}

TEST(OverlayBlockRecords, DefaultsAndTheListTravelsAsAValue)
{
    const OverlayPaintedBlock painted;
    EXPECT_TRUE(painted.rect.isEmpty());
    EXPECT_TRUE(painted.cover.isNull());
    EXPECT_TRUE(painted.cover_region.isEmpty());
    EXPECT_TRUE(painted.lines.isEmpty() && painted.line_rects.isEmpty() && painted.baselines.isEmpty());
    // An invalid colour marks a background that has not been set, which black or white could not
    // express.
    EXPECT_FALSE(painted.background.isValid());
    EXPECT_TRUE(painted.transform.isIdentity());
    EXPECT_EQ(painted.alignment, Qt::AlignLeft);

    OverlayTextBlock block;
    block.text = "Hello";
    block.line_count = 1;
    block.oriented = OrientedTextGeometry{QPolygonF(QRectF(0, 0, 10, 2)), 10, 2, QTransform(), true};
    // The list has to be a type that Qt's meta-type system can copy, as queued signals also demand
    // of their arguments.
    const QVariant carried = QVariant::fromValue(QList<OverlayTextBlock>{block});
    ASSERT_TRUE(QMetaType::fromType<QList<OverlayTextBlock>>().isValid());
    const auto back = carried.value<QList<OverlayTextBlock>>();
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].text, "Hello");
    // The optional frame must survive the trip with its contents, not just the plain fields.
    ASSERT_TRUE(back[0].oriented);
    EXPECT_TRUE(back[0].oriented->vertical);
}

} // namespace
} // namespace velqa
