#pragma once
// The finish page's demonstration: the pointer opens the taskbar's hidden-icons panel, drags
// the program's tray icon onto the taskbar, and ripples mark its new place. GUI thread only.

#include "welcome/looping_demo.h"

#include <QIcon>

namespace velqa::welcome_demo {

// What one frame shows, by loop time.
struct TrayFrame {
    bool button_highlighted = false;
    bool chevron_down = false;
    double panel_open = 0; // 0 closed .. 1 open
    bool icon_in_panel = false;
    bool icon_dragged = false;
    bool icon_in_slot = false;
};

class TrayDemo : public LoopingDemo {
    Q_OBJECT
  public:
    static constexpr int LOOP_MS = 5800;
    explicit TrayDemo(QWidget* parent);
    static TrayFrame frame_at(int d);

    QIcon tray_icon;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velqa::welcome_demo
