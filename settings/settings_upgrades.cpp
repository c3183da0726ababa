// The decisions taken at start: the one-time upgrade of stored hotkey defaults, the mark of the
// first run, and whether the settings window opens.
#include "settings/tool_settings_manager.h"

#include "core/logger.h"

namespace velqa {

namespace {

constexpr int kHotkeyDefaultsVersion = 2;
const QString kStartupTag = QStringLiteral("Startup");

// The bindings an earlier install started with, kept for settings that never stored their own.
struct FormerHotkeyDefault {
    const char* path;
    const char* value;
};
constexpr FormerHotkeyDefault kFormerHotkeyDefaults[] = {
    {"clipboard/hotkey", "ctrl+2"},
    {"clipboard/pin_hotkey", ""},
    {"app/translation_hotkey", ""},
    {"app/screen_annotation_hotkey", ""},
};

} // namespace

void ToolSettingsManager::upgrade_hotkey_defaults()
{
    if (hotkey_defaults_version() >= kHotkeyDefaultsVersion)
        return;
    const bool earlier_install = has_run_before() || !store_->allKeys().isEmpty();
    if (earlier_install) {
        for (const FormerHotkeyDefault& row : kFormerHotkeyDefaults) {
            const QString path = QString::fromLatin1(row.path);
            if (!store_for_path(path)->contains(path))
                store_value(path, QString::fromLatin1(row.value));
        }
    }
    set_value(QStringLiteral("hotkey_defaults_version"), kHotkeyDefaultsVersion);
}

void ToolSettingsManager::mark_has_run_before()
{
    set_value(QStringLiteral("has_run_before"), true);
    sync();
}

bool ToolSettingsManager::should_open_settings_at_start() const
{
    if (!has_run_before()) {
        log_debug({"检测到首次运行，将自动打开设置窗口"}, kStartupTag);
        return true;
    }
    if (show_main_window()) {
        log_debug({"根据用户设置：显示设置窗口"}, kStartupTag);
        return true;
    }
    log_debug({"根据用户设置：不自动打开设置窗口"}, kStartupTag);
    return false;
}

} // namespace velqa
