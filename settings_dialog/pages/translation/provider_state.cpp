/*
 * Carries the provider cards' field controls through loading, snapshot, saving and reset by
 * walking the registry's field list against the shared control map, so a control must be in
 * state_->field_controls under its key to take part.
 */
#include "settings_dialog/pages/translation/provider_state.h"

#include "settings/tool_settings_manager.h"

#include <algorithm>

namespace velqa {

ProviderFields::ProviderFields(std::shared_ptr<ProviderState> state, QWidget* anchor)
    : state_(std::move(state)), anchor_(anchor)
{
}

void ProviderFields::load(const ToolSettingsManager& store)
{
    provider_fields::load_controls(&store, provider_fields::all_fields(*state_->registry), state_->field_controls);
}

void ProviderFields::snapshot(QVariantMap& values) const
{
    for (const ProviderField& field : provider_fields::all_fields(*state_->registry)) {
        // A field without a live control is left out of the snapshot rather than entered as an
        // empty value.
        if (const QWidget* control = state_->field_controls.value(field.key))
            values.insert(field.key, provider_fields::read_control_value(field, control));
    }
}

QSet<QString> ProviderFields::apply(ToolSettingsManager& store, const QSet<QString>& changed)
{
    const provider_fields::Fields fields = provider_fields::all_fields(*state_->registry);
    const bool any = std::any_of(fields.begin(), fields.end(),
                                 [&changed](const ProviderField& field) { return changed.contains(field.key); });
    // One changed key saves the whole field list; with none changed the store is not touched.
    if (any)
        provider_fields::save_controls(&store, fields, state_->field_controls);
    return {};
}

void ProviderFields::reset(const ToolSettingsManager& store)
{
    provider_fields::apply_values(store.defaults(), provider_fields::all_fields(*state_->registry),
                                  state_->field_controls);
}

} // namespace velqa
