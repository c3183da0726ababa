// The pin manager's file pins.
#include "pin/content/file_pin_content.h"
#include "pin/content/pin_file_card.h"
#include "pin/pin_manager.h"
#include "pin/pin_window.h"

namespace velqa {

PinWindow* PinManager::create_file_pin(const PinFileCard& card, QPoint position, ToolSettingsManager* settings,
                                       const QImage& image)
{
    PinFileCard page = card;
    const QImage first = image.isNull() ? page.render(page.page_size(), 1.0) : image;
    PinWindow* pin = create_pin(first, position, settings);
    if (pin) {
        // Taken before set_content replaces the image content create_pin gave the pin, so the file
        // content starts with the same picture.
        const QPixmap shown = pin->context().content->pixmap();
        pin->set_content([&](const PinContext& context, PinContentFrame&) {
            return std::make_unique<FilePinContent>(context, page, shown);
        });
        pin->refresh_background_for_scale();
    }
    return pin;
}

// Null for an empty list, or when point_out_repeats() is false. Otherwise the first match in
// live_pins() order wins: paths a, b don't match a pin of b, a. Closing pins are passed over.
PinWindow* PinManager::find_file_pin(const QList<QString>& paths) const
{
    if (paths.isEmpty() || !point_out_repeats())
        return nullptr;
    for (PinWindow* pin : live_pins())
        if (!pin->context().modes.closing && pin->context().content->file_card() &&
            pin->context().content->file_card()->paths == paths)
            return pin;
    return nullptr;
}

} // namespace velqa
