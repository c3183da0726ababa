#include "pin/content/image_pin_content.h"

#include "canvas/canvas_scene.h"
#include "canvas/items/background_item.h"
#include "canvas/pin_canvas.h"
#include "pin/content/pin_display_scaler.h"
#include "pin/content/pin_pixels.h"
#include "pin/pin_context.h"

#include <QPointer>
#include <QTransform>

namespace velqa {

namespace {

// Larger than the image, the view scales the image itself while painting (smoothly): an enlarged
// copy would hold up to 16 times the image's pixels for no better picture.
bool shows_full_size(QSize target, QSize picture, QSize base)
{
    return picture == target || (target.width() >= base.width() && target.height() >= base.height());
}

} // namespace

void show_pin_pixels(BackgroundItem& background, const std::shared_ptr<PinPixels>& pixels, const QTransform& transform)
{
    // The provider holds the pixels: the item may outlive the content that made them.
    background.set_display_provider([pixels] { return pixels->pixmap(); }, pixels->shown_size(), transform);
}

ImagePinContent::ImagePinContent(const PinContext& context, std::shared_ptr<PinPixels> pixels)
    : PinContent(context), scaler_(std::make_shared<PinDisplayScaler>()), pixels_(std::move(pixels))
{
}

ImagePinContent::~ImagePinContent() = default;

QPixmap ImagePinContent::pixmap() const
{
    return pixels_ ? pixels_->pixmap() : QPixmap();
}

QImage ImagePinContent::compared_image() const
{
    // The pixmap's pixels, as the shown picture has them.
    return pixels_ ? QPixmap::fromImage(pixels_->image_once()).toImage() : QImage();
}

QSize ImagePinContent::pixmap_size() const
{
    return pixels_ ? pixels_->size() : QSize();
}

QPixmap ImagePinContent::render_pixmap(double) const
{
    return pixmap();
}

bool ImagePinContent::pixels_packed() const
{
    return pixels_ && pixels_->at_rest() && (!scaled_ || scaled_->at_rest());
}

void ImagePinContent::replace_pixels(const QPixmap& shown)
{
    pixels_ = PinPixels::make(shown, packs_pixels());
}

std::shared_ptr<PinPixels> ImagePinContent::scaled_pixels(const QPixmap& scaled, QSize size) const
{
    if (!packs_pixels())
        return PinPixels::make(scaled, false);
    // Past this the whole picture takes most of a frame to unpack: the copy rests packed itself.
    constexpr qint64 REMADE_UP_TO = qint64(2560) * 1440;
    const QSize base = pixels_->size();
    if (qint64(base.width()) * base.height() > REMADE_UP_TO)
        return PinPixels::make(scaled);
    // Up to it the scaled copy goes entirely at rest: unpacking the picture and scaling it again
    // takes a few milliseconds, and a packed copy beside the picture's would hold more.
    return PinPixels::make_derived(scaled, [source = pixels_, size] {
        return QPixmap::fromImage(pin_scaled_image(source->pixmap().toImage(), size)).toImage();
    });
}

void ImagePinContent::show_full_size()
{
    scaled_.reset();
    if (BackgroundItem* shown = background())
        show_pin_pixels(*shown, pixels_, QTransform());
}

void ImagePinContent::show_scaled(const QPixmap& scaled, QSize size)
{
    BackgroundItem* item = background();
    if (!item)
        return;
    const QSize base = context_.base_size;
    const QTransform transform =
        QTransform::fromScale(base.width() / double(size.width()), base.height() / double(size.height()));
    scaled_ = scaled_pixels(scaled, size);
    show_pin_pixels(*item, scaled_, transform);
}

void ImagePinContent::refresh_background()
{
    const std::optional<QSize> wanted = pixels_ ? shown_image_size() : std::nullopt;
    if (!wanted || shows_size(*wanted))
        return;
    const QSize target = *wanted;
    const quint64 generation = ++generation_;
    if (shows_full_size(target, pixels_->size(), context_.base_size)) {
        show_full_size();
        return;
    }
    QPointer<ImagePinContent> self(this);
    scaler_->request(pixmap().toImage(), target, &context_.window, [self, generation, target](const QPixmap& scaled) {
        if (self && !self->context_.modes.closing && self->generation_ == generation)
            self->show_scaled(scaled, target);
    });
}

void ImagePinContent::show_first_copy(QImage copy)
{
    const std::optional<QSize> wanted = pixels_ ? shown_image_size() : std::nullopt;
    if (!wanted || copy.size() != *wanted || shows_full_size(*wanted, pixels_->size(), context_.base_size) ||
        shows_size(*wanted))
        return;
    // A scaling asked for before is no longer wanted.
    ++generation_;
    show_scaled(QPixmap::fromImage(std::move(copy)), *wanted);
}

void ImagePinContent::shutdown()
{
    scaler_->clear_pending();
    scaled_.reset();
    pixels_.reset();
    PinContent::shutdown();
}

} // namespace velqa
