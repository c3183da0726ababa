#pragma once
// The value through which the program reaches the translation engine: the provider registry
// paired with the source of the provider settings, and the monthly quota guard of the providers
// with a free monthly allowance.
// Threads: made and used on the GUI thread; copies share the read-only registry and the config.

#include "translation/provider_registry.h"

#include <functional>
#include <memory>

namespace velqa {

class ToolSettingsManager;

class TranslationConfig {
  public:
    virtual ~TranslationConfig() = default;
    virtual QString translation_provider() const = 0;
    virtual ProviderConfig translation_provider_config(const QString& id) const = 0;
    virtual qint64 translation_usage(const QString& id) const = 0;
    virtual void add_translation_usage(const QString& id, qint64 amount) = 0;
    virtual bool translation_quota_enabled(const QString& id) const = 0;
    virtual qint64 translation_quota_limit(const QString& id) const = 0;
};

// The configuration over the user's settings (not owned).
std::shared_ptr<TranslationConfig> make_settings_translation_config(ToolSettingsManager* settings);

struct TranslationService {
    std::shared_ptr<ProviderRegistry> registry;
    std::shared_ptr<TranslationConfig> config;

    QString active_provider_id() const;
    std::unique_ptr<TranslationProvider> create_provider(const QString& provider_id,
                                                         const ProviderConfig& overrides = {}) const;
    bool is_configured(const QString& provider_id, const ProviderConfig& overrides = {}) const;
    QString provider_display_name(const QString& provider_id) const;
    QString provider_label(const std::function<QString(const QString&)>& transform, const QString& provider_id,
                           const ProviderConfig& overrides = {}) const;
    std::optional<TranslationResult> check_quota(const TranslationProvider& provider) const;
    void record_usage(const TranslationProvider& provider, qint64 characters) const;

  private:
    QString chosen_id(const QString& provider_id) const;
};

std::shared_ptr<TranslationService> make_translation_service(std::shared_ptr<TranslationConfig> config = {});

} // namespace velqa
