#pragma once
// The recording toolbar's panels' style choices applied to the drawing layer: the drawing style for the
// next item, and the item being edited (colour, width, opacity, text font and effects, arrow
// and line style).

#include <functional>

namespace velqa {

class GifDrawingView;
class RecordToolPanels;

// view: read at every change (the layer may be gone by then).
void forward_drawing_style(RecordToolPanels* panels, std::function<GifDrawingView*()> view);

} // namespace velqa
