/*
 * Keeps three process-wide slots, each a function-local static behind its own accessor, so a slot
 * exists from its first use on. Setters replace the content; hand_over_pin and hand_off_accepted
 * test it first and answer false when it is empty.
 */
#include "screenshot/capture_hand_over.h"

namespace velqa {

namespace {

std::optional<QRect>& stored_region()
{
    static std::optional<QRect> region;
    return region;
}

PinReceiver& pin_receiver()
{
    static PinReceiver receiver;
    return receiver;
}

CaptureHandOffs*& installed_hand_offs()
{
    static CaptureHandOffs* hand_offs = nullptr;
    return hand_offs;
}

} // namespace

std::optional<QRect> last_capture_region()
{
    return stored_region();
}

void set_last_capture_region(std::optional<QRect> region)
{
    stored_region() = region;
}

void set_pin_receiver(PinReceiver receiver)
{
    pin_receiver() = std::move(receiver);
}

bool hand_over_pin(const PinHandOver& pin)
{
    // A null image gives false as well. Calling an empty std::function would throw, so the test
    // comes before the call.
    if (!pin_receiver() || pin.image.isNull())
        return false;
    pin_receiver()(pin);
    return true;
}

void set_capture_hand_offs(CaptureHandOffs* hand_offs)
{
    installed_hand_offs() = hand_offs;
}

CaptureHandOffs* capture_hand_offs()
{
    return installed_hand_offs();
}

bool hand_off_accepted(HandOff kind)
{
    return installed_hand_offs() && installed_hand_offs()->accepts(kind);
}

bool hand_over_pin(const QImage& image, QPoint position)
{
    // The other fields keep their defaults: no items, number or translation.
    PinHandOver pin;
    pin.image = image;
    pin.position = position;
    return hand_over_pin(pin);
}

} // namespace velqa
