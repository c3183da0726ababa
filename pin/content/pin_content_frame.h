#pragma once
// What only a pin's content asks the window itself to do: a new picture of another size in place
// of the first one (a text page laid out) and the background drawn again for the size it shows
// (an animation's next frame). What every part shares is the context's PinFrame. GUI thread.

class QImage;

namespace velqa {

class PinContentFrame {
  public:
    // A new image of another size in place of the pinned one, at the same zoom and corner.
    virtual void replace_base_image(const QImage& image) = 0;
    // The background (and the translation's layer) drawn again for the size the window shows.
    virtual void refresh_background_for_scale() = 0;

  protected:
    ~PinContentFrame() = default;
};

} // namespace velqa
