/*
 * Keeps provider factories and their descriptions under a normalised id and creates providers on
 * request. Registration fills both maps together, so an id that can be created can also be
 * described, and a separate list remembers the order for listing. Lookups normalise the id in the
 * same way and throw std::invalid_argument if it is unknown. The built-in providers go through the
 * same registration as others.
 */
#include "translation/provider_registry.h"

#include "translation/providers/amazon_translate_provider.h"
#include "translation/providers/azure_translate_provider.h"
#include "translation/providers/baidu_translate_provider.h"
#include "translation/providers/custom_llm_provider.h"
#include "translation/providers/deepl_provider.h"
#include "translation/providers/deepseek_provider.h"
#include "translation/providers/google_translate_provider.h"
#include "translation/providers/tencent_translate_provider.h"
#include "translation/providers/volcengine_translate_provider.h"
#include "translation/providers/youdao_translate_provider.h"

#include <stdexcept>

namespace velqa {

namespace {

// Applied on registration and on lookup alike, so " DeepL " and "deepl" name the same entry.
QString normalized_id(const QString& id)
{
    return id.trimmed().toLower();
}

[[noreturn]] void throw_unknown(const QString& id)
{
    throw std::invalid_argument(("Unknown translation provider: " + id).toStdString());
}

// T must be constructible from a ProviderConfig. The lambda captures nothing, so a provider is
// built only when the factory is called, with the configuration given then.
template <typename T> ProviderFactory factory_of()
{
    return [](const ProviderConfig& config) -> std::unique_ptr<TranslationProvider> {
        return std::make_unique<T>(config);
    };
}

template <typename T> void register_builtin(ProviderRegistry& registry, const ProviderMetadata& metadata)
{
    registry.register_provider(metadata.id, factory_of<T>(), metadata, metadata.display_name);
}

} // namespace

// Registering an id again replaces its factory and metadata but keeps its place in the list. A
// display name passed here wins over the one in the metadata; with neither metadata nor name, the
// id itself is shown.
void ProviderRegistry::register_provider(const QString& provider_id, ProviderFactory factory,
                                         std::optional<ProviderMetadata> metadata, const QString& display_name)
{
    const QString id = normalized_id(provider_id);
    if (id.isEmpty()) {
        throw std::invalid_argument("provider_id must not be empty");
    }
    factories_.insert(id, std::move(factory));
    ProviderMetadata record;
    if (metadata) {
        record = *metadata;
    } else {
        record.display_name = display_name.isEmpty() ? id : display_name;
    }
    // Overrides any id inside the metadata, so the record agrees with the key it is stored under.
    record.id = id;
    if (!display_name.isEmpty()) {
        record.display_name = display_name;
    }
    // Must run before the insert below, which would make every id look already known and leave it
    // out of the order.
    if (!metadata_.contains(id)) {
        order_.append(id);
    }
    metadata_.insert(id, record);
}

std::unique_ptr<TranslationProvider> ProviderRegistry::create(const QString& id, const ProviderConfig& config) const
{
    const auto found = factories_.constFind(normalized_id(id));
    if (found == factories_.constEnd()) {
        // Reports the id as the caller wrote it, not in its normalised form.
        throw_unknown(id);
    }
    return (*found)(config);
}

ProviderMetadata ProviderRegistry::metadata(const QString& id) const
{
    const auto found = metadata_.constFind(normalized_id(id));
    if (found == metadata_.constEnd()) {
        throw_unknown(id);
    }
    return *found;
}

std::vector<ProviderMetadata> ProviderRegistry::list_metadata() const
{
    std::vector<ProviderMetadata> records;
    // Walks order_ because a QHash iterates in no useful order.
    for (const QString& id : order_) {
        records.push_back(metadata_.value(id));
    }
    return records;
}

// The order of these calls is the order in which list_metadata returns the built-ins. Their ids
// must differ after normalisation, or a later call would replace an earlier provider.
void register_builtin_providers(ProviderRegistry& registry)
{
    register_builtin<DeepLProvider>(registry, deepl_metadata());
    register_builtin<AmazonTranslateProvider>(registry, amazon_translate_metadata());
    register_builtin<GoogleTranslateProvider>(registry, google_translate_metadata());
    register_builtin<AzureTranslateProvider>(registry, azure_translate_metadata());
    register_builtin<BaiduTranslateProvider>(registry, baidu_translate_metadata());
    register_builtin<TencentTranslateProvider>(registry, tencent_translate_metadata());
    register_builtin<VolcengineTranslateProvider>(registry, volcengine_translate_metadata());
    register_builtin<YoudaoTranslateProvider>(registry, youdao_translate_metadata());
    register_builtin<DeepSeekProvider>(registry, deepseek_metadata());
    register_builtin<CustomLLMProvider>(registry, custom_llm_metadata("custom_llm", "Custom LLM-1"));
    register_builtin<CustomLLMSlotProvider<2>>(registry, custom_llm_slot_metadata(2));
    register_builtin<CustomLLMSlotProvider<3>>(registry, custom_llm_slot_metadata(3));
}

} // namespace velqa
