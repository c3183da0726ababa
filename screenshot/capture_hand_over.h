#pragma once
// What a finished capture leaves behind for the rest of the program: the region offered again
// in the next session, and the receiver of pinned images (the application routes them to its
// pin requests). GUI thread.

#include <QGraphicsItem>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>

#include <functional>
#include <optional>

namespace velqa {

std::optional<QRect> last_capture_region();
void set_last_capture_region(std::optional<QRect> region);

// image: the plain capture of the selection; position: its top-left on the desktop. The
// annotation items (capture-scene coordinates, still owned by the editor) are copied by the
// receiver before hand_over_pin returns, so that they stay editable in the pin.
struct PinHandOver {
    QImage image;
    QPoint position;
    QList<QGraphicsItem*> items;
    std::optional<int> next_number;
};
using PinReceiver = std::function<void(const PinHandOver& pin)>;
void set_pin_receiver(PinReceiver receiver);
// False when nothing receives pins.
bool hand_over_pin(const PinHandOver& pin);
bool hand_over_pin(const QImage& image, QPoint position);

} // namespace velqa
