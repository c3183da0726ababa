#include "app/screen_annotation_entry.h"

#include "app/app_context.h"
#include "app/capture_triggers.h"
#include "core/logger.h"

namespace velqa {

ScreenAnnotationEntry::ScreenAnnotationEntry(AppContext& app, CaptureTriggers& capture) : app_(app), capture_(capture)
{
    connect(&capture, &CaptureTriggers::about_to_grab, this, &ScreenAnnotationEntry::prepare_for_capture);
    app.ends.add(EndStepId::end_screen_annotation, [this] { stop(); });
}

void ScreenAnnotationEntry::toggle()
{
    if (app_.preparing_update)
        return;
    if (capture_.is_capturing()) {
        log_debug("截图进行中，忽略屏幕标注", "MainApp");
        return;
    }
    if (annotation_ == nullptr) {
        annotation_ = new ScreenAnnotation(&app_.owner);
        connect(annotation_, &ScreenAnnotation::mode_changed, this, &ScreenAnnotationEntry::on_mode_changed);
        connect(annotation_, &ScreenAnnotation::unavailable, this, &ScreenAnnotationEntry::unavailable);
    }
    annotation_->toggle();
}

void ScreenAnnotationEntry::prepare_for_capture()
{
    if (annotation_)
        annotation_->prepare_for_capture();
}

void ScreenAnnotationEntry::stop()
{
    if (annotation_)
        annotation_->stop();
}

void ScreenAnnotationEntry::on_mode_changed(ScreenAnnotation::Mode mode)
{
    const bool active = mode != ScreenAnnotation::Inactive;
    if (active == active_)
        return;
    active_ = active;
    emit active_changed();
}

} // namespace velqa
