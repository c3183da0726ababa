#pragma once
// Moves the smart-selection proposal from where it is to a new target in 120 ms with a
// quadratic ease-out, handing every intermediate rectangle to a callback. A new target during an
// animation continues from the caller's current rectangle over the time that remains, so the
// proposal never runs late behind a moving pointer. GUI thread only.

#include <QElapsedTimer>
#include <QObject>
#include <QRectF>
#include <QTimer>

#include <functional>

namespace velqa {

class SmartSelectionAnimator : public QObject {
  public:
    static constexpr double kDurationMs = 120.0;
    static constexpr int kFrameMs = 17;

    SmartSelectionAnimator(std::function<void(const QRectF&)> apply, QObject* parent = nullptr);

    void animate_to(const QRectF& current, const QRectF& target);
    // Stops, then applies target at once when it is not empty.
    void jump_to(const QRectF& target);
    void stop();
    // Elapsed share of the duration, 0..1; 1 before any animation.
    double progress() const;
    bool is_running() const { return tick_.isActive(); }

  private:
    void frame();

    std::function<void(const QRectF&)> apply_;
    QRectF start_;
    QRectF target_;
    double progress_at_start_ = 0.0;
    QElapsedTimer clock_;
    QTimer tick_;
};

} // namespace velqa
