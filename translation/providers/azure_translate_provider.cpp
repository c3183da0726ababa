#include "translation/providers/azure_translate_provider.h"

#include "translation/language_codes.h"
#include "translation/providers/web_provider_support.h"
#include "translation/reply_functions.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

namespace velqa {

namespace {

const QString kAzureTag = QStringLiteral("AzureTranslate");
const QString kAzureService = QStringLiteral("Azure Translate");
const QString kInvalid = QStringLiteral("Invalid Azure Translator response");
const QString kUnparsed = QStringLiteral("Failed to parse Azure Translator response");
const QString kNotConfigured = QStringLiteral("Azure Translator API key is not configured");
const QString kDefaultEndpoint = QStringLiteral("https://api.cognitive.microsofttranslator.com/translate");

QString detected_of(const QJsonValue& element)
{
    const QJsonObject detected = element.toObject().value("detectedLanguage").toObject();
    if (detected.isEmpty()) {
        return {};
    }
    return normalize_language_code(detected.value("language").toString()).value_or(QString());
}

QString first_translation(const QJsonValue& element)
{
    return json_value_text(element.toObject().value("translations").toArray().first().toObject().value("text"));
}

bool any_blank(const QList<QString>& texts)
{
    return texts.isEmpty() ||
           std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.trimmed().isEmpty(); });
}

} // namespace

AzureTranslateProvider::AzureTranslateProvider(const ProviderConfig& config)
    : api_key_(config_text(config, "api_key")), region_(config_text(config, "region")),
      endpoint_(config_text(config, "endpoint"))
{
    while (endpoint_.endsWith('/')) {
        endpoint_.chop(1);
    }
    apply_rate_settings({4, 0}, config);
}

QString azure_language_code(const QString& code)
{
    static const QHash<QString, QString> table = {
        {"zh-Hans", "zh-Hans"}, {"zh-Hant", "zh-Hant"}, {"en-US", "en"}, {"en-GB", "en"}, {"pt-BR", "pt"}};
    return table.value(code, code);
}

QString AzureTranslateProvider::request_url(const TranslationRequest& request) const
{
    HttpHeaders query{{"api-version", "3.0"}, {"to", azure_language_code(request.target_lang)}};
    if (request.source_lang) {
        query.emplace_back("from", azure_language_code(*request.source_lang));
    }
    const QString base = endpoint_.isEmpty() ? kDefaultEndpoint : endpoint_ + "/translate";
    return base + "?" + form_url_encode(query);
}

HttpResponse AzureTranslateProvider::send(const QList<QString>& texts, const TranslationRequest& request) const
{
    const QString url = request_url(request);
    // A user endpoint over plain http to another machine would carry the key in the clear.
    if (!credential_transport_allowed(url)) {
        HttpResponse refused = http_error_response(12175);
        refused.message = QStringLiteral("the endpoint must use https");
        return refused;
    }
    QJsonArray body;
    for (const QString& text : texts) {
        body.append(QJsonObject{{"Text", text}});
    }
    HttpHeaders headers{{"Content-Type", "application/json; charset=utf-8"},
                        {"Ocp-Apim-Subscription-Key", api_key_},
                        {"X-ClientTraceId", QUuid::createUuid().toString(QUuid::WithoutBraces)}};
    if (!region_.isEmpty()) {
        headers.emplace_back("Ocp-Apim-Subscription-Region", region_);
    }
    return post_to_service(url, headers, compact_json(body), request.timeout_seconds);
}

TranslationResult AzureTranslateProvider::translate(const TranslationRequest& request)
{
    if (request.text.trimmed().isEmpty()) {
        return TranslationResult::failure(TranslationErrorKind::InvalidRequest, "Text is empty");
    }
    if (code_point_count(request.text) > 50000) {
        return TranslationResult::failure(TranslationErrorKind::InvalidRequest,
                                          "Text exceeds Azure Translator's 50,000-character limit");
    }
    if (!is_configured()) {
        return TranslationResult::failure(TranslationErrorKind::NotConfigured, kNotConfigured);
    }
    const HttpResponse response = send({request.text}, request);
    const JsonReply read = read_json_reply(response, request.timeout_seconds, {kAzureService, kAzureTag, kUnparsed},
                                           [this](const HttpResponse& r) { return error_result(r); });
    if (!read.value) {
        return read.failure;
    }
    const auto& reply = read.value;
    const QJsonArray elements = reply->toArray();
    if (!reply->isArray() || elements.isEmpty()) {
        return TranslationResult::failure(TranslationErrorKind::Other, kInvalid);
    }
    const QString text = first_translation(elements.first());
    if (text.isEmpty()) {
        return TranslationResult::failure(TranslationErrorKind::Other, kInvalid);
    }
    return TranslationResult::succeeded(text, detected_of(elements.first()));
}

