/*
 * Splits canvas input into small structs, each with the state of one kind of press, drag or click,
 * and a view that owns them and feeds them its events. Except for PendingPress, which is plain
 * data, they point back to the view and work through it. The view owns its tool cursor, smart edit
 * controller, window list and animator, but only watches the scene. teardown() ends this
 * cooperation once, ahead of the destructor or from it, and input is ignored from then on.
 */
#pragma once
// Shows a canvas scene and routes every mouse and key event: to the host window, the region
// selection before the capture region is confirmed, a text being typed into, or the current
// tool. It owns the canvas cursor and tears down cleanly before its window closes.

#include "canvas/edit_contexts.h"
#include "canvas/top_level_window_list.h"

#include <QColor>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>

namespace velqa {

class CanvasHost;
class CanvasScene;
class CanvasView;
class CrosshairSurface;
class HandleOverlayWidget;
class SmartEditController;
class SmartSelectionAnimator;
class ToolController;
class ToolCursor;

// A press that went to the current tool.
struct DrawingPress {
    // Set by the view's constructor and not owned. The methods use it without a null test, so the
    // struct works only as part of a view.
    CanvasView* view = nullptr;
    // True from a press the tool accepted until its release. Meanwhile moves go to the tool and no
    // hover handling runs.
    bool active = false;
    void press(QPointF p, Qt::MouseButton button);
    void move(QPointF p);
    void release(QPointF p);
};

// Dragging out the capture region before it is confirmed.
struct RegionDrag {
    CanvasView* view = nullptr;
    // While set, this drag gets moves ahead of every other gesture.
    bool dragging = false;
    bool moved = false;
    QPointF start;
    void press(QPointF p);
    void move(QPointF p);
    void release();
};

// The first press of a possible double click: what the double click must undo.
struct PendingPress {
    // The point from which the view measures whether the pointer has moved.
    QPointF scene_pos;
    QRectF selection_rect;
    QString tool_id;
    int undo_count = 0;
    int undo_index = 0;
    bool could_redo = false;
    // Set once the pointer is farther from scene_pos than the drag distance, and not cleared when
    // it returns.
    bool moved = false;
};

// Moving the text being typed into by its move area.
struct TextMoveDrag {
    CanvasView* view = nullptr;
    // While set, the view sends moves here and the magnifier keeps following; the release ends it
    // before anything else sees it.
    bool dragging = false;
    // Guarded, so it reads null if the text is destroyed during the drag.
    QPointer<QGraphicsTextItem> item;
    QPointer<QGraphicsTextItem> hover_item;
    QPointF last_pos;
    // Tells whether last_pos holds a point, which its value cannot show, since (0, 0) is a valid
    // scene position.
    bool has_last_pos = false;
    bool cursor_overridden = false;
    // Static, as the view asks it about the typed text before any drag has begun.
    static bool hits_move_area(QGraphicsTextItem* text, QPointF p);
    void press(QGraphicsTextItem* text, QPointF p);
    void move(QPointF p);
    void release();
    void hover(QPointF p);
    void set_move_cursor(bool on);
    void reset();
};

// Moving the selected item while another item lies on top of it.
struct ItemMoveDrag {
    CanvasView* view = nullptr;
    // While set, the scene does not get the release, because it never got the press.
    bool active = false;
    QPointF start;
    bool has_start = false;
    void press(QPointF p);
    void move(QPointF p);
    // The view passes true on a release or a tool change, and false when the item loses its
    // selection.
    void finish(bool commit);
};

// A click on the already selected text item starts typing into it; a drag does not.
struct TextClickTracker {
    CanvasView* view = nullptr;
    QPointer<QGraphicsTextItem> item;
    std::optional<QPoint> press_pos;
    bool moved = false;
    // selected_before is the selection from before the press. By the time of this call the press
    // may have selected the item itself.
    void press(const QMouseEvent* event, QPointF p, const QGraphicsItem* selected_before);
    void move(const QMouseEvent* event);
    void release(const QMouseEvent* event, QPointF p);
    void reset();
};

// The view can be built without a scene and can outlive it, so code here tests scene_ or
// torn_down_ before relying on the scene. The event handlers turn positions into scene coordinates
// once, through scene_point(), and pass those on.
class CanvasView : public QGraphicsView, public DrawingEditContext, public NumberRefreshContext {
    Q_OBJECT

