#pragma once
// Planning a tilted or vertical paragraph in its own upright frame: ordinary lines laid out in
// the frame, or one grapheme under the other for vertical text, each placement kept inside the
// part of the image that belongs to this line alone; the block's transform maps the upright
// layout back onto the slanted text when it is painted. Pure computation, any thread.

#include "translation_ui/overlay_block.h"

#include <QImage>

#include <functional>
#include <optional>

namespace velqa {

std::optional<OverlayPaintedBlock> plan_oriented_block(const QImage& image, const QList<OverlayTextBlock>& blocks,
                                                       int index, const QString& translation, const QString& family);

namespace overlay_layout {

using FitTest = std::function<bool(const QFont&, const QStringList& lines, const QList<QPointF>& baselines)>;

// The lines' boxes, mapped into the image, lie inside `available`.
bool fits_available_region(const QTransform& transform, const QRegion& available, const QFont& font,
                           const QStringList& lines, const QList<QPointF>& baselines);
bool lay_out_vertical(OverlayPaintedBlock& painted, const OverlayTextBlock& block, const QString& family,
                      const FitTest& accept);
// Grapheme clusters, without the ones that are blank.
QStringList split_graphemes(const QString& text);

} // namespace overlay_layout

} // namespace velqa
