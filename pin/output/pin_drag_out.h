#pragma once
// What dragging a pin out offers a drop target, which its content fills by its kind
// (PinContent::fill_drag_out): a file pin's files (the pressed card with its selection, else all);
// an animated pin's file and bytes; the selected recognised text when the press is on it; a text
// pin's text (and HTML); else the image with its annotations, ready at once, and a file named by
// the pin rule, encoded on the global thread pool as the drag starts. Plus the drag image: the
// pressed part scaled to at most 240 interface pixels. GUI thread.

#include "ui/drag_out_mime_data.h"

#include <QPixmap>
#include <QPoint>
#include <QRectF>
#include <QSize>

#include <future>
#include <optional>

namespace velqa {

class PinContext;
class PinOCRManager;
class ToolSettingsManager;

struct PinDragOut {
    DragOutContent content;
    QPixmap preview; // null: no drag image
    QPoint hot_spot;
};

// Starts the background encoding but shows nothing and changes no pin state.
PinDragOut prepare_pin_drag_out(const PinContext& context, QPoint press_global);
// The drag out of the pin pressed at press_global, run to its end; whether the pin's window is
// still there (one closed during the drag takes its context with it).
[[nodiscard]] bool drag_pin_out(const PinContext& context, QPoint press_global);

// The parts the kinds fill a drag with.
// The text, and a file of that name holding it as UTF-8.
void set_drag_text(DragOutContent& content, const QString& text, const QString& file_name);
// A file's bytes, read on the global thread pool.
std::shared_future<QByteArray> read_file_on_pool(const QString& path);
// The selected recognised text when the press is on it; the scene rectangle to preview, else none.
std::optional<QRectF> add_drag_selected_text(DragOutContent& content, const PinOCRManager* ocr, QPoint press_global,
                                             const QString& base);
// The pin's image with its annotations, and its file in the format the settings choose.
void add_drag_image(DragOutContent& content, const QImage& image, const ToolSettingsManager* settings,
                    const QString& base);

// The preview's size for a source of that size: the longer side at most max_side, never 0.
QSize drag_preview_size(QSize source, int max_side);
// The press point inside the preview, kept inside it.
QPoint drag_hot_spot(QPoint in_source, QSize preview, double scale);

} // namespace velqa
