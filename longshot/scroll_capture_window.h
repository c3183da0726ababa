#pragma once
// One scrolling-screenshot session: a thin border around the captured rectangle that lets every
// click and wheel turn through to the application underneath, frames taken whenever the content
// moved (the user's own scrolling, or automatic scrolling), stitched on the stitcher's thread,
// with a live preview and a floating toolbar beside it, finished like a screenshot.
//
// The window is a frame over parts: it owns the context they share, makes each part over the
// parts it calls, made before it, runs the toolbar's buttons through its command rows, answers what
// the parts ask of it (ScrollFrame) and hands its own events on to them.

#include "input/command.h"
#include "longshot/scroll_capture_context.h"

#include <QStringList>
#include <QStringView>
#include <QWidget>

#include <memory>
#include <optional>
#include <span>

namespace velqa {

class AutoScroller;
class FloatingToolbar;
class IncrementalStitcher;
class ScrollAutoScroll;
class ScrollControls;
class ScrollEdgeExtension;
class ScrollFrameSource;
class ScrollGlobalInput;
class ScrollHandOver;
class ScrollOutput;
class ScrollPreviewCard;
class ScrollStitchDriver;
class ScrollWindowPlacement;
class ToolSettingsManager;

// The window's commands, written once: one row per action, with the button of its floating
// toolbar it answers and the mouse action of the settings that runs it ("copy", "save",
// "quick_save", "pin", "close"), so a button and its binding run one thing.
class ScrollCaptureWindow;
using ScrollCommand = Command<ScrollCaptureWindow, NoCommandState, NoCommandState>;

std::span<const ScrollCommand> scroll_commands();
// Runs the row that answers the toolbar's button; false when none does.
bool run_scroll_button(ScrollCaptureWindow& window, QStringView button);
// What that button shows of its row; none when no row answers it.
std::optional<CommandButtonFace> scroll_button_face(QStringView button);
// Runs the row of a mouse action; false when none answers it.
bool run_scroll_mouse_command(ScrollCaptureWindow& window, QStringView action);
// What the rows get wrong against the toolbar's buttons (command_button_faults).
QStringList scroll_button_faults(const QStringList& buttons);

class ScrollCaptureWindow : public QWidget, public ScrollFrame {
    Q_OBJECT

  public:
    static constexpr int kBorder = kScrollBorder;

    ScrollCaptureWindow(const QRect& rect, QWidget* parent, ToolSettingsManager* settings);
    ~ScrollCaptureWindow() override;

    // One of the actions scroll_action_runs() names; other ids do nothing.
    void handle_action(const QString& id) override;
    // The session ends without a result.
    void cancel();
    // The session turned to the other scroll direction, stitched again from a new first frame.
    void turn_direction();
    // The toolbar's menu of the sides to crop, the side chosen cropped off the stitched image.
    void choose_crop();

    QRect capture_rect() const { return context_.capture_rect; }
    QString direction() const { return context_.direction; }
    int frame_count() const { return context_.frame_count; }
    FloatingToolbar* toolbar() const { return context_.toolbar; }
    IncrementalStitcher* stitcher() const { return context_.stitcher; }
    AutoScroller* scroller() const { return context_.scroller; }
    // The parts the owner's own controls reach.
    ScrollOutput& output() const;
    ScrollHandOver& hand_over() const;
    ScrollAutoScroll& auto_scroll() const;

  signals:
    void finished();
    void cancelled();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void stop_and_capture() override;
    void follow_rect(const QRect& rect) override;
    void finish(const ScrollResult& result) override;
    // Nothing is taken, stitched or shown any more: the stitcher goes and the companions close.
    void teardown();
    void make_parts();
    void connect_toolbar();
    void place_companions();
    void set_up_window();
    void apply_input_region();
    void set_own_windows_excluded(bool excluded);

    ScrollContext context_;
    QWidget* content_ = nullptr;
    // The parts, in the order they are made, each over the ones before it that it calls; they go
    // in the reverse order, while the context is still there.
    std::unique_ptr<ScrollPreviewCard> preview_;
    std::unique_ptr<ScrollStitchDriver> stitching_;
    std::unique_ptr<ScrollFrameSource> frames_;
    std::unique_ptr<ScrollAutoScroll> auto_scroll_;
    std::unique_ptr<ScrollWindowPlacement> placement_;
    std::unique_ptr<ScrollGlobalInput> input_;
    std::unique_ptr<ScrollEdgeExtension> edges_;
    std::unique_ptr<ScrollOutput> output_;
    std::unique_ptr<ScrollHandOver> hand_over_;
    std::unique_ptr<ScrollControls> controls_;
};

// Opens the one scrolling capture over `rect` (clipped to the virtual desktop); null when less
// than 2 x 2 pixels remain. A session already open is closed first.
ScrollCaptureWindow* open_scroll_capture(const QRect& rect, ToolSettingsManager* settings);
ScrollCaptureWindow* current_scroll_capture();

} // namespace velqa
