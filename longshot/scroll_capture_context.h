#pragma once
// What the parts of a scrolling capture share. The window owns one and hands it by reference to
// every part it makes, so that no part sees the window: the window itself as the parent of the
// parts' widgets and the owner of their jobs; the store; the captured rectangle, the scroll
// direction and the revision the stitcher's answers must carry; the stitcher, the toolbar and the
// automatic scrolling the parts made; and the session's modes, each answered here once. What a
// part asks the window itself to do goes through ScrollFrame. GUI thread.

#include <QRect>
#include <QString>

class QWidget;

namespace velqa {

class AutoScroller;
class FloatingToolbar;
class IncrementalStitcher;
class ToolSettingsManager;

// The tag of the session's log lines.
inline const QString kScrollLogTag = QStringLiteral("LongStitch");

// The width of the border drawn around the captured rectangle; only the border takes the mouse.
inline constexpr int kScrollBorder = 3;

// What a part asks the window itself: the action of a mouse binding, the stop of every motion,
// its size and its end.
class ScrollFrame {
  public:
    // "copy", "save", "quick_save", "pin", "close"; other ids do nothing.
    virtual void handle_action(const QString& id) = 0;
    // Every motion stops (an edge drag, automatic scrolling, a frame waiting for the page to
    // settle) and the final frame is taken, so that the result is what the user saw.
    virtual void stop_and_capture() = 0;
    // The border, and the content inside it, around `rect` (the captured one or a drag's).
    virtual void follow_rect(const QRect& rect) = 0;
    // Nothing is taken, stitched or shown any more: the stitcher goes and the companions close.
    virtual void teardown() = 0;
    // The session ends with its result handed on (torn down first by the part that hands it on).
    virtual void close_finished() = 0;
    // The session ends without a result.
    virtual void cancel() = 0;

  protected:
    ~ScrollFrame() = default;
};

struct ScrollModes {
    // An edge of the border is being dragged out.
    bool dragging_edge = false;
    // The stitcher checks the dragged-out strip against the stitched image.
    bool extension_pending = false;
    // The save dialog is open, or the file is being written.
    bool saving = false;
    bool torn_down = false;
};

class ScrollContext {
  public:
    ScrollContext(QWidget& window, ToolSettingsManager* settings, ScrollFrame& frame, const QRect& rect);
    ScrollContext(const ScrollContext&) = delete;
    ScrollContext& operator=(const ScrollContext&) = delete;

    // The capture window: the parent of the parts' widgets and the owner of their jobs.
    QWidget& window;
    // Null for a session made without a store (the tests).
    ToolSettingsManager* const settings;
    ScrollFrame& frame;

    // On the desktop; it grows when an edge is dragged out.
    QRect capture_rect;
    // Where the direction's first frame was taken: a frame of a dragged-out rectangle tells the
    // stitcher how far it reaches beyond.
    QRect base_rect;
    QString direction = QStringLiteral("vertical");
    // Frames taken since the direction was chosen, less the ones that could not be joined.
    int frame_count = 0;
    // Raised whenever what the stitcher had is no longer wanted: older answers are dropped.
    quint64 revision = 0;
    // The stitched image reaches the page's start (end): that edge of the border can be dragged.
    bool can_extend_start = false;
    bool can_extend_end = false;
    ScrollModes modes;

    // Made by the parts; the stitcher is null once the session was torn down.
    IncrementalStitcher* stitcher = nullptr;
    FloatingToolbar* toolbar = nullptr;
    AutoScroller* scroller = nullptr;

    bool horizontal() const;
    // An edge drag or a save holds frames, other drags and the mouse capture off.
    bool busy() const;
    // The geometry of the screen the window shows on.
    QRect screen_geometry() const;
};

} // namespace velqa
