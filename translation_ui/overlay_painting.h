#pragma once
// Painting a translation over its source text: the fill colour and the text colour sampled from
// the image, how far the fill must reach to hide the old glyphs' anti-aliased fringes, whether an
// area is dark, and the painting of planned blocks onto a layer (every fill before any text, each
// text clipped to its own block). Pure functions over images in memory, any thread.

#include "translation_ui/overlay_block.h"

#include <QImage>

#include <optional>

namespace velqa {

// What a colour sample reads: the image, the frame it is sampled in (identity, or an oriented
// block's frame) and the image pixels that never count.
struct PixelSampler {
    QImage image;
    QTransform transform;
    QRegion excluded;
};

std::optional<QRgb> sample_pixel(const PixelSampler& sampler, int x, int y);
// The fill for a block whose text covers `area` (frame pixels); `others` are other blocks' image
// rectangles, which do not count in the border test.
QColor sample_background_color(const PixelSampler& sampler, const QRect& area, const QList<QRect>& others);
QColor pick_text_color(const PixelSampler& sampler, const QRect& area, const QColor& background);
// The pixels to repaint for an ordinary block: `area` grown over the fringe lines around it.
QRect grow_cover_rect(const QImage& image, const QRect& area, const QColor& background, const QColor& text_color,
                      const QList<QRect>& others, int steps);
bool is_dark_image(const QImage& image, const QRect& area);
// The image rectangles the block's lines cover.
QList<QRectF> painted_block_rects(const OverlayPaintedBlock& block);
void paint_overlay_blocks(QImage& layer, const QList<OverlayPaintedBlock>& blocks, const QRegion& clip);

// The upper median of each channel; invalid for no pixel.
QColor median_color(const QList<QRgb>& pixels);
// The largest channel difference of red, green and blue.
int color_distance(QRgb a, QRgb b);

} // namespace velqa
