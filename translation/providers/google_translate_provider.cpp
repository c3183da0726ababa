/*
 * Translates one text or a list through Google Cloud Translation with JSON requests. Both paths
 * check the input and the key, build the body with body_object(), post it with send(), and decode
 * the translated texts from the reply. Google's error replies pass through error_result() on both
 * paths, which removes the key from the message and lets google_error_kind() choose the kind.
 */
#include "translation/providers/google_translate_provider.h"

#include "translation/html_entities.h"
#include "translation/language_codes.h"
#include "translation/providers/web_provider_support.h"
#include "translation/reply_functions.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

namespace velqa {

namespace {

const QString kGoogleTag = QStringLiteral("GoogleTranslate");
const QString kGoogleService = QStringLiteral("Google Translate");
// For a reply that is JSON but lacks the expected translations; the next text is for a body that
// isn't JSON at all.
const QString kGoogleInvalid = QStringLiteral("Invalid Google Cloud Translation response");
const QString kGoogleUnparsed = QStringLiteral("Failed to parse Google Cloud Translation response");
const QString kGoogleNotConfigured = QStringLiteral("Google Cloud Translation API key is not configured");

// Shared by both paths: q is a string for a single text and an array for a batch. The format is
// given because the service otherwise treats the input as HTML. Without a source language the
// field is left out and Google detects it.
QJsonObject body_object(const QJsonValue& q, const TranslationRequest& request)
{
    QJsonObject body{{"q", q}, {"target", google_language_code(request.target_lang)}, {"format", "text"}};
    if (request.source_lang) {
        body.insert("source", google_language_code(*request.source_lang));
    }
    return body;
}

// Gives an empty string when the field is absent, as it is when the request named its source
// language, or when the code can't be normalized.
QString google_detected_of(const QJsonValue& element)
{
    return normalize_language_code(element.toObject().value("detectedSourceLanguage").toString()).value_or(QString());
}

} // namespace

QString google_translate_endpoint()
{
    static const QString endpoint = QStringLiteral("https://translation.googleapis.com/language/translate/v2");
    return endpoint;
}

GoogleTranslateProvider::GoogleTranslateProvider(const ProviderConfig& config)
    : api_key_(config_text(config, "api_key"))
{
    // google_translate_metadata passes the same pair to make_rate_fields; keep the two equal.
    apply_rate_settings({4, 0}, config);
}

// Used for source and target alike. Chinese scripts become regions (zh-Hant gives zh-TW), three
// regional variants shrink to their base language (en-GB gives en), and other codes pass
// unchanged, pt-PT included.
QString google_language_code(const QString& code)
{
    static const QHash<QString, QString> table = {
        {"zh-Hans", "zh-CN"}, {"zh-Hant", "zh-TW"}, {"en-US", "en"}, {"en-GB", "en"}, {"pt-BR", "pt"}};
    return table.value(code, code);
}

QByteArray google_batch_body(const QList<QString>& texts, const TranslationRequest& request)
{
    return compact_json(body_object(QJsonArray::fromStringList(texts), request));
}

HttpResponse GoogleTranslateProvider::send(const QByteArray& body, int timeout_seconds) const
{
    // Encoding keeps a reserved character in the key from ending the parameter: a&b is sent as
    // a%26b. The finished URL contains the key, so it must not reach a log or a message.
    const QString url = google_translate_endpoint() + "?" + form_url_encode({{"key", api_key_}});
    return post_to_service(url, {{"Content-Type", "application/json; charset=utf-8"}}, body, timeout_seconds);
}

TranslationResult GoogleTranslateProvider::translate(const TranslationRequest& request)
{
    if (request.text.trimmed().isEmpty()) {
        return TranslationResult::failure(TranslationErrorKind::InvalidRequest, "Text is empty");
    }
    if (!is_configured()) {
        return TranslationResult::failure(TranslationErrorKind::NotConfigured, kGoogleNotConfigured);
    }
    const HttpResponse response = send(compact_json(body_object(request.text, request)), request.timeout_seconds);
    // Passing error_result as the handler gives single calls the same wording and kinds for
    // Google's errors as translate_batch, which calls it directly.
    const JsonReply read =
        read_json_reply(response, request.timeout_seconds, {kGoogleService, kGoogleTag, kGoogleUnparsed},
                        [this](const HttpResponse& r) { return error_result(r); });
    if (!read.value) {
        return read.failure;
    }
    const auto& reply = read.value;
    // Each step yields an empty object or array when a member is missing or has another type, so a
    // single check for emptiness covers all wrong shapes.
    const QJsonArray translations = reply->toObject().value("data").toObject().value("translations").toArray();
    if (translations.isEmpty()) {
        return TranslationResult::failure(TranslationErrorKind::Other, kGoogleInvalid);
    }
    const QJsonValue first = translations.first();
    const QString text = decode_html_entities(json_value_text(first.toObject().value("translatedText")));
    if (text.isEmpty()) {
        return TranslationResult::failure(TranslationErrorKind::Other, kGoogleInvalid);
    }
    return TranslationResult::succeeded(text, google_detected_of(first));
}

BatchTranslationResult GoogleTranslateProvider::translate_batch(const QList<QString>& texts,
                                                                const TranslationRequest& request)
{
    // The list itself has to be tested too, since any_of is false for an empty range. One blank
    // text rejects the whole batch before a request is made.
    const bool blank = texts.isEmpty() ||
                       std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.trimmed().isEmpty(); });
    if (blank) {
        return BatchTranslationResult::failure(TranslationErrorKind::InvalidRequest, "Text is empty");
    }
    if (!is_configured()) {
        return BatchTranslationResult::failure(TranslationErrorKind::NotConfigured, kGoogleNotConfigured);
    }
    const HttpResponse response = send(google_batch_body(texts, request), request.timeout_seconds);
    // HTTP errors are taken first because their body may hold Google's own explanation, which
    // error_result reads; the remaining transport failures are left to transport_failure.
    if (response.outcome == HttpOutcome::HttpError) {
        return to_batch_failure(error_result(response));
    }
    if (auto failure = transport_failure(response, request.timeout_seconds, kGoogleService, kGoogleTag, false)) {
        return to_batch_failure(*failure);
    }
    const auto reply = parse_json_reply(response.body);
    if (!reply) {
        return BatchTranslationResult::failure(TranslationErrorKind::Other, kGoogleUnparsed);
    }
    return google_batch_result(*reply, static_cast<int>(texts.size()));
}

