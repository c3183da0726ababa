#pragma once
// The capture window kept over the captured area: when it shows it goes back over the monitor
// holding the area, a moment later it is shown and moved onto a screen if it is on none, and the
// toolbar and the preview card follow it beside it. GUI thread.

#include <QTimer>

namespace velqa {

struct ScrollParts;

class ScrollWindowPlacement {
  public:
    // Starts the check that the window is shown on a screen.
    explicit ScrollWindowPlacement(ScrollParts& parts);

    // The window was just shown: over the right monitor, raised with its companions.
    void on_shown();
    // The toolbar and the preview card beside the window again.
    void place_companions();
    void stop();

  private:
    void verify_placement();
    void on_placement_timer();
    void raise_all();

    ScrollParts& parts_;
    QTimer placement_timer_;
};

} // namespace velqa
