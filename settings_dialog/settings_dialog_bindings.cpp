// The settings the pages bound where they built their controls: the dialog loads, snapshots,
// saves and resets them by walking the one list of its page context, each through its control
// adapter.
#include "settings_dialog/settings_dialog.h"

#include "settings/tool_settings_manager.h"

#include <QStackedWidget>

namespace velqa {

namespace {

// A binding with its own `read` decides how its value is obtained. For the rest, the default filed
// under the same key goes along, so a key the store lacks still yields a value for the control.
QVariant loaded_value(const SettingBinding& binding, const ToolSettingsManager& store)
{
    return binding.read ? binding.read(store) : store.value(binding.key, store.defaults().value(binding.key));
}

} // namespace

// With `reset` true the control shows the default while this method writes nothing to the store; a
// binding's own `reset` function takes precedence over the default filed under its key.
void SettingsDialog::show_binding(const SettingBinding& binding, bool reset)
{
    // This null check serves callers such as `load_setting_bindings`, which pass bindings on
    // without testing the control.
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
    for (const SettingBinding& binding : context_->bindings())
        show_binding(binding, false);
    for (const PageContext::AdoptedPart& adopted : context_->parts()) {
        if (adopted.part->anchor())
            adopted.part->load(*settings);
    }
}

// Entries are filed under the binding's name, not its storage key; `applied_settings` translates
// between the two. The parts write into the same map after the bindings, so on an equal name the
// part's value would stay.
void SettingsDialog::snapshot_setting_bindings(QVariantMap& values) const
{
    for (const SettingBinding& binding : context_->bindings()) {
        if (binding.control)
            values.insert(binding.name, snapshot_of(binding.adapter, binding.control));
    }
    for (const PageContext::AdoptedPart& adopted : context_->parts()) {
        if (adopted.part->anchor())
            adopted.part->snapshot(values);
    }
}

// `isAncestorOf` limits the reset to controls inside the given page; a null page resets nothing.
void SettingsDialog::reset_setting_bindings(const QWidget* page)
{
    for (const SettingBinding& binding : context_->bindings()) {
        if (binding.resettable && binding.control && page && page->isAncestorOf(binding.control))
            show_binding(binding, true);
    }
    for (const PageContext::AdoptedPart& adopted : context_->parts()) {
        if (page && adopted.part->anchor() && page->isAncestorOf(adopted.part->anchor()))
            adopted.part->reset(*settings);
    }
}

QSet<QString> SettingsDialog::applied_settings() const
{
    const std::vector<SettingBinding>& bindings = context_->bindings();
    QSet<QString> keys;
    for (const QString& name : applied_keys) {
        const auto bound = std::find_if(bindings.begin(), bindings.end(),
                                        [&name](const SettingBinding& binding) { return binding.name == name; });
        // A name "a" bound to key "x/y" gives "x/y"; a name without a binding passes through
        // unchanged. Two names sharing one key collapse into a single entry of the set.
        keys.insert(bound != bindings.end() ? bound->key : name);
    }
    return keys;
}

} // namespace velqa