// Works on an already parsed reply and makes no call of its own. The count must match exactly,
// because results are paired with the request's texts by position.
BatchTranslationResult google_batch_result(const QJsonValue& reply, int expected)
{
    const QJsonArray translations = reply.toObject().value("data").toObject().value("translations").toArray();
    if (translations.size() != expected) {
        return BatchTranslationResult::failure(TranslationErrorKind::Other, kGoogleInvalid);
    }
    QList<QString> texts;
    for (const QJsonValue& element : translations) {
        texts << decode_html_entities(json_value_text(element.toObject().value("translatedText")));
    }
    // With an expected count of 0 an empty array passes the size check, so element 0 may be
    // missing here. Otherwise the first text's language stands for the batch.
    return BatchTranslationResult::succeeded(texts,
                                             translations.isEmpty() ? QString() : google_detected_of(translations[0]));
}

TranslationResult GoogleTranslateProvider::error_result(const HttpResponse& response) const
{
    // Stays empty when the body is missing or isn't a JSON object, such as an HTML error page. The
    // message then falls back to the transport's text and finally to one like "HTTP 502".
    QJsonObject root;
    if (!response.body.isEmpty()) {
        if (const auto parsed = parse_json_reply(response.body); parsed && parsed->isObject()) {
            root = parsed->toObject();
        }
    }
    const QJsonObject error = root.value("error").toObject();
    const QString status = json_value_text(error.value("status"));
    // The key is removed before the message is classified, logged or returned: the key is part of
    // the URL, so a message that quotes the address would reveal it.
    const QString message = without_secret(first_json_text({error.value("message"), QJsonValue(response.message)},
                                                           QStringLiteral("HTTP %1").arg(response.status_code)),
                                           api_key_);
    const TranslationErrorKind kind = google_error_kind(status, message, response.status_code);
    log_final_error(kGoogleTag, QStringLiteral("Google Translate HTTP %1: %2")
                                    .arg(response.status_code)
                                    .arg(status.isEmpty() ? message : status));
    return TranslationResult::failure(kind, message);
}

// The order of the tests decides overlapping cases. A 403 whose message says "Quota exceeded" is
// RateLimited, not Authentication, because the quota words are tested first. A 400 is
// UnsupportedLanguage if its message mentions a language and InvalidRequest otherwise; 503 gives
// ServiceUnavailable and 404 gives Other. Status names are matched exactly, message words without
// regard to case.
TranslationErrorKind google_error_kind(const QString& status, const QString& message, int http_status)
{
    const QString lowered = message.toLower();
    if (status == "RESOURCE_EXHAUSTED" || http_status == 429 || lowered.contains("quota") ||
        lowered.contains("rate limit")) {
        return TranslationErrorKind::RateLimited;
    }
    if (status == "UNAUTHENTICATED" || status == "PERMISSION_DENIED" || http_status == 401 || http_status == 403) {
        return TranslationErrorKind::Authentication;
    }
    const bool bad_request = status == "INVALID_ARGUMENT" || http_status == 400;
    if (bad_request && lowered.contains("language")) {
        return TranslationErrorKind::UnsupportedLanguage;
    }
    if (bad_request) {
        return TranslationErrorKind::InvalidRequest;
    }
    return http_status >= 500 ? TranslationErrorKind::ServiceUnavailable : TranslationErrorKind::Other;
}

ProviderMetadata google_translate_metadata()
{
    ProviderMetadata m;
    m.id = "google";
    m.display_name = "Google";
    // The settings are prefixed google_translate although the provider's id is google; the
    // constructor reads the key under the bare name api_key.
    m.fields = {
        {ProviderFieldKind::Text, "google_translate_api_key", "Google API Key", "Google API Key", true, {}, false}};
    m.rate_fields = make_rate_fields("google_translate", {4, 0});
    m.link_text = "Google Cloud Console";
    m.link_url = "https://console.cloud.google.com/apis/credentials";
    return m;
}

} // namespace velqa
