// The settings the pages bound where they built their controls: the dialog loads, snapshots,
// saves and resets them by walking the one list, each through its control adapter.
#include "settings_dialog/settings_dialog.h"

#include "settings/tool_settings_manager.h"

#include <QStackedWidget>

namespace velqa {

namespace {

QVariant loaded_value(const SettingBinding& binding, const ToolSettingsManager& store)
{
    return binding.read ? binding.read(store) : store.value(binding.key, store.defaults().value(binding.key));
}

} // namespace

void SettingsDialog::bind_setting(SettingBinding binding, QWidget* control)
{
    binding.control = control;
    binding.sequence = bound_count++;
    if (binding.name.isEmpty()) {
        binding.name = binding.key;
        binding.fallback = settings->defaults().value(binding.key);
    } else {
        register_named_control(binding.name, control);
        show_setting(binding.adapter, control, loaded_value(binding, *settings), binding.fallback);
    }
    setting_bindings.push_back(std::move(binding));
}

void SettingsDialog::drop_bindings(const std::function<bool(const SettingBinding&)>& which)
{
    std::erase_if(setting_bindings, which);
}

void SettingsDialog::adopt_settings_page(std::unique_ptr<SettingsPage> part)
{
    part->load(*settings);
    page_parts.push_back(std::move(part));
    part_sequences.push_back(bound_count++);
}

void SettingsDialog::show_binding(const SettingBinding& binding, bool reset)
{
    if (!binding.control)
        return;
    QVariant value;
    if (!reset)
        value = loaded_value(binding, *settings);
    else
        value = binding.reset ? binding.reset(*settings) : settings->defaults().value(binding.key);
    show_setting(binding.adapter, binding.control, value, binding.fallback);
}

void SettingsDialog::load_setting_bindings()
{
    for (const SettingBinding& binding : setting_bindings)
        show_binding(binding, false);
    for (const std::unique_ptr<SettingsPage>& part : page_parts) {
        if (part->anchor())
            part->load(*settings);
    }
}

void SettingsDialog::snapshot_setting_bindings(QVariantMap& values) const
{
    for (const SettingBinding& binding : setting_bindings) {
        if (binding.control)
            values.insert(binding.name, snapshot_of(binding.adapter, binding.control));
    }
    for (const std::unique_ptr<SettingsPage>& part : page_parts) {
        if (part->anchor())
            part->snapshot(values);
    }
}

void SettingsDialog::reset_setting_bindings(const QWidget* page)
{
    for (const SettingBinding& binding : setting_bindings) {
        if (binding.resettable && binding.control && page && page->isAncestorOf(binding.control))
            show_binding(binding, true);
    }
    for (const std::unique_ptr<SettingsPage>& part : page_parts) {
        if (page && part->anchor() && page->isAncestorOf(part->anchor()))
            part->reset(*settings);
    }
}

QSet<QString> SettingsDialog::applied_settings() const
{
    QSet<QString> keys;
    for (const QString& name : applied_keys) {
        const auto bound = std::find_if(setting_bindings.begin(), setting_bindings.end(),
                                        [&name](const SettingBinding& binding) { return binding.name == name; });
        keys.insert(bound != setting_bindings.end() ? bound->key : name);
    }
    return keys;
}

} // namespace velqa
