#pragma once
// Busy indicators: BusyRing, a spinning (or filling) ring laid over a button while work runs,
// shown 200 ms after it was asked for; WaitBar, a thin progress bar inside a parent or as its
// own top-most window, shown after a delay. Callers post progress to the GUI thread first.

#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

class QAbstractButton;

namespace velqa {

class BusyRing : public QWidget {
  public:
    static constexpr int kShowDelay = 200;
    static constexpr int kFrameInterval = 16;

    explicit BusyRing(QAbstractButton* target);

    void setBusy(bool busy);
    void setProgress(int done, int total);

    bool determinate() const { return determinate_; }
    double target_progress() const { return target_progress_; }
    double shown_progress() const { return shown_progress_; }
    bool waiting() const { return delay_timer_.isActive(); }
    QRectF ring_rect() const;
    // The arc as (start, span) in sixteenths of a degree at elapsed_ms of spinning.
    std::pair<int, int> arc_angles(qint64 elapsed_ms) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void on_delay();
    void on_frame();

    QAbstractButton* target_ = nullptr;
    QTimer delay_timer_;
    QTimer frame_timer_;
    QElapsedTimer clock_;
    double target_progress_ = 0;
    bool determinate_ = false;
    double shown_progress_ = 0;
};

class WaitBar : public QProgressBar {
    Q_OBJECT
  public:
    WaitBar(QWidget* parent, const QSize& size);

    void showDelayed(int milliseconds);
    void finish();
    void setProgress(int done, int total);
    void centerAt(const QPoint& point);
    bool waiting() const { return delay_timer_.isActive(); }

  private:
    QTimer delay_timer_;
};

} // namespace velqa
