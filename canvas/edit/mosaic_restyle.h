#pragma once
// The tool bar's block size and kind reach the mosaic that a view has selected.

#include <QString>
#include <QVariant>

namespace velqa {

class CanvasView;

// True when the selected mosaic took the new block size (snapped to the offered sizes).
bool apply_mosaic_block_size(const QVariant& block_size, CanvasView* view);
// True when the selected mosaic changed to the kind named by style. A mosaic selected on its own
// after it was drawn keeps its kind and is let go, so the next drag draws the new kind.
bool apply_mosaic_style(const QString& style, CanvasView* view);

} // namespace velqa
