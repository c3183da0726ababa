#pragma once
// A new image pin's picture at the size its window first shows it, made where the image is
// decoded (a pool thread), so that the window's first paints copy pixels instead of scaling the
// whole picture on the GUI thread. The copy is the one the pin's scaler would make; the pin keeps
// the full picture for zooming and output, and ignores a copy of another size.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QVariant>

#include <optional>

namespace velqa {

class ToolSettingsManager;

// A pin setting by key name: the store's value, or the key's default without a store.
QVariant pin_setting(const ToolSettingsManager* settings, const QString& key);

// Where a pin opens: the screen holding the position (none without a screen) and whether a
// picture larger than that screen is shrunk to fit it.
struct PinFirstView {
    std::optional<QRect> screen;
    bool auto_shrink = false;
};

// GUI thread.
PinFirstView pin_first_view(QPoint position, const ToolSettingsManager* settings);

// Any thread: the copy of image a pin opening in view first shows; null when it shows the image
// at full size, or when its pixmap would hold the pixels in another format than the image.
QImage pin_first_copy(const QImage& image, const PinFirstView& view);

} // namespace velqa