  public:
    CanvasView(CanvasScene* scene, QWidget* parent = nullptr, bool double_click_action = false,
               bool cross_tool_selection = false);
    ~CanvasView() override;

    // An override changes which controller gets drawing presses and decides the tool cursor. The
    // tool listener stays on the scene's own controller.
    virtual ToolController* drawing_style() const;
    // The scene's signal arrives here through a virtual call, so an override replaces the
    // automatic selection.
    virtual void on_item_created(QGraphicsItem* item);

    QGraphicsItem* current_item() const override;
    bool can_edit_item(QGraphicsItem* item) const override;
    void next_number_changed(int value) override;
    void refresh_numbers(bool) override {}

    // Cannot be undone: the scene pointer is dropped and the view stays closed. Further calls
    // return at once.
    void teardown();
    bool is_torn_down() const { return torn_down_; }
    CanvasScene* canvas_scene() const;
    // Owned by the view. Teardown detaches the cursor but does not destroy it, so the pointer
    // lasts as long as the view.
    ToolCursor* tool_cursor() const { return tool_cursor_.get(); }
    SmartEditController* smart_edit() const { return smart_edit_.get(); }
    // Null for a view built without a scene and once the overlay widget is destroyed.
    HandleOverlayWidget* handle_overlay() const;
    void refresh_handles();
    bool tool_cursor_allowed() const;
    void set_view_cursor(const QCursor& cursor);
    void apply_tool_cursor();
    QGraphicsTextItem* editing_text_item() const;
    void begin_text_edit(QGraphicsTextItem* item);
    void end_text_edit(QGraphicsTextItem* item);

    // Styles from the toolbars and the wheel reach the item being edited.
    struct StyleResult {
        bool changed = false;
        bool handled = false;
    };
    StyleResult apply_style_to_selection(std::optional<QColor> color, std::optional<double> width,
                                         std::optional<double> opacity);
    void apply_line_style(const QString& name);
    void apply_opacity_to_edited_items(double opacity);
    void scale_edited_items(double factor);
    static void scale_text_font(QGraphicsTextItem* text, double factor);
    static bool set_item_opacity(QGraphicsItem* item, double opacity);
    static double text_point_size(const QGraphicsTextItem* text);

    // Region selection.
    void configure_smart_selection(const QString& mode);
    void set_window_enumerator(TopLevelWindowList::Enumerator enumerator);
    // Element mode: the rectangles of the controls under a point of a window, innermost first.
    using ElementSource = std::function<std::vector<IntRect>(quintptr window, int x, int y)>;
    void set_element_source(ElementSource source) { element_source_ = std::move(source); }
    void hover_region(QPointF p);
    QRectF smart_selection_rect_at(QPointF p);
    void show_selection_candidate(const QRectF& rect, bool animate);
    bool probe_element_at_cursor();
    void attach_mask_overlay(bool enable, CrosshairSurface* overlay);
    void sync_mask_crosshair();
    std::vector<IntRect> smart_selection_candidates(int x, int y, const IntRect& bounds) const;
    static void push_candidate_rect(std::vector<IntRect>& list, const IntRect& rect);

    bool animate_smart_selection = false;
    bool smart_selection_enabled() const { return smart_selection_enabled_; }
    int candidate_index() const { return candidate_index_; }
    // Negative values become 0, so -1 gives 0 and 3 stays 3. No upper limit is applied here.
    void set_candidate_index(int index) { candidate_index_ = std::max(index, 0); }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

  private:
    // The gesture structs reach private members such as host().
    friend struct DrawingPress;
    friend struct RegionDrag;
    friend struct TextMoveDrag;
    friend struct ItemMoveDrag;
    friend struct TextClickTracker;

