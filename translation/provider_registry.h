#pragma once
// Provider ids mapped to their factories and settings metadata, in the order of first
// registration (the order of every provider list).
// Threads: filled on one thread before it is shared; read-only afterwards, no lock.

#include "translation/translation_provider.h"

#include <QList>
#include <QMap>

#include <optional>

namespace velqa {

class ProviderRegistry {
  public:
    void register_provider(const QString& provider_id, ProviderFactory factory,
                           std::optional<ProviderMetadata> metadata, const QString& display_name);
    std::unique_ptr<TranslationProvider> create(const QString& id, const ProviderConfig& config) const;
    ProviderMetadata metadata(const QString& id) const;
    std::vector<ProviderMetadata> list_metadata() const;

  private:
    QMap<QString, ProviderFactory> factories_;
    QMap<QString, ProviderMetadata> metadata_;
    QList<QString> order_;
};

// The twelve built-in providers, in the fixed order of every list.
void register_builtin_providers(ProviderRegistry& registry);

} // namespace velqa
