#pragma once
// The drag part of a toolbar: the row moves with the pointer pressed on its drag handle, and a
// row moved by hand keeps its place until reset. GUI thread.

#include <QObject>
#include <QPoint>

class QMouseEvent;

namespace velqa {

class ToolbarContext;
class ToolbarDragHandle;

class ToolbarDrag : public QObject {
  public:
    ToolbarDrag(ToolbarContext& context, ToolbarDragHandle* handle, QObject* parent);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void press(const QMouseEvent& mouse);
    void move(const QMouseEvent& mouse);
    void release(const QMouseEvent& mouse);

    ToolbarContext& context_;
    ToolbarDragHandle* handle_;
    bool dragging_ = false;
    QPoint drag_offset_;
};

} // namespace velqa
