#pragma once
// A pin's image (a capture, a clipboard image or an image file): shown at the window's size
// from a copy scaled off the GUI thread, the latest request only; recognised once it is open.
// The picture is held once, packed while the pin is left alone, and the scaled copy only while in
// use (PinPixels); the canvas background draws from them.

#include "pin/content/pin_content.h"

#include <QTransform>

#include <memory>

namespace velqa {

class PinDisplayScaler;
class PinPixels;

class ImagePinContent : public PinContent {
  public:
    ImagePinContent(const PinContext& context, std::shared_ptr<PinPixels> pixels);
    ~ImagePinContent() override;

    QPixmap pixmap() const override;
    QImage compared_image() const override;
    QSize pixmap_size() const override;
    QPixmap render_pixmap(double scale) const override;
    bool pixels_packed() const override;
    void refresh_background() override;
    void show_first_copy(QImage copy) override;
    void shutdown() override;
    bool recognises_on_open() const override { return true; }

  protected:
    // A new picture in place of the one shown: an animation's next frame.
    void replace_pixels(const QPixmap& shown);
    // Whether the pixels pack once the pin is left alone; an animation's frames pass too soon.
    virtual bool packs_pixels() const { return true; }

  private:
    void show_full_size();
    void show_scaled(const QPixmap& scaled, QSize size);
    std::shared_ptr<PinPixels> scaled_pixels(const QPixmap& scaled, QSize size) const;

    quint64 generation_ = 0;
    std::shared_ptr<PinDisplayScaler> scaler_;
    std::shared_ptr<PinPixels> pixels_;
    // The copy at the shown size while the window shows a smaller one.
    std::shared_ptr<PinPixels> scaled_;
};

// The background's image and shown pixels both drawn from pixels.
void show_pin_pixels(BackgroundItem& background, const std::shared_ptr<PinPixels>& pixels, const QTransform& transform);

} // namespace velqa
