#pragma once
// The tool bar's block size and kind reach the mosaic that a view has selected.

#include <QString>
#include <QVariant>

namespace velqa {

class CanvasView;

// True when the selected mosaic took the new block size (snapped to the offered sizes).
bool apply_mosaic_block_size(const QVariant& block_size, CanvasView* view);
// True when the selected mosaic changed to the kind named by style.
bool apply_mosaic_style(const QString& style, CanvasView* view);

} // namespace velqa
