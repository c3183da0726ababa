#pragma once
// The base of the wizard's animated illustrations: a child widget that replays one animation of
// fixed length in a loop while it is shown, driven by a 30 ms timer, and the timing functions
// the demonstrations share. A manual clock (tests, pictures, benchmarks) keeps every timer
// stopped so that a frame is painted exactly at the time set. GUI thread only.

#include <QEasingCurve>
#include <QPointF>
#include <QTimer>
#include <QWidget>

class QPainter;

namespace velqa::welcome_demo {

class LoopingDemo : public QWidget {
    Q_OBJECT
  public:
    static constexpr int TICK_MS = 30;

    LoopingDemo(int duration, QWidget* parent);
    void set_duration(int duration);
    int duration_ms() const { return duration_ms_; }
    int elapsed_ms() const { return elapsed_ms_; }
    bool timer_running() const { return timer_.isActive(); }
    // The fade of a demonstration that fades in at its loop's start and out at its end.
    double envelope(int fade_in_ms, int fade_out_ms) const;
    virtual void on_tick(int, int) {}

    // One timer step, as the timer runs it.
    void tick();
    // The manual clock: the position in the loop, and the per-tick step run there.
    void set_elapsed(int elapsed);

  protected:
    // The set-up every frame shares: antialiased, scaled by the dialog scale; returns the
    // widget's size in logical pixels.
    QSizeF begin_frame(QPainter& painter) const;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QTimer timer_;
    int duration_ms_ = 1;
    int elapsed_ms_ = 0;
};

// While on, no demonstration starts its timer (one switch for the process).
void set_manual_clock(bool on);
bool manual_clock();

double progress(int t, int start, int end);
QPointF lerp(const QPointF& a, const QPointF& b, double t);
double ease(QEasingCurve::Type type, double t);
// The dialog scale percent over 100.
double scale_factor();

} // namespace velqa::welcome_demo
