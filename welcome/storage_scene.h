#pragma once
// The storage page's demonstration: three 3 s scenes in which a capture, a clipboard item and
// the settings file fly into a folder tile; each scene names the row it is about.
// GUI thread only.

#include "welcome/looping_demo.h"

#include <functional>

namespace velqa::welcome_demo {

class StorageScene : public LoopingDemo {
    Q_OBJECT
  public:
    static constexpr int LOOP_MS = 9000;
    static constexpr int SCENE_MS = 3000;

    explicit StorageScene(QWidget* parent);
    void on_tick(int elapsed, int advanced) override;

    std::function<void(int phase)> on_phase;
    int last_phase = -2;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velqa::welcome_demo
