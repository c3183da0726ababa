#pragma once
// Any OpenAI-compatible chat-completion endpoint the user configures (a local server included),
// in three slots that differ only in id and display name. Bad settings never throw: they become
// the configuration error its translations report.
// Threads: one instance per thread.

#include "translation/providers/openai_compatible_provider.h"

namespace velqa {

class CustomLLMProvider : public OpenAICompatibleProvider {
  public:
    explicit CustomLLMProvider(const ProviderConfig& config);
    QString id() const override { return QStringLiteral("custom_llm"); }
    QString display_name() const override { return QStringLiteral("Custom LLM-1"); }
    QString display_label(const QString& name) const override;

    QString name;
};

template <int N> class CustomLLMSlotProvider : public CustomLLMProvider {
  public:
    using CustomLLMProvider::CustomLLMProvider;
    QString id() const override { return QStringLiteral("custom_llm_%1").arg(N); }
    QString display_name() const override { return QStringLiteral("Custom LLM-%1").arg(N); }
};

ProviderMetadata custom_llm_metadata(const QString& id, const QString& display_name);
ProviderMetadata custom_llm_slot_metadata(int slot);

} // namespace velqa
