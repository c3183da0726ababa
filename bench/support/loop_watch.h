#pragma once
// How long the GUI event loop went without a turn while work ran, and running it until a
// condition holds; for benchmarks that watch the GUI thread.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace velqa::bench {

// The longest gap between two turns of a 1 ms timer while it lives, in milliseconds.
class LoopWatch {
  public:
    LoopWatch()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        clock_.start();
        timer_.start(1);
    }
    double longest_ms() const { return longest_ / 1e6; }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

inline void run_until(const std::function<bool()>& done, int limit_ms = 120000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limit_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace velqa::bench
