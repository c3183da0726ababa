#pragma once
// The welcome page's looping fireworks: eight rockets rise and burst, each burst different but
// the same on every loop. GUI thread only.

#include "welcome/looping_demo.h"

#include <QColor>
#include <QList>

namespace velqa::welcome_demo {

class Fireworks : public LoopingDemo {
    Q_OBJECT
  public:
    static constexpr int LOOP_MS = 6400;
    static constexpr int RISE_MS = 520;
    static constexpr int BURST_MS = 1700;

    explicit Fireworks(QWidget* parent);
    // The six rocket colours of the current theme.
    static QList<QColor> colors();
    // Where rocket index is in its flight at loop time elapsed: below 0 or from rise + burst on,
    // not in the air.
    static int rocket_time(int index, int elapsed);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// The pseudo-random number n of rocket index, in [0, 1).
double burst_random(int index, quint32 n);

} // namespace velqa::welcome_demo
