#pragma once
// The hotkey page's demonstration: what each global function does, acted out on a small
// desktop, one function per 2600 ms turn, or the function whose editor has the focus.
// GUI thread only.

#include "welcome/looping_demo.h"

#include <QList>

#include <functional>

namespace velqa::welcome_demo {

class HotkeyScene : public LoopingDemo {
    Q_OBJECT
  public:
    static constexpr int TURN_MS = 2600;

    explicit HotkeyScene(QWidget* parent);
    // The function on show at this moment, or -1.
    int current_index() const;
    void on_tick(int elapsed, int advanced) override;

    std::function<void(int index)> on_function_changed;
    QList<int> sequence;
    int forced_index = -1;
    int shown_index = -2;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velqa::welcome_demo
