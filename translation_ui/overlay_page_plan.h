#pragma once
// Planning the translated paragraphs of one image together: one after another in reading order,
// each keeping clear of the text of those before it, the paragraphs in text of one size set at
// one size and headings above body text above small print, so that a page keeps its look.

#include "translation_ui/overlay_layout.h"

namespace velqa {

// For each block, the first block of its role: the blocks of the page whose source text has one
// size (within a pixel or a tenth), as a page's body paragraphs, its headings or its small print.
// A tilted or vertical block stands alone.
QList<int> overlay_size_runs(const QList<OverlayTextBlock>& blocks);

// Plans the blocks into `painted` (resized to the blocks) from the first block of the role `first`
// is in; the plans before it stay unless a role's size changes. A role's translated paragraphs
// share one pixel size, the smallest at which each of them fits on its own, so none overflows its
// box; a role of larger source text stays larger than one of smaller text (held above it, it
// grows into free space, or else the smaller role goes down). The same plans as planning every
// block afresh.
void plan_overlay_blocks(const QImage& image, const QList<OverlayTextBlock>& blocks, const QString& target_language,
                         QList<std::optional<OverlayPaintedBlock>>& painted, int first,
                         OverlayPlanCache* cache = nullptr);

} // namespace velqa
