#pragma once
// The application's entry to screen annotation: the "Screen Annotation" hotkey and tray row
// switch it; made on the first request, it tells the tray whether it is on. GUI thread.

#include "annotation/screen_annotation.h"

#include <QObject>

namespace velqa {

class AppContext;

class ScreenAnnotationEntry : public QObject {
  public:
    explicit ScreenAnnotationEntry(AppContext& app);

    void toggle();
    // The tray's check mark.
    bool active() const { return active_; }
    // The drawings on screen are put away before a grab reads the screen.
    void prepare_for_capture();
    // The end of the process: drawing stops.
    void stop();
    ScreenAnnotation* annotation() const { return annotation_; }

  private:
    void on_mode_changed(ScreenAnnotation::Mode mode);

    AppContext& app_;
    ScreenAnnotation* annotation_ = nullptr; // a child of the context's owner, from the first request on
    bool active_ = false;
};

} // namespace velqa
