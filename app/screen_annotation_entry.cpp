// The application's entry to screen annotation: the "Screen Annotation" hotkey and tray row.
#include "app/main_app.h"

#include "core/logger.h"
#include "ui/i18n.h"
#include "ui/kit/toast.h"

namespace velqa {

void MainApp::toggle_screen_annotation()
{
    if (preparing_update_)
        return;
    if (is_capturing()) {
        log_debug("截图进行中，忽略屏幕标注", "MainApp");
        return;
    }
    if (screen_annotation_ == nullptr) {
        screen_annotation_ = new ScreenAnnotation(this);
        connect(screen_annotation_, &ScreenAnnotation::mode_changed, this, &MainApp::on_annotation_mode_changed);
        connect(screen_annotation_, &ScreenAnnotation::unavailable, this, [this](const QString& text) {
            if (tray_icon_ != nullptr)
                show_tray_notice(tr("Screen Annotation", "SystemTray"), text, QSystemTrayIcon::Warning, {});
            else
                show_toast(text);
        });
    }
    screen_annotation_->toggle();
}

void MainApp::on_annotation_mode_changed(ScreenAnnotation::Mode mode)
{
    const bool active = mode != ScreenAnnotation::Inactive;
    if (active == annotation_active_)
        return;
    annotation_active_ = active;
    refresh_tray();
}

} // namespace velqa
