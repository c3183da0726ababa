#pragma once
// Planning the translated paragraphs of one image together: one after another in reading order,
// each keeping clear of the text of those before it, and paragraphs that stand one after another
// in text of one size set at one size, so that a page of even body text stays even in place.

#include "translation_ui/overlay_layout.h"

namespace velqa {

// For each block, the first block of its run: the blocks one after another whose source text has
// one size (within a pixel or a tenth). A tilted or vertical block stands alone.
QList<int> overlay_size_runs(const QList<OverlayTextBlock>& blocks);

// Plans the blocks into `painted` (resized to the blocks) from the start of the run `first` is
// in; the plans before it stay. A run's translated paragraphs share one pixel size, the smallest
// at which each of them fits on its own, so none overflows its box. The same plans as planning
// every block afresh.
void plan_overlay_blocks(const QImage& image, const QList<OverlayTextBlock>& blocks, const QString& target_language,
                         QList<std::optional<OverlayPaintedBlock>>& painted, int first,
                         OverlayPlanCache* cache = nullptr);

} // namespace velqa
