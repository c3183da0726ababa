#pragma once
// Selecting recognised text on a pin with the mouse: press and drag over the text, double
// click a word, triple click a line, Select All, and copy. It holds the text layout in the
// view's scene coordinates, paints the highlight in the view's foreground and shows the I-beam
// over text. The pin's view forwards its events while its canvas is not annotating. GUI thread.

#include "recognition/ocr_text_layout.h"

#include <QElapsedTimer>
#include <QPointF>
#include <QPointer>

#include <functional>

class QGraphicsView;
class QWidget;
class QKeyEvent;
class QMouseEvent;
class QPainter;

namespace velqa {

class PinTextSelection {
  public:
    static constexpr double DRAG_TOLERANCE = 5; // device pixels

    // tool_active: true while another tool owns the cursor; may be empty.
    PinTextSelection(QGraphicsView* view, std::function<bool()> tool_active);
    ~PinTextSelection();
    PinTextSelection(const PinTextSelection&) = delete;
    PinTextSelection& operator=(const PinTextSelection&) = delete;

    void set_layout(OcrTextLayout layout);
    const OcrTextLayout& layout() const { return layout_; }
    void set_enabled(bool enabled);
    bool is_enabled() const { return enabled_; }

    // Each returns true when it consumed the event (and accepted it).
    bool handle_press(QMouseEvent* event);
    bool handle_double_click(QMouseEvent* event);
    bool handle_move(QMouseEvent* event);
    bool handle_release(QMouseEvent* event);
    bool handle_key(QKeyEvent* event);

    // The painter in scene coordinates; the selection's overlay over the view's viewport calls
    // it after the scene is drawn.
    void paint(QPainter* painter) const;
    bool clear_selection();
    bool copy_selection();
    // The selected text; empty when nothing is selected or selecting is off.
    QString selected_text() const;
    bool selection_contains(QPointF global) const;
    QPointF map_to_layout(const QMouseEvent* event) const;

  private:
    bool has_blocks() const { return !layout_.blocks.empty(); }
    std::optional<int> hit(const QMouseEvent* event) const;
    void repaint_change(const std::function<void(OcrTextLayout&)>& change);
    void update_hover_cursor(bool over_text);
    void set_view_cursor(Qt::CursorShape shape);

    QPointer<QGraphicsView> view_;
    QPointer<QWidget> overlay_; // paints the highlight over the scene; a child of the viewport
    std::function<bool()> tool_active_;
    OcrTextLayout layout_;
    bool enabled_ = true;
    bool dragging_ = false;
    bool skip_release_ = false;
    QElapsedTimer multi_click_timer_;
    QPointF multi_click_pos_;
    bool cursor_set_ = false;
    QPointF press_pos_;
};

} // namespace velqa
