#pragma once
// The pixels of a pin, held once. While the pin is only shown, the window's surface holds what is
// on screen, so the pixels stay packed (PackedImage) and are unpacked when a repaint, a zoom, an
// output or a tool asks for them; the unpacked copy goes again once nothing has asked for a while.
// Packing runs once, on the pins' background pool, when the pixels are first left alone; until it
// is done they stay unpacked. Shared by
// the pin's content and the canvas background that draws from it. GUI thread.

#include "pin/content/packed_image.h"

#include <QImage>
#include <QPixmap>

#include <chrono>
#include <functional>
#include <memory>

class QTimer;

namespace velqa {

class PinPixels : public std::enable_shared_from_this<PinPixels> {
  public:
    // shown: the pixmap made from the picture for painting. Its own pixels are what is kept, and
    // what the tools read (premultiplied where the picture has alpha): the picture is held once,
    // never beside an unpremultiplied copy of it.
    // packed: false for pixels shown a moment only (an animation's frames), which stay unpacked.
    static std::shared_ptr<PinPixels> make(const QPixmap& shown, bool packed = true);
    // Pixels made again from others when next asked for (a scaled copy from its source, which
    // takes a few milliseconds): nothing of them is kept while they rest. remake gives the same
    // bytes as shown.toImage().
    static std::shared_ptr<PinPixels> make_derived(const QPixmap& shown, std::function<QImage()> remake);
    ~PinPixels();
    PinPixels(const PinPixels&) = delete;
    PinPixels& operator=(const PinPixels&) = delete;

    // The kept picture and the pixmap painted from it; each call counts as a use.
    QImage image();
    QPixmap pixmap();
    // The picture for one look (a comparison) without keeping it unpacked.
    QImage image_once() const;
    QSize size() const { return size_; }
    QSizeF shown_size() const { return shown_size_; }

    // Whether nothing unpacked is held now: only the packed form, or nothing for derived pixels.
    bool at_rest() const;
    // How long the unpacked copy outlives its last use; process-wide.
    static void set_idle_time(std::chrono::milliseconds time);
    static std::chrono::milliseconds idle_time();

  private:
    PinPixels() = default;
    void use();
    void rest();
    void start_packing();
    void drop_when_idle();

    QImage image_;
    QPixmap pixmap_;
    PackedImage packed_;
    std::function<QImage()> remake_;
    QSize size_;
    QSizeF shown_size_;
    std::unique_ptr<QTimer> idle_;
    bool packs_ = true;
    bool packing_ = false;
};

} // namespace velqa
