// Tilted and vertical paragraphs planned in their own frame: graphemes, the column of a vertical
// translation, and placements kept inside the line's own part of the image.

#include "translation_ui/overlay_layout.h"
#include "translation_ui/overlay_oriented.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace velqa {
namespace {

using namespace overlay_layout;

// A block of one line w x h in its frame, placed into the image by `t`.
OverlayTextBlock oriented_block(const QString& text, double w, double h, const QTransform& t, bool vertical,
                                const QString& translation)
{
    OverlayTextBlock b;
    b.text = text;
    b.source_lines = {text};
    b.translation = translation;
    const QPolygonF polygon = t.map(QPolygonF(QRectF(0, 0, w, h)));
    b.rect = polygon.boundingRect();
    b.line_rects = {b.rect};
    b.line_count = 1;
    b.line_height = b.rect.height();
    OrientedTextGeometry g;
    g.polygon = QPolygonF{polygon[0], polygon[1], polygon[2], polygon[3]};
    g.width = w;
    g.height = h;
    g.transform = t;
    g.vertical = vertical;
    b.oriented = g;
    return b;
}

QImage white(int w = 600, int h = 600)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

TEST(OrientedBlocks, GraphemesWithoutBlankClusters)
{
    EXPECT_EQ(split_graphemes(QString::fromUtf16(u"a\u0301b c")),
              (QStringList{QString::fromUtf16(u"a\u0301"), "b", "c"}));
    EXPECT_EQ(split_graphemes(QString::fromUtf16(u"\u7e26 \u66f8")),
              (QStringList{QString::fromUtf16(u"\u7e26"), QString::fromUtf16(u"\u66f8")}));
    EXPECT_TRUE(split_graphemes("   ").isEmpty());
}

TEST(OrientedBlocks, AVerticalColumnKeepsTheSourceCellsOrShrinksToFit)
{
    QTransform t;
    t.translate(300, 50);
    // Four source characters in a 30 x 160 column; a two-glyph translation keeps cells of 40.
    const OverlayTextBlock source = oriented_block(QString::fromUtf16(u"\u7e26\u66f8\u304d\u6587"), 30, 160, t, true,
                                                   QString::fromUtf16(u"\u7ad6\u5199"));
    const auto planned = plan_overlay_block(white(), {source}, 0, "zh-CN", {});
    ASSERT_TRUE(planned);
    EXPECT_EQ(planned->lines.size(), 2);
    ASSERT_EQ(planned->baselines.size(), 2);
    EXPECT_NEAR(planned->baselines[1].y() - planned->baselines[0].y(), 40, 1e-9);
    EXPECT_TRUE(planned->line_rects.isEmpty());
    EXPECT_EQ(planned->transform, t);
    EXPECT_LE(planned->font.pixelSize(), 31);

    // Twenty glyphs in the same column: the font shrinks until they fit.
    OverlayTextBlock crowded = source;
    crowded.translation = QString(20, QChar(0x5b57));
    const auto shrunk = plan_overlay_block(white(), {crowded}, 0, "zh-CN", {});
    ASSERT_TRUE(shrunk);
    EXPECT_EQ(shrunk->lines.size(), 20);
    EXPECT_LT(shrunk->font.pixelSize(), planned->font.pixelSize());
    EXPECT_LE(shrunk->font.pixelSize(), 9);
}

TEST(OrientedBlocks, ATiltedLineNeverWidensAndStaysInItsOwnArea)
{
    QTransform t;
    t.translate(100, 200);
    t.rotate(-20);
    const OverlayTextBlock tilted = oriented_block("Tilted text", 200, 30, t, false, "Texte incliné");
    const auto planned = plan_overlay_block(white(), {tilted}, 0, "fr", {});
    ASSERT_TRUE(planned);
    EXPECT_EQ(planned->rect, QRectF(0, 0, 200, 30));
    EXPECT_EQ(planned->transform, t);
    EXPECT_EQ(planned->background, QColor(Qt::white));
    EXPECT_TRUE(fits_available_region(t, planned->cover_region, planned->font, planned->lines, planned->baselines));
    // The same box moved past the frame does not fit the line's area.
    QList<QPointF> moved = planned->baselines;
    moved[0] += QPointF(0, 60);
    EXPECT_FALSE(fits_available_region(t, planned->cover_region, planned->font, planned->lines, moved));

    // A translation far longer than the frame is set smaller or wrapped, never wider.
    OverlayTextBlock longer = tilted;
    longer.translation = "Un texte incliné beaucoup plus long que la ligne reconnue";
    const auto small = plan_overlay_block(white(), {longer}, 0, "fr", {});
    ASSERT_TRUE(small);
    EXPECT_EQ(small->rect, QRectF(0, 0, 200, 30));
    EXPECT_LT(small->font.pixelSize(), planned->font.pixelSize());
}

TEST(OrientedBlocks, CoveredByItsNeighboursNothingIsPainted)
{
    QTransform t;
    t.translate(100, 100);
    t.rotate(30);
    const OverlayTextBlock tilted = oriented_block("Tilted", 120, 24, t, false, "Geneigt");
    OverlayTextBlock neighbour;
    neighbour.text = "cover";
    neighbour.rect = QRectF(40, 40, 260, 240); // over the whole dilated area
    neighbour.line_rects = {neighbour.rect};
    neighbour.line_count = 1;
    neighbour.line_height = 20;
    EXPECT_FALSE(plan_overlay_block(white(), {tilted, neighbour}, 0, "de", {}));
    EXPECT_TRUE(plan_overlay_block(white(), {tilted}, 0, "de", {}));
}

} // namespace
} // namespace velqa
