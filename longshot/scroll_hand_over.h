#pragma once
// The result of a scrolling capture handed to another window: a pin centred on the captured area
// (the session goes on when none is made), the text recognition, or the translation, in its
// window or painted over a pin. Each takes the final frame first and ends the session through
// ScrollFrame::finish. GUI thread.

#include <QImage>

namespace velqa {

class ScrollContext;
class ScrollOutput;
class ScrollPreviewCard;

class ScrollHandOver {
  public:
    // The result is `output`'s export; "nothing to translate" shows on the preview card.
    ScrollHandOver(ScrollContext& context, ScrollOutput& output, ScrollPreviewCard& preview);

    void pin_result();
    // Ends the session and recognises the result, to the clipboard or into the recognition window.
    void recognize_text();
    // The toolbar's translate button: the translation window, or the pin translated in place,
    // after the translation mode.
    void translate();
    // The result in the translation window, recognised first; the session ends.
    void translate_result();
    // The result pinned, and translated in place on the pin.
    void pin_with_overlay_translation();

  private:
    // The final frame and the result; null, after the hint, when nothing was stitched.
    QImage export_for_translation();
    bool create_pin(const QImage& image, bool translate_in_place = false);

    ScrollContext& context_;
    ScrollOutput& output_;
    ScrollPreviewCard& preview_;
};

} // namespace velqa
