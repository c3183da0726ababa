#pragma once
// The list of both columns of the manage dialog, over a ReorderListModel: rows carry their 64-bit
// id in Qt::UserRole and are reordered by dragging (with its own insertion line and edge
// auto-scroll) or Alt+Up/Down; every move is reported as the moved id with its new neighbours. A
// list may also take rows dragged from one other list, asking its owner which targets accept
// them. The view's own signals (not its selection model's) report the current row, so a
// QSignalBlocker on the view silences them. GUI thread only.

#include <QListView>
#include <QTimer>

#include <functional>
#include <optional>

class QDrag;

namespace velqa::clipboard {

class ReorderListModel;

class ReorderListView : public QListView {
    Q_OBJECT
  public:
    using AcceptanceTest = std::function<bool(qint64 dragged_id, qint64 target_id)>;
    // Runs a drag to its end; replaceable so tests can drive the drag without a real one.
    using DragRunner = std::function<Qt::DropAction(QDrag* drag)>;

    // The view takes rows as its model and becomes its parent.
    explicit ReorderListView(ReorderListModel* rows, QWidget* parent = nullptr);

    ReorderListModel* rows() const { return rows_; }
    int row_count() const;
    int current_row() const;
    // -1 leaves no row current.
    void set_current_row(int row);
    QModelIndex row_index(int row) const;
    QRect row_rect(int row) const;

    void set_reorder_enabled(bool enabled);
    bool reorder_enabled() const { return reorder_enabled_; }
    void set_external_source(ReorderListView* source, AcceptanceTest test);
    void set_drop_hint(bool shown, const QString& text);
    bool drop_hint_shown() const { return drop_hint_shown_; }

    int row_of_id(std::optional<qint64> id) const;
    std::optional<qint64> id_at_row(int row) const;
    // to is an insertion row 0..count(); false (and no signal) when the row would stay put.
    bool move_row(int from, int to);
    bool accepts_external_drop(int row) const;

    // The insertion row for a point of the viewport.
    int insertion_row_at(const QPoint& point) const;
    // The edge auto-scroll step for a viewport y position; negative scrolls up.
    int auto_scroll_step_for(int y) const;

    std::optional<int> insertion_row() const { return insertion_row_; }
    std::optional<int> drop_target_row() const { return drop_target_row_; }
    int auto_scroll_step() const { return auto_scroll_step_; }
    bool auto_scroll_running() const { return auto_scroll_timer_.isActive(); }

    static void set_drag_runner(DragRunner runner);

  signals:
    // The id of the new current row, none when no row is current.
    void current_id_changed(std::optional<qint64> id);
    void item_moved(qint64 moved_id, std::optional<qint64> before_id, std::optional<qint64> after_id);
    void item_dropped_on(qint64 dragged_id, qint64 target_id);
    void drag_started();
    void drag_finished();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supported_actions) override;

  private:
    std::optional<int> external_target_row(const QPoint& point) const;
    void update_auto_scroll(int y);
    void auto_scroll_tick();
    void clear_drag_state();
    void paint_drop_hint(QPainter& painter) const;
    void paint_drop_target(QPainter& painter, int row) const;
    void paint_insertion_line(QPainter& painter, int row) const;

    std::optional<qint64> dragged_id() const;

    ReorderListModel* rows_;
    bool reorder_enabled_ = true;
    std::optional<int> insertion_row_;
    std::optional<int> drop_target_row_;
    ReorderListView* external_source_ = nullptr;
    AcceptanceTest acceptance_test_;
    bool drop_hint_shown_ = false;
    bool external_drag_over_ = false;
    QString drop_hint_text_;
    int auto_scroll_step_ = 0;
    QTimer auto_scroll_timer_;
};

} // namespace velqa::clipboard
