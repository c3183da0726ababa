#pragma once
// The cursor of the frame being played back, drawn over it in a transparent window that takes no
// input: the arrow, an animated click ring on a fresh press, and wheel chevrons.

#include "gif/cursor_sprites.h"

#include <QTimer>
#include <QWidget>

namespace velqa {

class CursorOverlay : public QWidget {
    Q_OBJECT

  public:
    explicit CursorOverlay(QWidget* parent = nullptr);

    void set_sample(const FrameCursor& cursor);
    void set_enabled(bool on);
    int click_phase() const { return click_phase_; }
    int click_button() const { return click_button_; }
    bool animating() const { return timer_.isActive(); }
    // The theme colour of the marks (the kit's by default).
    void set_colour(const QColor& colour) { colour_ = colour; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void tick();

    FrameCursor sample_;
    bool enabled_ = true;
    int click_phase_ = 0;
    int click_button_ = 0;
    QTimer timer_;
    QColor colour_;
};

} // namespace velqa
