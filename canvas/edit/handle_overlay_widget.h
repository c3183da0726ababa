#pragma once
// The handles of the selected item, painted in viewport pixels on a transparent widget over the
// view's viewport: they keep their size at any zoom and never take part in hit tests, exports
// or undo. Repaints cover only the handles' area and where handles were painted before.

#include <QCursor>
#include <QPointer>
#include <QWidget>

class QPainter;

namespace velqa {

class CanvasView;
class LayerEditor;
struct EditHandle;

class HandleOverlayWidget : public QWidget {
  public:
    explicit HandleOverlayWidget(CanvasView* view);

    void sync();
    QRect handle_area() const;
    QRect painted_rect() const { return painted_rect_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    LayerEditor* editor() const;

    QPointer<CanvasView> view_;
    QRect painted_rect_;
};

void paint_handles(QPainter& painter, LayerEditor& editor);
void draw_button_glyph(QPainter& painter, const EditHandle& handle, QPointF centre, const QColor& colour);
QCursor rotate_cursor();

} // namespace velqa
