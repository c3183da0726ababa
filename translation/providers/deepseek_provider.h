#pragma once
// DeepSeek's chat-completion service with fixed defaults: its own base address and model, a
// temperature of 1.3, JSON mode, a required key and reasoning switched off.
// Threads: one instance per thread.

#include "translation/providers/openai_compatible_provider.h"

namespace velqa {

extern const QString deepseek_default_base_url;
extern const QString deepseek_default_model;

class DeepSeekProvider : public OpenAICompatibleProvider {
  public:
    explicit DeepSeekProvider(const ProviderConfig& config);
    QString id() const override { return QStringLiteral("deepseek"); }
    QString display_name() const override { return QStringLiteral("DeepSeek"); }
};

OpenAICompatibleDefaults deepseek_defaults();
ProviderMetadata deepseek_metadata();

} // namespace velqa
