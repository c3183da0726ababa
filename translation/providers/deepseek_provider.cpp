/*
 * Supplies DeepSeek's fixed defaults to the OpenAI-compatible provider, which does the requests,
 * and describes the settings form that goes with them. Both sides take the base address and model
 * from the same two constants, so the form's placeholders match the defaults in use.
 */
#include "translation/providers/deepseek_provider.h"

namespace velqa {

// Const variables at namespace scope are private to their source file by default; the extern
// declarations in the header are what let others link to these two.
const QString deepseek_default_base_url = QStringLiteral("https://api.deepseek.com");
const QString deepseek_default_model = QStringLiteral("deepseek-flash");

OpenAICompatibleDefaults deepseek_defaults()
{
    OpenAICompatibleDefaults defaults;
    defaults.temperature = 1.0;
    defaults.base_url = deepseek_default_base_url;
    defaults.model = deepseek_default_model;
    defaults.temperature = 1.3;
    // Gives the JSON {"thinking": {"type": "disabled"}}, the form in which DeepSeek takes this
    // switch.
    defaults.extra_body = QJsonObject{{"thinking", QJsonObject{{"type", "disabled"}}}};
    return defaults;
}

DeepSeekProvider::DeepSeekProvider(const ProviderConfig& config) : OpenAICompatibleProvider(config, deepseek_defaults())
{
}

ProviderMetadata deepseek_metadata()
{
    ProviderMetadata m;
    m.id = "deepseek";
    m.display_name = "DeepSeek";
    m.is_llm = true;
    m.fields = {
        {ProviderFieldKind::Text, "deepseek_api_key", "DeepSeek API Key", "sk-...", true, {}, false},
        {ProviderFieldKind::Model, "deepseek_model", "Model", deepseek_default_model, false, {}, false},
        {ProviderFieldKind::Text, "deepseek_base_url", "API Base URL", deepseek_default_base_url, false, {}, false},
    };
    m.rate_fields = make_rate_fields("deepseek", {8, 0});
    m.description = "LLM translation: better with context and idioms, but slower, billed per token, and may refuse "
                    "some content";
    m.link_text = "platform.deepseek.com";
    m.link_url = "https://platform.deepseek.com/api_keys";
    return m;
}

} // namespace velqa
