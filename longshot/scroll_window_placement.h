#pragma once
// The capture window kept over the captured area: when it shows it goes back over the monitor
// holding the area, and a moment later it is shown and moved onto a screen if it is on none.
// GUI thread.

#include <QTimer>

namespace velqa {

class ScrollContext;
class ScrollPreviewCard;

class ScrollWindowPlacement {
  public:
    // Starts the check that the window is shown on a screen; the toolbar and the preview card
    // are raised with it.
    ScrollWindowPlacement(ScrollContext& context, ScrollPreviewCard& preview);

    // The window was just shown: over the right monitor, raised with its companions.
    void on_shown();
    void stop();

  private:
    void verify_placement();
    void on_placement_timer();
    void raise_all();

    ScrollContext& context_;
    ScrollPreviewCard& preview_;
    QTimer placement_timer_;
};

} // namespace velqa
