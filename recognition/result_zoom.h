#pragma once
// The zoom percent of a result view (50 to 300 in steps of 10), driven by Ctrl with the wheel
// and Ctrl with the zoom keys over a scroll area. Its owner restyles itself on changed(). GUI
// thread only.

#include <QObject>

class QAbstractScrollArea;
class QKeyEvent;

namespace velqa {

class ResultZoom : public QObject {
    Q_OBJECT
  public:
    static constexpr int MIN_PERCENT = 50;
    static constexpr int MAX_PERCENT = 300;
    static constexpr int STEP = 10;

    // Watches the area and its viewport; the area is the parent.
    explicit ResultZoom(QAbstractScrollArea* area);

    int percent() const { return percent_; }
    // Clamped to the range; emits changed() only when the percent moves.
    void request(int percent);

  signals:
    void changed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool handle_wheel(int angle_delta);
    bool handle_key(const QKeyEvent* event);

    int percent_ = 100;
    int wheel_remainder_ = 0; // wheel eighths of a degree not yet a whole step
};

} // namespace velqa