    CanvasHost* host() const;
    QPointF scene_point(const QMouseEvent* event) const;
    void on_tool_changed(const QString& tool_id);
    void hover_confirmed(QMouseEvent* event, QPointF p);
    bool forward_hover_to_scene(QMouseEvent* event);
    void update_idle_cursor(QMouseEvent* event, QPointF p);
    // This and hover_selected_item return true when they took the move, which ends the search for
    // a cursor.
    bool hover_handles(QPointF p, Qt::MouseButtons buttons);
    bool hover_selected_item(QMouseEvent* event, QPointF p);
    // True means the press goes on. The result of press_on_handle reads the other way round: true
    // there means the press is used up.
    bool press_while_typing(QMouseEvent* event, QPointF p, QGraphicsTextItem* text);
    bool press_on_handle(QMouseEvent* event, QPointF p);
    void press_on_canvas(QMouseEvent* event, QPointF p);
    // A snapshot of the state before the press. An empty result means this press cannot start a
    // double click.
    std::optional<PendingPress> make_pending_press(QPointF p, QMouseEvent* event) const;
    bool host_allows_double_click(QMouseEvent* event) const;
    bool run_double_click_action(QPointF p, QMouseEvent* event);
    bool undo_first_click(const PendingPress& press);
    void track_text_document(QGraphicsTextItem* text);
    void on_editing_cleanup();
    void on_selection_changed(QGraphicsItem* item);
    void set_scene_change_tracking(bool on);
    void wheel_width(double dy);
    void remove_app_filter();
    bool selection_confirmed() const;

    QPointer<CanvasScene> scene_; // a scene destroyed before the teardown reads null
    bool double_click_action_;
    bool cross_tool_selection_;
    bool smart_selection_enabled_ = false;
    bool element_mode_ = false;
    std::unique_ptr<TopLevelWindowList> window_list_;
    TopLevelWindowList::Enumerator window_enumerator_;
    ElementSource element_source_;
    std::unique_ptr<ToolCursor> tool_cursor_;
    std::unique_ptr<SmartEditController> smart_edit_;
    QPointer<HandleOverlayWidget> handle_overlay_;
    // Kept apart from connections_ because it comes and goes with the selection.
    QMetaObject::Connection scene_change_connection_;
    DrawingPress drawing_press_;
    RegionDrag region_drag_;
    TextMoveDrag text_move_drag_;
    ItemMoveDrag item_move_drag_;
    TextClickTracker text_click_tracker_;
    // Empty unless the last press can be the first half of a double click; a new press, a key or
    // an input method event clears it.
    std::optional<PendingPress> pending_press_;
    std::map<QGraphicsTextItem*, QMetaObject::Connection> text_documents_;
    bool torn_down_ = false;
    // Mirrors whether the filter sits on the application, so that installing and removing stay
    // paired.
    bool app_filter_installed_ = false;
    // Modifiers of the last move, real or replayed. The event filter compares with them to send
    // one move per change of Ctrl.
    Qt::KeyboardModifiers last_modifiers_;
    int candidate_index_ = 0;
    IntRect last_candidate_;
    bool has_last_candidate_ = false;
    QPoint last_cursor_pos_;
    bool has_last_cursor_pos_ = false;
    std::unique_ptr<SmartSelectionAnimator> animator_;
    QPointer<CrosshairSurface> mask_overlay_;
    // Teardown detaches the mask if this or mask_overlay_ is set, and skips that step if neither
    // is.
    bool mask_attached_ = false;
    bool cursor_hidden_ = false;
    bool pointer_inside_ = false;
    bool crosshair_busy_ = false;
    QPoint pointer_pos_;
    QMetaObject::Connection selection_confirmed_connection_;
    // 0 while no listener is registered.
    int tool_listener_id_ = 0;
    QList<QMetaObject::Connection> connections_;
};

// The window hosting a widget as a canvas host, or null.
CanvasHost* canvas_host_of(const QWidget* widget);
CanvasHost* canvas_host_of_scene(const QGraphicsScene* scene);

} // namespace velqa
