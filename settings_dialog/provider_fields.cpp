/*
 * Moves provider settings between the store and the page's controls, field by field. A field's key
 * links both sides, finding the control in the map and the value in the store, and its kind
 * decides between a bool from a button and text from a line edit. Loading, applying and saving
 * loop over the same read and write functions and pass over fields that have no living control.
 * PendingConfig lays a snapshot of the control values over a provider's stored configuration,
 * while its usage and quota calls go straight to the settings.
 */
#include "settings_dialog/provider_fields.h"

#include "core/logger.h"
#include "settings/tool_settings_manager.h"
#include "ui/kit/switch_button.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace velqa::provider_fields {

namespace {

bool is_switch(const ProviderField& field)
{
    return field.kind == ProviderFieldKind::Toggle;
}

// Null both for a key without a control and for a control already destroyed, since the map holds
// QPointers; callers need one check for the two.
QWidget* control_of(const ProviderField& field, const ControlMap& controls)
{
    const auto it = controls.constFind(field.key);
    return it == controls.cend() ? nullptr : it->data();
}

// The longest field name the pending key ends in after an underscore; empty when none.
QString matching_name(const QString& pending_key, const QStringList& names)
{
    // With the names key and secret_key, the pending key x_secret_key ends in both; the longer one
    // wins, so the value does not land under key. The underscore is required, so monkey does not
    // match key.
    QString best;
    for (const QString& name : names) {
        if (name.size() > best.size() && pending_key.endsWith(QLatin1Char('_') + name))
            best = name;
    }
    return best;
}

} // namespace

Fields all_fields(const ProviderRegistry& registry)
{
    Fields out;
    for (const ProviderMetadata& metadata : registry.list_metadata()) {
        const Fields fields = velqa::all_fields(metadata);
        out.insert(out.end(), fields.begin(), fields.end());
    }
    return out;
}

Fields fields_of(const ProviderRegistry& registry, const QString& provider_id)
{
    return velqa::all_fields(registry.metadata(provider_id));
}

QVariant default_value(const ProviderField& field)
{
    return is_switch(field) ? QVariant(false) : QVariant(QString());
}

QVariant read_stored_value(const ToolSettingsManager* settings, const ProviderField& field)
{
    // A failed read is logged and costs this field alone: it gets the default of its kind, and
    // load_controls goes on with the next one.
    try {
        const std::optional<QVariant> value = settings->value_by_key(field.key);
        if (!value)
            return default_value(field);
        return is_switch(field) ? QVariant(value->toBool()) : QVariant(value->toString());
    } catch (const std::exception& error) {
        log_exception(error, {"读取翻译设置 {config_key}", {{"config_key", field.key}}}, true);
        return default_value(field);
    }
}

// A null control or one of the wrong class reads as false or as empty text. Blanks around typed
// text are cut here, so neither a save nor a pending configuration sees them.
QVariant read_control_value(const ProviderField& field, const QWidget* control)
{
    if (is_switch(field)) {
        const auto* button = qobject_cast<const QAbstractButton*>(control);
        return button ? button->isChecked() : false;
    }
    const auto* edit = qobject_cast<const QLineEdit*>(control);
    return edit ? edit->text().trimmed() : QString();
}

void write_control_value(const ProviderField& field, QWidget* control, const QVariant& value)
{
    if (is_switch(field)) {
        // SwitchButton's own setter is QAbstractButton's, so it repaints with its knob.
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->setChecked(value.toBool());
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(value.toString());
}

void load_controls(const ToolSettingsManager* settings, const Fields& fields, const ControlMap& controls)
{
    for (const ProviderField& field : fields) {
        if (QWidget* control = control_of(field, controls))
            write_control_value(field, control, read_stored_value(settings, field));
    }
}

void apply_values(const QVariantMap& values, const Fields& fields, const ControlMap& controls)
{
    for (const ProviderField& field : fields) {
        QWidget* control = control_of(field, controls);
        // A key that is present with an empty value does clear its control; only an absent key
        // leaves it alone.
        const auto value = values.constFind(field.key);
        if (control && value != values.cend())
            write_control_value(field, control, *value);
    }
}

void save_controls(ToolSettingsManager* settings, const Fields& fields, const ControlMap& controls)
{
    for (const ProviderField& field : fields) {
        if (QWidget* control = control_of(field, controls))
            save_value(settings, field, read_control_value(field, control));
    }
}

// Failures are logged and not passed on, so one refused field does not stop save_controls from
// writing the rest, and the caller gets no sign of it.
void save_value(ToolSettingsManager* settings, const ProviderField& field, const QVariant& value)
{
    try {
        settings->set_value_by_key(field.key, value);
    } catch (const std::exception& error) {
        log_exception(error, {"保存翻译设置 {config_key}", {{"config_key", field.key}}}, true);
    }
}

// The settings pointer is not owned and must stay valid as long as this object, which is handed
// out as a shared pointer.
PendingConfig::PendingConfig(ToolSettingsManager* settings, QVariantMap pending)
    : settings(settings), pending(std::move(pending))
{
}

QString PendingConfig::translation_provider() const
{
    return settings->translation_provider();
}

ProviderConfig PendingConfig::translation_provider_config(const QString& id) const
{
    ProviderConfig map = settings->translation_provider_config(id);
    // The names are taken from the stored configuration, so pending values can replace its entries
    // but never add one. The id selects the stored map only; pending keys are matched by their
    // ending.
    const QStringList names = map.keys();
    // QMap iterates in ascending key order, so of two keys reaching one name the later wins.
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        const QString name = matching_name(it.key(), names);
        if (!name.isEmpty())
            map.insert(name, it.value());
    }
    return map;
}

qint64 PendingConfig::translation_usage(const QString& id) const
{
    return settings->translation_usage(id);
}

// Reaches the real settings at once, so usage counts even when the provider is tried with unsaved
// values.
void PendingConfig::add_translation_usage(const QString& id, qint64 amount)
{
    settings->add_translation_usage(id, amount);
}

bool PendingConfig::translation_quota_enabled(const QString& id) const
{
    return settings->translation_quota_enabled(id);
}

qint64 PendingConfig::translation_quota_limit(const QString& id) const
{
    return settings->translation_quota_limit(id);
}

// Reads the controls once, here; the result does not touch them again. A field without a living
// control is left out, so its stored value stays in effect.
std::shared_ptr<TranslationConfig> make_pending_config(ToolSettingsManager* settings, const Fields& fields,
                                                       const ControlMap& controls)
{
    QVariantMap pending;
    for (const ProviderField& field : fields) {
        if (QWidget* control = control_of(field, controls))
            pending.insert(field.key, read_control_value(field, control));
    }
    return std::make_shared<PendingConfig>(settings, std::move(pending));
}

} // namespace velqa::provider_fields
