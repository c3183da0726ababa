#pragma once
// The automatic scrolling of a scrolling capture: the toolbar's button starts it at the region's
// centre along the session's direction, or stops it; its end shows a waiting hint when a step
// failed, unchecks the button and gives the border back its idle colour. GUI thread.

#include <QString>

namespace velqa {

class ScrollContext;
class ScrollFrameSource;
class ScrollPreviewCard;

class ScrollAutoScroll {
  public:
    // Makes the scroller; it asks `frames` for a frame after each step.
    ScrollAutoScroll(ScrollContext& context, ScrollFrameSource& frames, ScrollPreviewCard& preview);

    // The toolbar's button: starts automatic scrolling, or stops it.
    void toggle();

  private:
    void on_stopped(const QString& reason);

    ScrollContext& context_;
    ScrollFrameSource& frames_;
    ScrollPreviewCard& preview_;
};

} // namespace velqa
