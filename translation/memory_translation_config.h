#pragma once
// A translation configuration held in memory: the command-line driver's settings and the tests'
// stand-in for the user's settings file. Usage counters are kept per provider id.
// Threads: like the settings it replaces, used from one thread.

#include "translation/translation_service.h"

#include <QHash>

namespace velqa {

class MemoryTranslationConfig : public TranslationConfig {
  public:
    QString translation_provider() const override { return active_provider; }
    ProviderConfig translation_provider_config(const QString& id) const override
    {
        return provider_configs.value(id.trimmed().toLower());
    }
    qint64 translation_usage(const QString& id) const override { return usage.value(id); }
    void add_translation_usage(const QString& id, qint64 amount) override
    {
        if (amount >= 1) {
            usage[id] += amount;
        }
    }
    bool translation_quota_enabled(const QString& id) const override { return quota_enabled.value(id, true); }
    qint64 translation_quota_limit(const QString& id) const override { return quota_limits.value(id, 0); }

    QString active_provider = QStringLiteral("google");
    QHash<QString, ProviderConfig> provider_configs;
    QHash<QString, qint64> usage;
    QHash<QString, bool> quota_enabled;
    QHash<QString, qint64> quota_limits;
};

} // namespace velqa
