// Colours sampled for a translation painted in place, the fill's growth over glyph fringes, and
// the painting order of blocks.

#include "translation_ui/overlay_painting.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace velqa {
namespace {

QImage canvas(int w, int h, QColor fill)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

PixelSampler sampler_of(const QImage& image)
{
    return {image, QTransform(), QRegion()};
}

// Black strokes on white, like a word: vertical bars two pixels wide every six pixels.
QImage word_on(QColor background, QColor ink, const QRect& area)
{
    QImage image = canvas(200, 100, background);
    QPainter p(&image);
    for (int x = area.left(); x + 1 <= area.right(); x += 6)
        p.fillRect(QRect(x, area.top() + 2, 2, area.height() - 4), ink);
    return image;
}

TEST(OverlayColours, FillAndTextOfPlainText)
{
    const QRect area(20, 20, 120, 30);
    const QImage image = word_on(Qt::white, Qt::black, area);
    const QColor fill = sample_background_color(sampler_of(image), area, {});
    EXPECT_EQ(fill, QColor(Qt::white));
    EXPECT_EQ(pick_text_color(sampler_of(image), area, fill), QColor(Qt::black));

    // Faint text, less than 181 away from the fill: the fallbacks by the fill's lightness.
    const QImage faint = word_on(QColor(240, 240, 240), QColor(200, 200, 200), area);
    EXPECT_EQ(pick_text_color(sampler_of(faint), area, QColor(240, 240, 240)), QColor(32, 32, 32));
    const QImage faint_dark = word_on(QColor(30, 30, 40), QColor(60, 60, 70), area);
    EXPECT_EQ(pick_text_color(sampler_of(faint_dark), area, QColor(30, 30, 40)), QColor(Qt::white));

    // One pixel high or wide: rows y1 <= y < y2 only, so nothing is read.
    EXPECT_EQ(pick_text_color(sampler_of(image), QRect(20, 25, 120, 1), fill), QColor(32, 32, 32));
    EXPECT_EQ(pick_text_color(sampler_of(image), QRect(20, 20, 1, 30), fill), QColor(32, 32, 32));

    EXPECT_FALSE(sample_background_color(sampler_of(image), QRect(10, 10, 0, 5), {}).isValid());
    EXPECT_EQ(median_color({qRgb(1, 9, 5), qRgb(3, 7, 5), qRgb(2, 8, 6), qRgb(4, 6, 7)}), QColor(3, 8, 6));
    EXPECT_FALSE(median_color({}).isValid());
}

TEST(OverlayColours, TwoColoursOfSimilarWeightAreDecidedByTheBorder)
{
    // A highlighted word: the left 55 % yellow, the rest white; outside the area white, except a
    // yellow strip that falls into another block and so does not count.
    const QRect area(40, 30, 100, 20);
    QImage image = canvas(200, 100, Qt::white);
    QPainter p(&image);
    p.fillRect(QRect(40, 30, 55, 20), QColor(255, 230, 0));
    p.end();
    EXPECT_EQ(sample_background_color(sampler_of(image), area, {}), QColor(Qt::white));

    // The rows just above and below are yellow, the columns beside white: yellow wins, unless
    // those rows lie in other blocks, which leaves the columns to decide.
    QImage framed = image;
    QPainter q(&framed);
    q.fillRect(QRect(39, 29, 102, 1), QColor(255, 230, 0));
    q.fillRect(QRect(39, 50, 102, 1), QColor(255, 230, 0));
    q.end();
    EXPECT_EQ(sample_background_color(sampler_of(framed), area, {}), QColor(255, 230, 0));
    EXPECT_EQ(sample_background_color(sampler_of(framed), area, {QRect(0, 29, 200, 1), QRect(0, 50, 200, 1)}),
              QColor(Qt::white));
}

TEST(OverlayColours, SampledThroughAFrameAndAroundExcludedPixels)
{
    QImage image = canvas(40, 40, Qt::white);
    image.setPixel(10, 20, qRgb(1, 2, 3));
    QTransform shift;
    shift.translate(10, 20);
    EXPECT_EQ(sample_pixel({image, shift, QRegion()}, 0, 0), qRgb(1, 2, 3));
    EXPECT_FALSE(sample_pixel({image, shift, QRegion(10, 20, 1, 1)}, 0, 0));
    EXPECT_FALSE(sample_pixel({image, QTransform(), QRegion()}, 40, 0));
    EXPECT_FALSE(sample_pixel({image, QTransform(), QRegion()}, -1, 5));
}

TEST(OverlayCover, GrowsOverFringesAndStopsAtTheImageEdge)
{
    // Text whose anti-aliased fringe (grey, between black and white) reaches 4 px below its box.
    const QRect area(20, 20, 100, 20);
    QImage image = canvas(200, 60, Qt::white);
    QPainter p(&image);
    for (int y = 42; y < 46; ++y)
        for (int x = 22; x < 120; x += 4)
            p.fillRect(QRect(x, y, 1, 1), QColor(128, 128, 128));
    p.end();
    const QRect cover = grow_cover_rect(image, area, Qt::white, Qt::black, {}, 8);
    EXPECT_EQ(cover.top(), 18);    // the plain rows above stop it at once
    EXPECT_EQ(cover.bottom(), 45); // over the fringe rows, not past them
    EXPECT_EQ(cover.left(), 18);
    EXPECT_EQ(cover.right(), 121);

    // A red underline is ink but no blend of black into white: it stops the growth.
    QImage underlined = image;
    QPainter u(&underlined);
    u.fillRect(QRect(22, 42, 50, 1), QColor(255, 0, 0));
    u.end();
    EXPECT_EQ(grow_cover_rect(underlined, area, Qt::white, Qt::black, {}, 8).bottom(), 41);
    // A solid ink row (90 % or more) is text, not fringe.
    QImage solid = image;
    QPainter s(&solid);
    s.fillRect(QRect(0, 42, 200, 1), Qt::black);
    s.end();
    EXPECT_EQ(grow_cover_rect(solid, area, Qt::white, Qt::black, {}, 8).bottom(), 41);

    // At the image's edges the cover stays inside.
    const QRect edge = grow_cover_rect(image, QRect(0, 0, 200, 60), Qt::white, Qt::black, {}, 8);
    EXPECT_EQ(edge, image.rect());
}

TEST(OverlayDarkness, AverageGreyOfSixtyFourSamples)
{
    EXPECT_TRUE(is_dark_image(canvas(50, 50, QColor(20, 20, 20)), QRect(0, 0, 50, 50)));
    EXPECT_FALSE(is_dark_image(canvas(50, 50, QColor(200, 200, 200)), QRect(0, 0, 50, 50)));
    EXPECT_FALSE(is_dark_image(canvas(50, 50, Qt::black), QRect(60, 60, 10, 10))); // outside: empty
    EXPECT_TRUE(is_dark_image(canvas(50, 50, QColor(127, 127, 127)), QRect(-10, -10, 100, 100)));
    EXPECT_FALSE(is_dark_image(canvas(50, 50, QColor(128, 128, 128)), QRect(0, 0, 50, 50)));
}

TEST(OverlayPaint, FillsComeFirstAndTextStaysInItsBlock)
{
    QImage layer(120, 60, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QFont font;
    font.setPixelSize(20);
    OverlayPaintedBlock first;
    first.cover = QRect(0, 0, 60, 60);
    first.cover_region = QRegion(first.cover);
    first.background = Qt::white;
    first.text_color = Qt::black;
    first.font = font;
    first.lines = {"WWWWWWWW"}; // runs into the second block's area
    first.baselines = {QPointF(2, 40)};
    OverlayPaintedBlock second = first;
    second.cover = QRect(60, 0, 60, 60);
    second.cover_region = QRegion(second.cover);
    second.background = QColor(0, 0, 255);
    second.lines = {};
    second.baselines = {};
    paint_overlay_blocks(layer, {first, second}, QRegion());

    // The first block's text is clipped to it: the second block is pure fill.
    for (int y = 0; y < 60; ++y)
        for (int x = 60; x < 120; ++x)
            ASSERT_EQ(layer.pixel(x, y), QColor(0, 0, 255).rgba()) << x << "," << y;
    bool inked = false;
    for (int y = 0; y < 60 && !inked; ++y)
        for (int x = 0; x < 60 && !inked; ++x)
            inked = qRed(layer.pixel(x, y)) < 128;
    EXPECT_TRUE(inked);

    const QList<QRectF> rects = painted_block_rects(first);
    ASSERT_EQ(rects.size(), 1);
    EXPECT_LT(rects[0].top(), 40);
    EXPECT_GT(rects[0].right(), 60);
    EXPECT_TRUE(painted_block_rects(OverlayPaintedBlock()).isEmpty());

    // A default block paints nothing.
    QImage untouched(20, 20, QImage::Format_ARGB32_Premultiplied);
    untouched.fill(Qt::transparent);
    QImage painted = untouched;
    paint_overlay_blocks(painted, {OverlayPaintedBlock()}, QRegion());
    EXPECT_EQ(painted, untouched);
}

} // namespace
} // namespace velqa
