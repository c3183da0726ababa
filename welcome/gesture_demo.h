#pragma once
// The mouse shortcut page's demonstration: Win held, a region dragged over the chart, and the
// selection pinned on release. GUI thread only.

#include "welcome/looping_demo.h"

namespace velqa::welcome_demo {

class GestureDemo : public LoopingDemo {
    Q_OBJECT
  public:
    static constexpr int LOOP_MS = 5600;
    explicit GestureDemo(QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velqa::welcome_demo
