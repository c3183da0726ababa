// The translation page's own share of loading and saving: the provider fields, engaged only
// once that page is built.
#include "settings_dialog/settings_dialog.h"

#include "settings/tool_settings_manager.h"

#include <algorithm>

namespace velqa {

void SettingsDialog::load_translation_page()
{
    if (provider_field_controls && provider_registry)
        provider_fields::load_controls(settings, provider_fields::all_fields(*provider_registry),
                                       *provider_field_controls);
}

void SettingsDialog::save_translation_page(const QSet<QString>& changed)
{
    if (provider_field_controls && provider_registry) {
        const provider_fields::Fields fields = provider_fields::all_fields(*provider_registry);
        const bool any = std::any_of(fields.begin(), fields.end(),
                                     [&changed](const ProviderField& field) { return changed.contains(field.key); });
        if (any)
            provider_fields::save_controls(settings, fields, *provider_field_controls);
    }
}

} // namespace velqa
