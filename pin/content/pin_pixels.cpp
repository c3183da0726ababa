#include "pin/content/pin_pixels.h"

#include "pin/content/pin_display_scaler.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <QTimer>

namespace velqa {

namespace {

// Long enough that hovering, dragging, zooming and drawing keep the pixels at hand; short enough
// that a pin left alone soon holds only the packed form.
std::chrono::milliseconds rest_after{2000};

} // namespace

std::shared_ptr<PinPixels> PinPixels::make(const QPixmap& shown, bool packed)
{
    std::shared_ptr<PinPixels> pixels(new PinPixels());
    pixels->image_ = shown.toImage();
    pixels->pixmap_ = shown;
    pixels->size_ = pixels->image_.size();
    pixels->shown_size_ = shown.deviceIndependentSize();
    pixels->idle_ = std::make_unique<QTimer>();
    pixels->idle_->setSingleShot(true);
    pixels->packs_ = packed;
    pixels->idle_->callOnTimeout([raw = pixels.get()] { raw->rest(); });
    pixels->use();
    return pixels;
}

std::shared_ptr<PinPixels> PinPixels::make_derived(const QPixmap& shown, std::function<QImage()> remake)
{
    std::shared_ptr<PinPixels> pixels = make(shown, false);
    pixels->remake_ = std::move(remake);
    return pixels;
}

PinPixels::~PinPixels() = default;

void PinPixels::set_idle_time(std::chrono::milliseconds time)
{
    rest_after = time;
}

std::chrono::milliseconds PinPixels::idle_time()
{
    return rest_after;
}

void PinPixels::use()
{
    idle_->start(rest_after);
}

QImage PinPixels::image()
{
    use();
    if (image_.isNull() && !packed_.is_null())
        image_ = packed_.unpack();
    else if (image_.isNull() && remake_)
        image_ = remake_();
    return image_;
}

QPixmap PinPixels::pixmap()
{
    const QImage picture = image();
    if (pixmap_.isNull() && !picture.isNull())
        pixmap_ = QPixmap::fromImage(picture);
    return pixmap_;
}

QImage PinPixels::image_once() const
{
    if (!image_.isNull())
        return image_;
    return remake_ ? remake_() : packed_.unpack();
}

bool PinPixels::at_rest() const
{
    return image_.isNull() && pixmap_.isNull() && (!packed_.is_null() || remake_);
}

void PinPixels::rest()
{
    if (!packed_.is_null() || remake_) {
        drop_when_idle();
        return;
    }
    // Packed once, when first left alone: pixels passed over within the idle time (a zoom's
    // intermediate sizes) never take the pool's time.
    if (packs_ && !packing_)
        start_packing();
}

void PinPixels::start_packing()
{
    if (image_.isNull())
        return;
    packing_ = true;
    std::weak_ptr<PinPixels> weak = weak_from_this();
    pin_scaler_pool()->start([weak, picture = image_]() mutable {
        PackedImage packed = PackedImage::pack(picture);
        // Let go before the GUI thread hears of it, so that the pixels are freed where they were
        // made when it drops them, not on this thread when the job ends.
        picture = QImage();
        // Null when it failed: the pixels stay unpacked, nothing is lost but the memory saved.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, packed = std::move(packed)] {
                if (const std::shared_ptr<PinPixels> self = weak.lock()) {
                    self->packing_ = false;
                    self->packs_ = !packed.is_null();
                    self->packed_ = packed;
                    self->drop_when_idle();
                }
            },
            Qt::QueuedConnection);
    });
}

void PinPixels::drop_when_idle()
{
    if ((packed_.is_null() && !remake_) || idle_->isActive())
        return;
    // Whoever still holds a copy (an output on its way, a recognition) keeps the buffer alive.
    image_ = QImage();
    pixmap_ = QPixmap();
}

} // namespace velqa
