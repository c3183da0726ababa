#pragma once
// The toolbar's style controls applied to one canvas: the item being edited or selected takes
// the change (as an undo step where the canvas records one), otherwise the tool's next item
// does. The capture editor and the pins share it, so a control restyles the same way in both.
// GUI thread.

#include <functional>

class QColor;
class QObject;
class QString;

namespace velqa {

class CanvasScene;
class CanvasView;
class ToolbarPanels;
class ToolbarWatermark;

// The canvas is asked for at every change (either may be gone, and the change is then dropped);
// context ends the connections.
struct ToolbarStyleTarget {
    std::function<CanvasView*()> view;
    std::function<CanvasScene*()> scene;
};

// What a canvas does with the drawing style the panels share: a colour, a width at 100 %, an
// opacity 0..255. An empty one is not connected.
struct DrawingStyleSinks {
    std::function<void(const QColor&)> color;
    std::function<void(int)> width;
    std::function<void(int)> opacity;
};

// Every panel's colour, width and opacity controls, made now or later, to sinks (the caller
// knows how its canvas scales edited items); context ends the connections.
void connect_drawing_style(ToolbarPanels& panels, QObject* context, const DrawingStyleSinks& sinks);

// Text, arrow, line, number, mosaic and watermark controls, and the colour for the text being
// edited.
void connect_toolbar_styles(ToolbarPanels* panels, ToolbarWatermark* watermark, QObject* context,
                            const ToolbarStyleTarget& target);

// The arrow being edited takes the style as one undo step; false without one.
bool apply_arrow_style(CanvasView* view, CanvasScene* scene, const QString& style);

} // namespace velqa
