#pragma once
// A pin's image (a capture, a clipboard image or an image file): shown at the window's size
// from a copy scaled off the GUI thread, the latest request only; recognised once it is open.

#include "pin/pin_content.h"

#include <memory>

namespace velqa {

class PinDisplayScaler;

class ImagePinContent : public PinContent {
  public:
    ImagePinContent(PinWindow& window, QPixmap pixmap);
    ~ImagePinContent() override;

    void refresh_background() override;
    void shutdown() override;
    bool recognises_on_open() const override { return true; }

  private:
    quint64 generation_ = 0;
    std::shared_ptr<PinDisplayScaler> scaler_;
};

} // namespace velqa
