#pragma once
// The floating toolbar of a scrolling capture, made, kept beside the window and closed; the
// window connects its buttons to the parts that act. GUI thread.

namespace velqa {

class ScrollContext;

class ScrollControls {
  public:
    // Makes the toolbar, placed and shown.
    explicit ScrollControls(ScrollContext& context);
    // The toolbar, a child of the window, outlives the part: it no longer places itself.
    ~ScrollControls();
    ScrollControls(const ScrollControls&) = delete;
    ScrollControls& operator=(const ScrollControls&) = delete;

    void place();
    void close();

  private:
    ScrollContext& context_;
};

} // namespace velqa
