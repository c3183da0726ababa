#pragma once
// One scrolling-screenshot session: a thin border around the captured rectangle that lets every
// click and wheel turn through to the application underneath, frames taken whenever the content
// moved (the user's own scrolling, or automatic scrolling), stitched on the stitcher's thread,
// with a live preview and a floating toolbar beside it, finished like a screenshot.
//
// The window is a frame over parts (longshot/scroll_capture_parts.h): it owns the context they
// share, makes them in order, answers what they ask of it (ScrollFrame) and hands its own
// events on to them.

#include "longshot/scroll_capture_context.h"
#include "longshot/scroll_capture_parts.h"

#include <QWidget>

namespace velqa {

class AutoScroller;
class FloatingToolbar;
class IncrementalStitcher;
class ScrollAutoScroll;
class ScrollHandOver;
class ScrollOutput;
class ToolSettingsManager;

class ScrollCaptureWindow : public QWidget, public ScrollFrame {
    Q_OBJECT

  public:
    static constexpr int kBorder = kScrollBorder;

    ScrollCaptureWindow(const QRect& rect, QWidget* parent, ToolSettingsManager* settings);
    ~ScrollCaptureWindow() override;

    // "copy", "save", "quick_save", "pin", "close"; other ids do nothing.
    void handle_action(const QString& id) override;
    void cancel() override;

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
    void teardown() override;
    void close_finished() override;
    void set_up_window();
    void apply_input_region();
    void set_own_windows_excluded(bool excluded);

    ScrollContext context_;
    QWidget* content_ = nullptr;
    // The last member: the parts go first, while the context is still there.
    ScrollParts parts_;
};

// Opens the one scrolling capture over `rect` (clipped to the virtual desktop); null when less
// than 2 x 2 pixels remain. A session already open is closed first.
ScrollCaptureWindow* open_scroll_capture(const QRect& rect, ToolSettingsManager* settings);
ScrollCaptureWindow* current_scroll_capture();

} // namespace velqa
