#pragma once
// The stitcher of a scrolling capture, made over the stored stitching settings, and what its
// answers change: the size on the toolbar, the edges that can be dragged out, the frames counted,
// the hints and the preview, and the automatic scrolling's next step. Answers of an older
// revision than the session's are dropped. GUI thread.

#include <QString>

namespace velqa {

class ScrollContext;
class ScrollPreviewCard;
struct FrameResult;

class ScrollStitchDriver {
  public:
    // Makes the stitcher; its answers go to the preview card.
    ScrollStitchDriver(ScrollContext& context, ScrollPreviewCard& preview);

    // A frame's answer, also the one of a committed edge extension.
    void on_frame_done(const FrameResult& result);
    // The stitching engine set up again for the direction just chosen, the stitcher emptied.
    void restart_for_direction();
    // The stitched image cut at `side` ("top", "bottom", …), once the final frame is in.
    void crop(const QString& side);
    // The stitcher stops and goes; no answer is taken any more.
    void shutdown();

  private:
    void on_crop_done(const FrameResult& result);
    void after_result(const FrameResult& result);

    ScrollContext& context_;
    ScrollPreviewCard& preview_;
    bool last_stitch_failed_ = false;
};

} // namespace velqa
