#pragma once
// The translation providers' setting fields between the settings store and the controls of the
// translation page: listing them, loading and saving the controls, and a configuration that
// answers with the values typed into the page before they are saved, so the page can try a
// provider with them. Credentials reach the store only through set_value_by_key, which seals
// them. GUI thread only.

#include "translation/translation_service.h"

#include <QMap>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <vector>

namespace velqa {

class ToolSettingsManager;

namespace provider_fields {

// Settings key of a field → the control that shows it.
using ControlMap = QMap<QString, QPointer<QWidget>>;
using Fields = std::vector<ProviderField>;

Fields all_fields(const ProviderRegistry& registry);
// Throws std::invalid_argument for an id that is not registered.
Fields fields_of(const ProviderRegistry& registry, const QString& provider_id);

QVariant default_value(const ProviderField& field);
QVariant read_stored_value(const ToolSettingsManager* settings, const ProviderField& field);
QVariant read_control_value(const ProviderField& field, const QWidget* control);
void write_control_value(const ProviderField& field, QWidget* control, const QVariant& value);

void load_controls(const ToolSettingsManager* settings, const Fields& fields, const ControlMap& controls);
// Only the controls whose key is in values change; the others keep what they show.
void apply_values(const QVariantMap& values, const Fields& fields, const ControlMap& controls);
void save_controls(ToolSettingsManager* settings, const Fields& fields, const ControlMap& controls);
void save_value(ToolSettingsManager* settings, const ProviderField& field, const QVariant& value);

// A snapshot of the controls' present values over the store; later edits do not reach it.
class PendingConfig : public TranslationConfig {
  public:
    PendingConfig(ToolSettingsManager* settings, QVariantMap pending);
    QString translation_provider() const override;
    ProviderConfig translation_provider_config(const QString& id) const override;
    qint64 translation_usage(const QString& id) const override;
    void add_translation_usage(const QString& id, qint64 amount) override;
    bool translation_quota_enabled(const QString& id) const override;
    qint64 translation_quota_limit(const QString& id) const override;

    ToolSettingsManager* settings;
    QVariantMap pending;
};

std::shared_ptr<TranslationConfig> make_pending_config(ToolSettingsManager* settings, const Fields& fields,
                                                       const ControlMap& controls);

} // namespace provider_fields
} // namespace velqa
