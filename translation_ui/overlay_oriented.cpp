/*
 * Plans a block that has oriented geometry by laying its text out in an upright frame with its
 * corner at (0, 0), which the block's transform carries into the image. The polygon, slightly
 * widened and less the neighbours' shapes, gives the pixels the block may use; that one region
 * judges candidate placements and later becomes the painted cover. Horizontal text goes through
 * lay_out as a single line, vertical text through lay_out_vertical, both with the same fit test.
 * Colours are sampled last, once a placement exists.
 */
#include "translation_ui/overlay_oriented.h"

#include "translation_ui/overlay_layout.h"
#include "translation_ui/overlay_painting.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace overlay_layout {

namespace {

QRegion polygon_region(const QPolygonF& polygon)
{
    return QRegion(polygon.toPolygon(), Qt::OddEvenFill);
}

// Two pixels in every direction: the union with copies shifted one pixel sideways, then one
// pixel up and down, twice.
QRegion dilated(QRegion region)
{
    // The second union of a round works on what the first has already widened, so corners fill
    // too: a single pixel becomes 3 by 3, then 5 by 5.
    for (int round = 0; round < 2; ++round) {
        region = region.united(region.translated(-1, 0)).united(region.translated(1, 0));
        region = region.united(region.translated(0, -1)).united(region.translated(0, 1));
    }
    return region;
}

QRegion blocked_by_neighbours(const QList<OverlayTextBlock>& blocks, int index, const QRect& near)
{
    QRegion blocked;
    for (int i = 0; i < blocks.size(); ++i) {
        const OverlayTextBlock& b = blocks[i];
        if (i == index || !b.rect.toAlignedRect().intersects(near))
            continue;
        // A slanted neighbour blocks just its polygon; its bounding rectangle would also take the
        // empty corners beside the slant.
        blocked += b.oriented ? polygon_region(b.oriented->polygon) : QRegion(b.rect.toAlignedRect());
    }
    return blocked;
}

} // namespace

bool fits_available_region(const QTransform& transform, const QRegion& available, const QFont& font,
                           const QStringList& lines, const QList<QPointF>& baselines)
{
    const QFontMetricsF metrics(font);
    const qsizetype n = std::min(lines.size(), baselines.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QPolygonF box(metrics.boundingRect(lines[i]).translated(baselines[i]));
        if (!(polygon_region(transform.map(box)) - available).isEmpty())
            return false;
    }
    return true;
}

QStringList split_graphemes(const QString& text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        const QString cluster = text.mid(start, end - start);
        if (!cluster.trimmed().isEmpty())
            out << cluster;
        start = end;
    }
    return out;
}

bool lay_out_vertical(OverlayPaintedBlock& painted, const OverlayTextBlock& block, const QString& family,
                      const FitTest& accept)
{
    const QStringList glyphs = split_graphemes(painted.text);
    if (glyphs.isEmpty())
        return false;
    // A shorter translation keeps the source's cell height: glyphs the size of the recognised ones.
    const qsizetype n = std::max(glyphs.size(), split_graphemes(block.text).size());
    const QRectF& rect = painted.rect;
    // With a frame 100 high, five source graphemes and three translated ones, n is 5 and a cell is
    // 20: the column fills the top 60.
    const double cell = rect.height() / double(n);
    // A cell of 20 in a frame 24 wide starts the search at 21, so a font whose boxes are smaller
    // than its pixel size can still fill the cell. A start below 1 skips the loop and the call
    // fails.
    const int start = std::min(MAX_PIXEL_SIZE, int(std::floor(std::min(cell, rect.width()) * 1.05)));
    for (int px = start; px >= 1; --px) {
        const QFont font = overlay_font(family, px);
        const QFontMetricsF metrics(font);
        QList<QPointF> baselines;
        bool fits = true;
        for (qsizetype i = 0; i < glyphs.size() && fits; ++i) {
            const QRectF b = metrics.boundingRect(glyphs[i]);
            fits = b.width() <= rect.width() && b.height() <= cell;
            // Puts the centre of the glyph's box on the centre of its cell. In the first cell of
            // 20, a box from -16 to 4 has its centre at -6, so the baseline lands at 16.
            baselines.push_back(QPointF(rect.width() / 2 + rect.x() - (b.width() / 2 + b.x()),
                                        (double(i) + 0.5) * cell - (b.height() / 2 + b.y())));
        }
        // A glyph that did not fit ended the loop with baselines missing, so fits is tested before
        // accept sees the list. The painted block is changed on success alone.
        if (!fits || (accept && !accept(font, glyphs, baselines)))
            continue;
        painted.font = font;
        painted.lines = glyphs;
        painted.baselines = baselines;
        return true;
    }
    return false;
}

} // namespace overlay_layout

std::optional<OverlayPaintedBlock> plan_oriented_block(const QImage& image, const QList<OverlayTextBlock>& blocks,
                                                       int index, const QString& translation, const QString& family)
{
    using namespace overlay_layout;
    if (index < 0 || index >= blocks.size() || !blocks[index].oriented)
        return std::nullopt;
    const OverlayTextBlock& source = blocks[index];
    const OrientedTextGeometry& g = *source.oriented;
    const QRegion area = dilated(polygon_region(g.polygon)).intersected(image.rect());
    const QRegion blocked = blocked_by_neighbours(blocks, index, area.boundingRect().adjusted(-8, -8, 8, 8));
    const QRegion available = area - blocked;
    if (available.isEmpty())
        return std::nullopt;

    OverlayPaintedBlock painted;
    painted.text = translation;
    painted.rect = QRectF(0, 0, g.width, g.height);
    painted.cover = painted.rect.toAlignedRect();
    const FitTest accept = [&](const QFont& font, const QStringList& lines, const QList<QPointF>& baselines) {
        return fits_available_region(g.transform, available, font, lines, baselines);
    };
    bool placed = false;
    if (!g.vertical) {
        OverlayTextBlock upright;
        upright.text = source.text;
        upright.source_lines = {source.text};
        upright.rect = painted.rect;
        upright.line_rects = {painted.rect};
        upright.line_count = 1;
        upright.line_height = g.height;
        Growth growth;
        // No widening, and down and up left empty, hold the layout to the frame. Neighbours are
        // not passed as obstacles because accept checks them in image pixels.
        growth.sideways = [](int, bool) { return 0; };
        growth.accept = accept;
        placed = lay_out(painted, upright, family, {}, growth);
    } else {
        placed = lay_out_vertical(painted, source, family, accept);
    }
    if (!placed)
        return std::nullopt;
    painted.cover_region = available;
    painted.cover = available.boundingRect();
    painted.transform = g.transform;
    const PixelSampler sampler{image, g.transform, blocked};
    const QRect frame = painted.rect.toAlignedRect();
    // The sampler already skips the neighbours' pixels, so no other rectangles are passed. The
    // text colour is told by its difference from the background and has to come second.
    painted.background = sample_background_color(sampler, frame, {});
    painted.text_color = pick_text_color(sampler, frame, painted.background);
    return painted;
}

} // namespace velqa
