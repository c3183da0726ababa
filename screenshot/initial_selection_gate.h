#pragma once
// Holds the capture editor back until the canvas view's first smart selection is ready, or for
// 300 ms at most, then reports ready once. GUI thread.

#include "canvas/canvas_view.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace velqa {

class InitialSelectionGate : public QObject {
    Q_OBJECT

  public:
    explicit InitialSelectionGate(QObject* parent);

    void arm(CanvasView* view);
    void stop();
    bool is_armed() const { return deadline_.isActive(); }

  signals:
    void ready(velqa::CanvasView* view);

  private:
    void check();
    void release();

    QPointer<CanvasView> view_;
    QTimer poll_;
    QTimer deadline_;
    bool busy_ = false;
};

} // namespace velqa
