#include "app/screen_annotation_entry.h"

#include "app/app_context.h"
#include "app/capture_triggers.h"
#include "app/tray_icon.h"
#include "core/logger.h"
#include "ui/i18n.h"
#include "ui/kit/toast.h"

namespace velqa {

ScreenAnnotationEntry::ScreenAnnotationEntry(AppContext& app) : app_(app) {}

void ScreenAnnotationEntry::toggle()
{
    if (app_.preparing_update)
        return;
    if (app_.capture->is_capturing()) {
        log_debug("截图进行中，忽略屏幕标注", "MainApp");
        return;
    }
    if (annotation_ == nullptr) {
        annotation_ = new ScreenAnnotation(&app_.owner);
        connect(annotation_, &ScreenAnnotation::mode_changed, this, &ScreenAnnotationEntry::on_mode_changed);
        connect(annotation_, &ScreenAnnotation::unavailable, this, [this](const QString& text) {
            if (app_.tray->icon() != nullptr)
                app_.tray->show_notice(velqa::tr("Screen Annotation", "SystemTray"), text, QSystemTrayIcon::Warning,
                                       {});
            else
                show_toast(text);
        });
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
    app_.tray->refresh();
}

} // namespace velqa
