#pragma once
// The application's entry to screen annotation: the "Screen Annotation" hotkey and tray row
// switch it; made on the first request, it tells whether it is on (the tray's check mark) and why
// it cannot draw. It puts the drawings away before each grab of the capture triggers. GUI thread.

#include "annotation/screen_annotation.h"

#include <QObject>

namespace velqa {

class AppContext;
class CaptureTriggers;

class ScreenAnnotationEntry : public QObject {
    Q_OBJECT

  public:
    ScreenAnnotationEntry(AppContext& app, CaptureTriggers& capture);

    void toggle();
    // The tray's check mark.
    bool active() const { return active_; }
    // The drawings on screen are put away before a grab reads the screen.
    void prepare_for_capture();
    // The end of the process: drawing stops.
    void stop();
    ScreenAnnotation* annotation() const { return annotation_; }

  signals:
    // Drawing began or ended.
    void active_changed();
    // It cannot draw on this desktop: text says why.
    void unavailable(const QString& text);

  private:
    void on_mode_changed(ScreenAnnotation::Mode mode);

    AppContext& app_;
    CaptureTriggers& capture_;
    ScreenAnnotation* annotation_ = nullptr; // a child of the context's owner, from the first request on
    bool active_ = false;
};

} // namespace velqa
