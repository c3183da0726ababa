#pragma once
// The round badge in the middle of the screen under the pointer that counts a delayed capture
// down, one second at a time. It lets every click through, never takes focus, and is not in the
// capture it counted down to: where captures can leave the program's windows out (a compositor
// runs) it is one of those windows until it hides, right after it announced the end; elsewhere
// it hides before the announcement. GUI thread only.

#include <QLabel>
#include <QTimer>

class QScreen;

namespace velqa {

class ScreenshotCountdown : public QLabel {
    Q_OBJECT

  public:
    // Shows itself and starts counting; screen may be null (the badge is then not moved).
    ScreenshotCountdown(QScreen* screen, int seconds);
    ~ScreenshotCountdown() override;

    int remaining() const { return remaining_; }

  signals:
    void finished();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void tick();

    QTimer timer_;
    int remaining_;
};

} // namespace velqa
