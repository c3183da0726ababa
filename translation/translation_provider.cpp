#include "translation/translation_provider.h"

#include <algorithm>
#include <stdexcept>

namespace velqa {

TranslationResult TranslationResult::failure(TranslationErrorKind kind, const QString& message)
{
    TranslationResult result;
    result.error_kind = kind;
    result.error = message;
    return result;
}

TranslationResult TranslationResult::succeeded(const QString& text, const QString& detected_lang)
{
    TranslationResult result;
    result.success = true;
    result.text = text;
    result.detected_lang = detected_lang;
    return result;
}

BatchTranslationResult BatchTranslationResult::failure(TranslationErrorKind kind, const QString& message)
{
    BatchTranslationResult result;
    result.error_kind = kind;
    result.error = message;
    return result;
}

BatchTranslationResult BatchTranslationResult::succeeded(const QList<QString>& texts, const QString& detected_lang)
{
    BatchTranslationResult result;
    result.success = true;
    result.texts = texts;
    result.detected_lang = detected_lang;
    return result;
}

BatchTranslationResult TranslationProvider::translate_batch(const QList<QString>&, const TranslationRequest&)
{
    return BatchTranslationResult::failure(TranslationErrorKind::Other,
                                           QStringLiteral("Batch translation is not supported by this engine"));
}

QString TranslationProvider::display_label(const QString& name) const
{
    return name;
}

QStringList TranslationProvider::list_models()
{
    throw std::logic_error("list_models not implemented");
}

void TranslationProvider::apply_rate_settings(RateDefaults defaults, const ProviderConfig& config)
{
    parallel_requests = parse_bounded_int(config.value("parallel_requests"), defaults.parallel_requests, 1, 16);
    request_interval_ms = parse_bounded_int(config.value("request_interval_ms"), defaults.request_interval_ms, 0, 5000);
}

int parse_bounded_int(const QVariant& value, int fallback, int min, int max)
{
    const QString text = value.toString().normalized(QString::NormalizationForm_KC).trimmed();
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    if (!ok || text.contains(' ')) {
        return fallback;
    }
    return std::clamp(number, min, max);
}

std::vector<ProviderField> make_rate_fields(const QString& key_prefix, RateDefaults defaults)
{
    ProviderField parallel{ProviderFieldKind::Text,
                           key_prefix + "_parallel_requests",
                           QStringLiteral("Parallel requests"),
                           QString::number(defaults.parallel_requests),
                           false,
                           {},
                           true};
    ProviderField interval{ProviderFieldKind::Text,
                           key_prefix + "_request_interval_ms",
                           QStringLiteral("Interval (ms)"),
                           QString::number(defaults.request_interval_ms),
                           false,
                           {},
                           true};
    return {parallel, interval};
}

std::vector<ProviderField> all_fields(const ProviderMetadata& metadata)
{
    std::vector<ProviderField> fields = metadata.fields;
    fields.insert(fields.end(), metadata.option_fields.begin(), metadata.option_fields.end());
    fields.insert(fields.end(), metadata.rate_fields.begin(), metadata.rate_fields.end());
    return fields;
}

QString config_text(const ProviderConfig& config, const QString& key)
{
    return config.value(key).toString().trimmed();
}

} // namespace velqa
