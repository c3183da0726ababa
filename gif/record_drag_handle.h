#pragma once
// The recording toolbar's drag handle: a press, moves and the release on it move the toolbar
// (move_requested with each step, drag_ended at the end); while a recording runs it does not
// move. GUI thread.

#include <QObject>
#include <QPoint>

class QLabel;

namespace velqa {

class RecordBarContext;

class RecordDragHandle : public QObject {
    Q_OBJECT

  public:
    explicit RecordDragHandle(RecordBarContext& context);

    // The handle, after the stretch at the row's end.
    void add_handle();
    void set_movable(bool on);
    void apply_style();
    QLabel* handle() const { return handle_; }

  signals:
    void move_requested(const QPoint& delta);
    void drag_ended();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool handle_drag_event(QEvent* event);

    RecordBarContext& context_;
    QLabel* handle_ = nullptr;
    QPoint drag_last_;
    bool dragging_ = false;
};

} // namespace velqa
