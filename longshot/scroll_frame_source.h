#pragma once
// Where a scrolling capture's frames come from: a grab of the region whenever the change watch saw
// it move (unless automatic scrolling or a drag holds frames off), a grab once the page settled
// for automatic scrolling, the first frame when the window shows and the final one before a
// result is taken. Each frame goes to the stitcher with the session's direction and revision.
// GUI thread.

#include "longshot/stitch_frame.h"

#include <QByteArray>
#include <QRect>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velqa::platform {
class ScreenGrabber;
}

namespace velqa {

class ChangeWatch;
class ScrollContext;

// One grab: BGRA rows of exactly width x 4 bytes.
struct CapturedFrame {
    QByteArray pixels;
    int width = 0;
    int height = 0;
};

class ScrollFrameSource {
  public:
    using CaptureDone = std::function<void(std::optional<int>)>;

    explicit ScrollFrameSource(ScrollContext& context);
    ~ScrollFrameSource();
    ScrollFrameSource(const ScrollFrameSource&) = delete;
    ScrollFrameSource& operator=(const ScrollFrameSource&) = delete;

    std::optional<CapturedFrame> grab(const QRect& rect);
    // The frame as the stitcher takes it, of `grabbed` (the captured rectangle or a drag's).
    StitchFrame stitch_frame(const CapturedFrame& frame, const QRect& grabbed) const;
    // A frame of the region, stitched; its id, none while busy or when the grab failed.
    std::optional<int> capture_now();
    // For automatic scrolling: a frame once the page stopped moving after the wheel step.
    void request_capture(CaptureDone done);
    void take_first_frame();
    // The frame automatic scrolling still waits for is taken now.
    void take_final_frame();
    // The frame automatic scrolling waits for is not taken (an edge drag began).
    void drop_requests();

    // The watch made again over the captured rectangle, after it grew.
    void renew_watch();
    void start_watch();
    void stop_watch();
    // No frame is taken any more.
    void stop();

  private:
    int submit(const CapturedFrame& frame);
    void on_region_changed();
    void on_settle_tick();
    void answer_requests(std::optional<int> id);

    ScrollContext& context_;
    std::shared_ptr<platform::ScreenGrabber> grabber_;
    // A child of the window.
    ChangeWatch* watch_ = nullptr;
    QTimer settle_timer_;
    std::optional<CapturedFrame> settle_previous_;
    int settle_grabs_ = 0;
    std::vector<CaptureDone> requests_;
};

} // namespace velqa
