#pragma once
// What the parts of a scrolling capture share. The window owns one and hands it by reference to
// every part it makes, beside the few parts that part calls, so that no part sees the window or
// the other parts: the window itself as the parent of the parts' widgets and the owner of their
// jobs; the store; the captured rectangle, the scroll direction and the revision the stitcher's
// answers must carry; the stitcher, the toolbar and the automatic scrolling the parts made; and
// the session's modes, each answered here once. What a part asks the window itself to do goes
// through ScrollFrame. GUI thread.

#include <QRect>
#include <QString>

#include <functional>
#include <utility>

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

// The actions a mouse binding may name: those a row of scroll_commands() answers ("copy",
// "save", "quick_save", "pin", "close").
bool scroll_action_runs(const QString& id);

// How a session ends: with its result handed on, or without one.
struct ScrollResult {
    // The session ends without a result.
    static ScrollResult cancelled() { return {}; }
    // The session ends with its result; `hand_on` runs once the session's windows have gone,
    // before the window says it finished (nothing for a result already handed on, a written file).
    static ScrollResult handed_on(std::function<void()> hand_on = {})
    {
        ScrollResult result;
        result.kept = true;
        result.hand_on = std::move(hand_on);
        return result;
    }

    bool kept = false;
    std::function<void()> hand_on;
};

// What a part asks the window itself: the action of a mouse binding, the stop of every motion,
// its size and its end.
class ScrollFrame {
  public:
    // One of the actions scroll_action_runs() names; other ids do nothing.
    virtual void handle_action(const QString& id) = 0;
    // Every motion stops (an edge drag, automatic scrolling, a frame waiting for the page to
    // settle) and the final frame is taken, so that the result is what the user saw.
    virtual void stop_and_capture() = 0;
    // The border, and the content inside it, around `rect` (the captured one or a drag's).
    virtual void follow_rect(const QRect& rect) = 0;
    // The one end of every session: nothing is taken, stitched or shown any more (the stitcher
    // goes, the companions close), the result is handed on, and the window closes.
    virtual void finish(const ScrollResult& result) = 0;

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
