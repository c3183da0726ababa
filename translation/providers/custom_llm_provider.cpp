/*
 * Adapts the generic OpenAI-compatible provider to settings typed in by the user. The base
 * constructor runs first with custom_defaults(); the constructor here then overlays each setting
 * that has a value and collects the ones it can't read into one error text. The metadata functions
 * describe the matching form fields, their ids prefixed by slot so that the slots don't share
 * settings.
 */
#include "translation/providers/custom_llm_provider.h"

#include <QJsonDocument>
#include <QLocale>

#include <algorithm>

#include <cmath>

namespace velqa {

namespace {

OpenAICompatibleDefaults custom_defaults()
{
    OpenAICompatibleDefaults defaults;
    defaults.api_key_required = false;
    defaults.timeout_seconds = 60;
    defaults.reasoning_hint = "Turn thinking off in Extra Body: {\"reasoning_effort\": \"none\"} for OpenAI-style "
                              "services, {\"thinking\": {\"type\": \"disabled\"}} for DeepSeek";
    // The same pair is passed to make_rate_fields in custom_llm_metadata, and the 60 above is
    // repeated there as the timeout's placeholder. Change them together, or the form shows other
    // defaults than the provider uses.
    defaults.rate_defaults = {4, 0};
    return defaults;
}

std::optional<double> parse_number(const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (ok) {
        return value;
    }
    // The C locale refuses "inf"; a plain strtod-style reading accepts it, as users may type it.
    const QString lower = text.toLower();
    if (lower == "inf" || lower == "+inf" || lower == "infinity") {
        return INFINITY;
    }
    if (lower == "-inf" || lower == "-infinity") {
        return -INFINITY;
    }
    return std::nullopt;
}

} // namespace

CustomLLMProvider::CustomLLMProvider(const ProviderConfig& config) : OpenAICompatibleProvider(config, custom_defaults())
{
    QStringList problems;
    name = config_text(config, "name");
    json_mode = config.contains("json_mode") ? config.value("json_mode").toBool() : true;
    instructions = config_text(config, "instructions");
    if (const QString t = config_text(config, "temperature"); !t.isEmpty()) {
        // A text that can't be read leaves the temperature unset as well as adding a problem, so
        // the default isn't kept in that case.
        temperature = parse_number(t);
        if (!temperature) {
            problems << "Temperature must be a number";
        }
    }
    if (const QString s = config_text(config, "timeout"); !s.isEmpty()) {
        const auto seconds = parse_number(s);
        // NaN must be refused before the clamp: it compares false with both bounds, would come
        // through unchanged, and has no int value. Clamping before the cast also keeps huge input
        // in range: 12.7 gives 12, 2 gives 5, and infinity gives 600.
        if (seconds && !std::isnan(*seconds)) {
            timeout_seconds = static_cast<int>(std::clamp(std::trunc(*seconds), 5.0, 600.0));
        } else {
            problems << "Timeout must be a number of seconds";
        }
    }
    if (const QString e = config_text(config, "extra_body"); !e.isEmpty()) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(e.toUtf8(), &error);
        // A well-formed array such as [1] parses without error but is refused too, because only an
        // object can supply named request fields. On refusal the extra_body set by the base stays.
        if (error.error == QJsonParseError::NoError && document.isObject()) {
            extra_body = document.object();
        } else {
            problems << "Extra Body must be a JSON object";
        }
    }
    // Empty when nothing went wrong. A temperature of "warm" with an extra body of "[1]" gives
    // "Temperature must be a number; Extra Body must be a JSON object".
    config_error = problems.join("; ");
}

QString CustomLLMProvider::display_label(const QString& given) const
{
    // A name chosen by the user replaces the whole label. Without one, "Custom LLM-2" with the
    // model gpt-4o-mini becomes "Custom LLM-2 · gpt-4o-mini".
    if (!name.isEmpty()) {
        return name;
    }
    return model.isEmpty() ? given : given + QString::fromUtf16(u" \u00B7 ") + model;
}

ProviderMetadata custom_llm_metadata(const QString& id, const QString& display_name)
{
    ProviderMetadata m;
    m.id = id;
    m.display_name = display_name;
    m.is_llm = true;
    m.fields = {
        {ProviderFieldKind::Text, id + "_base_url", "API Base URL", "https://api.openai.com/v1", false, {}, false},
        {ProviderFieldKind::Text, id + "_api_key", "API Key", "Optional for local models", true, {}, false},
        {ProviderFieldKind::Model, id + "_model", "Model", "gpt-4o-mini", false, {}, false},
    };
    m.option_fields = {
        {ProviderFieldKind::Text, id + "_name", "Display Name", "Shown in the translation window", false, {}, true},
        {ProviderFieldKind::Text, id + "_temperature", "Temperature", "Server default", false, {}, true},
        {ProviderFieldKind::Text, id + "_timeout", "Timeout (s)", QString::number(60), false, {}, true},
        {ProviderFieldKind::Text,
         id + "_instructions",
         "Instructions",
         "e.g. Keep product names untranslated",
         false,
         {},
         true},
        {ProviderFieldKind::Text,
         id + "_extra_body",
         "Extra Body",
         "{\"reasoning_effort\": \"none\"}",
         false,
         {},
         true},
        {ProviderFieldKind::Toggle,
         id + "_json_mode",
         "JSON Mode",
         {},
         false,
         "Ask for JSON replies. If the service rejects it, the request is retried without; turn it off to skip that "
         "retry",
         true},
    };
    m.rate_fields = make_rate_fields(id, {4, 0});
    m.description = "Any OpenAI-compatible service. Ollama: http://localhost:11434/v1, LM Studio: "
                    "http://localhost:1234/v1";
    return m;
}

// Slot 2 gives custom_llm_2 and "Custom LLM-2", which must stay equal to what
// CustomLLMSlotProvider<2> reports. CustomLLMProvider itself has the id custom_llm without a
// number, which can't be produced here.
ProviderMetadata custom_llm_slot_metadata(int slot)
{
    return custom_llm_metadata(QStringLiteral("custom_llm_%1").arg(slot), QStringLiteral("Custom LLM-%1").arg(slot));
}

} // namespace velqa
