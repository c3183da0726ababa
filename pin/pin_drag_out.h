#pragma once
// What dragging a pin out offers a drop target, by the kind of pin: a file pin's files (the
// pressed card with its selection, else all); an animated pin's file and bytes; the selected
// recognised text when the press is on it; a text pin's text (and HTML); else the image with its
// annotations, ready at once, and a file named by the pin rule, encoded on the global thread pool
// as the drag starts. Plus the drag image: the pressed part scaled to at most 240 interface
// pixels. GUI thread.

#include "ui/drag_out_mime_data.h"

#include <QPixmap>
#include <QPoint>
#include <QRectF>
#include <QSize>

namespace velqa {

class PinWindow;

struct PinDragOut {
    DragOutContent content;
    QPixmap preview; // null: no drag image
    QPoint hot_spot;
};

// Starts the background encoding but shows nothing and changes no pin state.
PinDragOut prepare_pin_drag_out(PinWindow& window, QPoint press_global);

// The preview's size for a source of that size: the longer side at most max_side, never 0.
QSize drag_preview_size(QSize source, int max_side);
// The press point inside the preview, kept inside it.
QPoint drag_hot_spot(QPoint in_source, QSize preview, double scale);

} // namespace velqa
