// Loading the controls from the settings store: the settings and parts the pages bound; an
// import shows the imported values of the bindings that read them apart. Loading writes nothing and blocks no signals.
#include "settings_dialog/settings_dialog.h"

#include "settings/tool_settings_manager.h"

namespace velqa {

void SettingsDialog::load_settings()
{
    const PageContext::Loading loading(*context_);
    load_setting_bindings();
}

void SettingsDialog::load_bound_controls(bool reset, const QString& prefix, const std::optional<QSet<QString>>& keys)
{
    for (const SettingBinding& binding : context_->bindings()) {
        if (keys ? keys->contains(binding.key) : binding.key.startsWith(prefix))
            show_binding(binding, reset);
    }
}

void SettingsDialog::load_imported_bindings(const ToolSettingsManager& imported)
{
    for (const SettingBinding& binding : context_->bindings()) {
        if (binding.control && binding.imported)
            show_setting(binding.adapter, binding.control, binding.imported(imported), binding.fallback);
    }
}

} // namespace velqa
