// Loading the controls from the settings store: the controls bound by key, the hotkey and in-app
// key editors and the settings and parts the pages bound; an import shows the imported values of
// the bindings that read them apart. Loading writes nothing and blocks no signals.
#include "settings_dialog/settings_dialog.h"

#include "settings/tool_settings_manager.h"

namespace velqa {

void SettingsDialog::load_settings()
{
    ++loading_depth;
    struct Lower {
        int& depth;
        ~Lower() { --depth; }
    } lower{loading_depth};

    load_bound_controls(false, QString(), std::nullopt);

    load_setting_bindings();
}

void SettingsDialog::load_bound_controls(bool reset, const QString& prefix, const std::optional<QSet<QString>>& keys)
{
    for (const Binding& binding : bindings) {
        if (!binding.control)
            continue;
        if (keys ? !keys->contains(binding.key) : !binding.key.startsWith(prefix))
            continue;
        show_bound_value(binding, reset);
    }
}

void SettingsDialog::show_bound_value(const Binding& binding, bool reset)
{
    QWidget* control = binding.control.data();
    if (!control)
        return;
    const QVariant fallback = settings->defaults().value(binding.key);
    QVariant value;
    if (reset)
        value = fallback;
    else if (is_mouse_binding_key(binding.key))
        value = stored_mouse_binding(settings, binding.key);
    else
        value = settings->value(binding.key, fallback);
    show_setting(binding.adapter, control, value, fallback);
}

void SettingsDialog::load_imported_bindings(const ToolSettingsManager& imported)
{
    for (const SettingBinding& binding : setting_bindings) {
        if (binding.control && binding.imported)
            show_setting(binding.adapter, binding.control, binding.imported(imported), binding.fallback);
    }
}

} // namespace velqa
