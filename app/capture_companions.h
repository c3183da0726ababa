#pragma once
// The capture's companions: quick capture (the mouse gestures and the fixed-area captures), which
// reaches the capture triggers through a small host, and the display change watcher, which
// rebuilds the capture session once the displays have settled. They follow the capture triggers'
// signals (a capture under way holds the gestures back, a fixed area is theirs to grab) and the
// global hotkeys' (the gestures are bound anew with them). GUI thread.

#include <QObject>
#include <QRect>
#include <QString>

#include <memory>

namespace velqa {

class AppContext;
class CaptureTriggers;
class DisplayChangeWatcher;
class HotkeyWiring;
class QuickCaptureController;
class QuickCaptureHost;

class CaptureCompanions : public QObject {
  public:
    // The watcher and quick capture, children of the context's owner.
    CaptureCompanions(AppContext& app, CaptureTriggers& capture, HotkeyWiring& hotkeys);
    ~CaptureCompanions() override;

    // The gestures follow the settings and every pause of the global hotkeys.
    void apply_quick_capture();
    // No gesture starts a capture meanwhile (a capture, the wizard, the update hand-over).
    void set_quick_capture_suspended(bool suspended);
    // The end: quick capture and the display watch stop, each a step of its own.
    void stop_quick_capture();
    void stop_display_watch();

  private:
    // A fixed area captured without the editor; a one-shot start ends with the reason when
    // another capture or a modal window is in the way.
    void capture_area(const QRect& rect, const QString& action);

    AppContext& app_;
    DisplayChangeWatcher* display_watcher_ = nullptr;
    std::unique_ptr<QuickCaptureHost> quick_capture_host_;
    QuickCaptureController* quick_capture_ = nullptr;
};

} // namespace velqa
