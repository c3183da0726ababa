#pragma once
// What a finished capture leaves behind for the rest of the program: the region offered again
// in the next session, and the receiver of pinned images (the application routes them to its
// pin requests). GUI thread.

#include <QImage>
#include <QPoint>
#include <QRect>

#include <functional>
#include <optional>

namespace velqa {

std::optional<QRect> last_capture_region();
void set_last_capture_region(std::optional<QRect> region);

// image: the plain capture of the selection; position: its top-left on the desktop.
using PinReceiver = std::function<void(const QImage& image, QPoint position)>;
void set_pin_receiver(PinReceiver receiver);
// False when nothing receives pins.
bool hand_over_pin(const QImage& image, QPoint position);

} // namespace velqa
