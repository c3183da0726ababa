#pragma once
// The capture's companions: quick capture (the mouse gestures and the fixed-area captures), which
// reaches the application through a small host, the delayed capture's countdown and the display
// change watcher, which rebuilds the capture session once the displays have settled. GUI thread.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

namespace velqa {

class AppContext;
class DisplayChangeWatcher;
class QuickCaptureController;
class QuickCaptureHost;
class ScreenshotCountdown;

class CaptureCompanions : public QObject {
  public:
    // The watcher and quick capture, children of the context's owner.
    explicit CaptureCompanions(AppContext& app);
    ~CaptureCompanions() override;

    // The gestures follow the settings and every pause of the global hotkeys.
    void apply_quick_capture();
    // No gesture starts a capture meanwhile (a capture, the wizard, the update hand-over).
    void set_quick_capture_suspended(bool suspended);
    // A fixed area captured without the editor; false when another capture or a modal window is
    // in the way.
    bool capture_area(const QRect& rect, const QString& action);
    // The badge under the pointer counts down; then runs once it has gone.
    void start_countdown(int seconds, std::function<void()> then);
    void cancel_countdown();
    // The end: the watcher and quick capture stop.
    void stop();

  private:
    AppContext& app_;
    DisplayChangeWatcher* display_watcher_ = nullptr;
    std::unique_ptr<QuickCaptureHost> quick_capture_host_;
    QuickCaptureController* quick_capture_ = nullptr;
    QPointer<ScreenshotCountdown> countdown_;
};

} // namespace velqa
