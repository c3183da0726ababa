#include "translation/translation_service.h"

#include "core/logger.h"
#include "settings/tool_settings_manager.h"

#include <stdexcept>

namespace velqa {

namespace {

class SettingsTranslationConfig : public TranslationConfig {
  public:
    explicit SettingsTranslationConfig(ToolSettingsManager* settings) : settings_(settings) {}
    QString translation_provider() const override { return settings_->translation_provider(); }
    ProviderConfig translation_provider_config(const QString& id) const override
    {
        return settings_->translation_provider_config(id);
    }
    qint64 translation_usage(const QString& id) const override { return settings_->translation_usage(id); }
    void add_translation_usage(const QString& id, qint64 amount) override
    {
        settings_->add_translation_usage(id, amount);
    }
    bool translation_quota_enabled(const QString& id) const override
    {
        return settings_->translation_quota_enabled(id);
    }
    qint64 translation_quota_limit(const QString& id) const override { return settings_->translation_quota_limit(id); }

  private:
    ToolSettingsManager* settings_;
};

} // namespace

std::shared_ptr<TranslationConfig> make_settings_translation_config(ToolSettingsManager* settings)
{
    return std::make_shared<SettingsTranslationConfig>(settings);
}

std::shared_ptr<TranslationService> make_translation_service(std::shared_ptr<TranslationConfig> config)
{
    if (!config) {
        config = make_settings_translation_config(ToolSettingsManager::instance());
    }
    auto registry = std::make_shared<ProviderRegistry>();
    register_builtin_providers(*registry);
    return std::make_shared<TranslationService>(TranslationService{registry, config});
}

QString TranslationService::active_provider_id() const
{
    return config->translation_provider().trimmed().toLower();
}

QString TranslationService::chosen_id(const QString& provider_id) const
{
    return provider_id.isEmpty() ? active_provider_id() : provider_id;
}

std::unique_ptr<TranslationProvider> TranslationService::create_provider(const QString& provider_id,
                                                                         const ProviderConfig& overrides) const
{
    const QString id = chosen_id(provider_id).trimmed().toLower();
    ProviderConfig map = config->translation_provider_config(id);
    for (auto it = overrides.constBegin(); it != overrides.constEnd(); ++it) {
        map.insert(it.key(), it.value());
    }
    return registry->create(id, map);
}

bool TranslationService::is_configured(const QString& provider_id, const ProviderConfig& overrides) const
{
    try {
        return create_provider(provider_id, overrides)->is_configured();
    } catch (const std::invalid_argument&) {
        return false;
    }
}

QString TranslationService::provider_display_name(const QString& provider_id) const
{
    return registry->metadata(chosen_id(provider_id)).display_name;
}

QString TranslationService::provider_label(const std::function<QString(const QString&)>& transform,
                                           const QString& provider_id, const ProviderConfig& overrides) const
{
    QString name = provider_display_name(provider_id);
    if (transform) {
        name = transform(name);
    }
    return create_provider(provider_id, overrides)->display_label(name);
}

std::optional<TranslationResult> TranslationService::check_quota(const TranslationProvider& provider) const
{
    if (provider.monthly_quota <= 0) {
        return std::nullopt;
    }
    const QString id = provider.id();
    if (!config->translation_quota_enabled(id)) {
        return std::nullopt;
    }
    qint64 limit = config->translation_quota_limit(id);
    if (limit <= 0) {
        limit = provider.monthly_quota;
    }
    const qint64 usage = config->translation_usage(id);
    if (usage < limit) {
        return std::nullopt;
    }
    log_info(LogMessage(QStringLiteral("%1 hit monthly quota %2/%3").arg(provider.display_name()).arg(usage).arg(limit),
                        {}, false),
             QStringLiteral("TranslationService"));
    return TranslationResult::failure(TranslationErrorKind::QuotaExceeded,
                                      QStringLiteral("%1 monthly quota reached (%2/%3 characters), resets next month")
                                          .arg(provider.display_name())
                                          .arg(usage)
                                          .arg(limit));
}

void TranslationService::record_usage(const TranslationProvider& provider, qint64 characters) const
{
    if (provider.monthly_quota > 0) {
        config->add_translation_usage(provider.id(), characters);
    }
}

} // namespace velqa
