/*
 * Gives an image pin's background item a pixmap that fits the shown size: the pixmap itself, or a
 * smaller copy from the scaler. A refresh that finds the wanted size already shown ends early; one
 * that goes on raises generation_. The scaler's callback compares that number with the one it
 * captured, so a copy overtaken by a later refresh is dropped.
 */
#include "pin/image_pin_content.h"

#include "canvas/canvas_scene.h"
#include "canvas/items/background_item.h"
#include "canvas/pin_canvas.h"
#include "pin/pin_display_scaler.h"
#include "pin/pin_window.h"

#include <QPointer>
#include <QTransform>

namespace velqa {

ImagePinContent::ImagePinContent(PinWindow& window, QPixmap pixmap)
    : PinContent(window, std::move(pixmap)), scaler_(std::make_shared<PinDisplayScaler>())
{
}

ImagePinContent::~ImagePinContent() = default;

void ImagePinContent::refresh_background()
{
    BackgroundItem* shown = background();
    const std::optional<QSize> wanted = pixmap_.isNull() ? std::nullopt : shown_image_size();
    if (!wanted || shows_size(*wanted))
        return;
    const QSize target = *wanted;
    const QSize base = window_.base_size();
    const quint64 generation = ++generation_;
    // Stretches the copy back over the base size: a 400 x 300 base shown at 200 x 150 gets a
    // factor of 2 each way.
    const QTransform transform =
        QTransform::fromScale(base.width() / double(target.width()), base.height() / double(target.height()));
    // Larger than the image, the view scales the image itself while painting (smoothly): an
    // enlarged copy would hold up to 16 times the image's pixels for no better picture.
    if (pixmap_.size() == target || (target.width() >= base.width() && target.height() >= base.height())) {
        shown->set_display_pixmap(pixmap_, QTransform());
        return;
    }
    QPointer<ImagePinContent> self(this);
    // The content may be gone when the copy arrives, so self is tested before any member is read.
    scaler_->request(pixmap_.toImage(), target, &window_, [self, generation, transform](const QPixmap& scaled) {
        if (!self || self->window_.is_closing() || self->generation_ != generation)
            return;
        if (BackgroundItem* item = self->background())
            item->set_display_pixmap(scaled, transform);
    });
}

void ImagePinContent::shutdown()
{
    scaler_->clear_pending();
    PinContent::shutdown();
}

} // namespace velqa
