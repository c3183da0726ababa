// MainApp's clipboard-history entries that need no window: monitoring on and off, and the tray's
// recording switch.
#include "app/clipboard_monitor.h"
#include "app/main_app.h"
#include "settings/tool_settings_manager.h"

namespace velqa {

bool MainApp::set_clipboard_monitoring_enabled(bool enable)
{
    return clipboard_monitor_->set_enabled(enable);
}

void MainApp::set_clipboard_recording(bool on)
{
    settings_->set_value(QStringLiteral("clipboard_enabled"), on);
    set_clipboard_monitoring_enabled(on);
    refresh_tray();
}

} // namespace velqa
