#pragma once
// Dragging an edge of the border outward over more of the page, once the stitched image reaches
// that end of it: frames and automatic scrolling stop while the edge follows the pointer (only
// outward, never off the desktop); on release the wider strip is grabbed and the stitcher checks
// it against the image. A match becomes the new captured rectangle; anything else, or Escape,
// puts the border back. GUI thread.

#include <QPoint>
#include <QRect>

class QKeyEvent;
class QMouseEvent;

namespace velqa {

class ScrollContext;
class ScrollFrameSource;
class ScrollGlobalInput;
class ScrollPreviewCard;
class ScrollStitchDriver;
class ScrollWindowPlacement;

class ScrollEdgeExtension {
  public:
    // Takes the stitcher's answers to a dragged-out strip. A drag stops the frames, the mouse
    // capture and the placement check; a joined strip is the stitcher's next answer.
    ScrollEdgeExtension(ScrollContext& context, ScrollStitchDriver& stitching, ScrollFrameSource& frames,
                        ScrollGlobalInput& input, ScrollWindowPlacement& placement, ScrollPreviewCard& preview);

    // The window's own mouse and key events; false when the event is none of the drag's.
    bool press(QMouseEvent* event);
    bool move(QMouseEvent* event);
    bool release(QMouseEvent* event);
    bool key(QKeyEvent* event);

    void on_extension_ready(quint64 token, bool ok);
    // A drag or a pending check ends; the border goes back round the captured rectangle.
    void cancel(bool restart_watch);

  private:
    // Qt::Edge of the border at `local`, 0 for none that can be dragged.
    int hit_edge(QPoint local) const;
    void update_rect(QPoint global);
    void finish_drag(QPoint global);
    void show_failure() const;

    ScrollContext& context_;
    ScrollStitchDriver& stitching_;
    ScrollFrameSource& frames_;
    ScrollGlobalInput& input_;
    ScrollWindowPlacement& placement_;
    ScrollPreviewCard& preview_;
    QRect drag_start_rect_;
    QRect candidate_rect_;
    QPoint press_pos_;
    int drag_edge_ = 0;
    quint64 token_ = 0;
};

} // namespace velqa