BatchTranslationResult AzureTranslateProvider::translate_batch(const QList<QString>& texts,
                                                               const TranslationRequest& request)
{
    if (any_blank(texts)) {
        return BatchTranslationResult::failure(TranslationErrorKind::InvalidRequest, "Text is empty");
    }
    if (!is_configured()) {
        return BatchTranslationResult::failure(TranslationErrorKind::NotConfigured, kNotConfigured);
    }
    const HttpResponse response = send(texts, request);
    if (response.outcome == HttpOutcome::HttpError) {
        return to_batch_failure(error_result(response));
    }
    if (auto failure = transport_failure(response, request.timeout_seconds, kAzureService, kAzureTag, false)) {
        return to_batch_failure(*failure);
    }
    const auto reply = parse_json_reply(response.body);
    if (!reply) {
        return BatchTranslationResult::failure(TranslationErrorKind::Other, kUnparsed);
    }
    const QJsonArray elements = reply->toArray();
    if (!reply->isArray() || elements.size() != texts.size()) {
        return BatchTranslationResult::failure(TranslationErrorKind::Other, kInvalid);
    }
    QList<QString> out;
    for (const QJsonValue& element : elements) {
        out << first_translation(element);
    }
    return BatchTranslationResult::succeeded(out, detected_of(elements.first()));
}

TranslationResult AzureTranslateProvider::error_result(const HttpResponse& response) const
{
    QJsonObject root;
    if (!response.body.isEmpty()) {
        if (const auto parsed = parse_json_reply(response.body); parsed && parsed->isObject()) {
            root = parsed->toObject();
        }
    }
    const QJsonObject error = root.value("error").toObject();
    const QString code = json_value_text(error.value("code"));
    const QString message = first_json_text({error.value("message"), QJsonValue(response.message)},
                                            QStringLiteral("HTTP %1").arg(response.status_code));
    log_final_error(
        kAzureTag,
        QStringLiteral("Azure Translate HTTP %1: %2").arg(response.status_code).arg(code.isEmpty() ? message : code));
    return TranslationResult::failure(azure_error_kind(code, response.status_code), message);
}

TranslationErrorKind azure_error_kind(const QString& code, int http_status)
{
    const QString lower = code.toLower();
    if (http_status == 401 || http_status == 403 || lower.contains("unauthorized")) {
        return TranslationErrorKind::Authentication;
    }
    if (http_status == 429 || lower.contains("ratelimit")) {
        return TranslationErrorKind::RateLimited;
    }
    if (http_status == 400) {
        return lower.contains("language") ? TranslationErrorKind::UnsupportedLanguage
                                          : TranslationErrorKind::InvalidRequest;
    }
    return http_status >= 500 ? TranslationErrorKind::ServiceUnavailable : TranslationErrorKind::Other;
}

ProviderMetadata azure_translate_metadata()
{
    ProviderMetadata m;
    m.id = "azure";
    m.display_name = "Azure";
    m.fields = {
        {ProviderFieldKind::Text, "azure_translate_api_key", "Azure API Key", QString(32, 'x'), true, {}, false},
        {ProviderFieldKind::Text, "azure_translate_region", "Azure Region", "eastasia", false, {}, false},
        {ProviderFieldKind::Text,
         "azure_translate_endpoint",
         "Azure Endpoint",
         "Optional, use default if empty",
         false,
         {},
         false},
    };
    m.rate_fields = make_rate_fields("azure_translate", {4, 0});
    m.link_text = "portal.azure.com";
    m.link_url = "https://portal.azure.com/";
    return m;
}

} // namespace velqa
