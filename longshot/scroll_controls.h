#pragma once
// The floating toolbar of a scrolling capture, beside the window: its buttons reach the parts that
// act, its size text follows the stitched image, and its direction button turns the session to
// the other scroll direction, starting the stitching again from a new first frame. GUI thread.

namespace velqa {

struct ScrollParts;

class ScrollControls {
  public:
    // Makes the toolbar, placed and shown.
    explicit ScrollControls(ScrollParts& parts);
    // The toolbar, a child of the window, outlives the part: it no longer places itself.
    ~ScrollControls();
    ScrollControls(const ScrollControls&) = delete;
    ScrollControls& operator=(const ScrollControls&) = delete;

    void place();
    void close();

  private:
    void connect_buttons();
    void turn_direction();

    ScrollParts& parts_;
};

} // namespace velqa
