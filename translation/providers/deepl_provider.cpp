/*
 * Translates texts through DeepL with one form-encoded request, a single text being sent as a
 * batch of one. prepare() turns the request into DeepL's codes and options,
 * deepl_translate_texts() does the checks, the call and the reading of the reply, and
 * translate_batch() turns the outcome into the common result type. Failures travel between these
 * steps as plain text, and deepl_error_kind() works out their kind from words in it, so the
 * wording of the messages is part of the logic.
 */
#include "translation/providers/deepl_provider.h"

#include "core/logger.h"
#include "translation/language_codes.h"
#include "translation/providers/web_provider_support.h"
#include "translation/reply_functions.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velqa {

namespace {

const QString kDeeplTag = QStringLiteral("DeepL");

// A request put into DeepL's terms. An unset source means that the source_lang field is left out
// and DeepL detects the language.
struct PreparedRequest {
    QString endpoint;
    QString target;
    std::optional<QString> source;
    QString split_sentences;
};

PreparedRequest prepare(const TranslationRequest& request, bool use_pro)
{
    PreparedRequest prepared;
    // The host follows the use_pro setting alone; the form of the key isn't looked at.
    prepared.endpoint = use_pro ? deepl_pro_endpoint() : deepl_free_endpoint();
    prepared.target = deepl_language_code(request.target_lang);
    if (request.source_lang) {
        // Two steps, because the source must lose its variant while the target keeps it: pt-BR
        // becomes PT-BR and then PT, and zh-Hant becomes ZH-HANT and then ZH.
        prepared.source = deepl_source_code(deepl_language_code(*request.source_lang));
    }
    // With nonewlines DeepL splits at punctuation but not at line breaks, so a sentence wrapped
    // over two lines is translated as one. An option that is present wins even if its text is
    // empty.
    prepared.split_sentences = request.options.contains("split_sentences")
                                   ? request.options.value("split_sentences").toString()
                                   : QStringLiteral("nonewlines");
    return prepared;
}

// Relies on ok being false by default; callers test ok before they read anything else from the
// reply.
DeepLBatchReply failed(const QString& error)
{
    DeepLBatchReply reply;
    reply.error = error;
    return reply;
}

} // namespace

QString deepl_free_endpoint()
{
    static const QString endpoint = QStringLiteral("https://api-free.deepl.com/v2/translate");
    return endpoint;
}

QString deepl_pro_endpoint()
{
    static const QString endpoint = QStringLiteral("https://api.deepl.com/v2/translate");
    return endpoint;
}

DeepLProvider::DeepLProvider(const ProviderConfig& config)
    : api_key_(config.value("api_key").toString()), use_pro_(config.value("use_pro").toBool())
{
    // The same pair goes to make_rate_fields in deepl_metadata; keep the two equal.
    apply_rate_settings({4, 0}, config);
}

QString deepl_language_code(const QString& code)
{
    static const QHash<QString, QString> table = {
        {"zh-Hans", "ZH"}, {"zh-Hant", "ZH-HANT"}, {"en", "EN"}, {"en-US", "EN-US"}, {"en-GB", "EN-GB"},
        {"ja", "JA"},      {"ko", "KO"},           {"vi", "VI"}, {"de", "DE"},       {"fr", "FR"},
        {"es", "ES"},      {"it", "IT"},           {"pt", "PT"}, {"pt-BR", "PT-BR"}, {"pt-PT", "PT-PT"},
        {"ru", "RU"},      {"pl", "PL"},           {"nl", "NL"}, {"tr", "TR"},       {"th", "TH"},
        {"ar", "AR"},      {"id", "ID"},           {"uk", "UK"},
    };
    // Codes outside the table are upper-cased, so sv becomes SV. The entry for zh-Hans matters
    // because upper-casing alone would give ZH-HANS instead of ZH.
    return table.value(code, code.toUpper());
}

QString deepl_source_code(const QString& code)
{
    return code.section('-', 0, 0);
}

// deepl_error_kind() later searches these texts, so rewording one can change the reported kind:
// without "quota" in it, the text for 456 would no longer give QuotaExceeded. A status outside the
// table keeps its number and reason, such as "HTTP 502: Bad Gateway". The reason is filled in
// last, so a percent sign in it isn't taken for a placeholder.
QString deepl_status_message(int status, const QString& reason)
{
    static const QHash<int, QString> table = {
        {400, "Bad request parameters"},
        {401, "Invalid API key"},
        {403, "API key permission denied"},
        {404, "API endpoint not found"},
        {413, "Text too long"},
        {429, "Too many requests, please try again later"},
        {456, "Quota exceeded"},
        {500, "DeepL server internal error"},
        {503, "DeepL service temporarily unavailable"},
    };
    return table.value(status, QStringLiteral("HTTP %1: %2").arg(status).arg(reason));
}

// Sorts a message by the words it contains, ignoring case; the first match wins. "Invalid API key"
// and the local "API key not configured" both give Authentication, "Text is empty" gives
// InvalidRequest, and a text with none of the words gives Other.
TranslationErrorKind deepl_error_kind(const QString& message)
{
    const QString lower = message.toLower();
    if (lower.contains("api key") || lower.contains("permission")) {
        return TranslationErrorKind::Authentication;
    }
    if (lower.contains("quota")) {
        return TranslationErrorKind::QuotaExceeded;
    }
    if (lower.contains("too many requests")) {
        return TranslationErrorKind::RateLimited;
    }
    if (lower.contains("network")) {
        return TranslationErrorKind::ServiceUnavailable;
    }
    if (lower.contains("empty") || lower.contains("bad request")) {
        return TranslationErrorKind::InvalidRequest;
    }
    return TranslationErrorKind::Other;
}

DeepLBatchReply deepl_translate_texts(const QString& key, const QString& endpoint, const QList<QString>& texts,
                                      const QString& target, const std::optional<QString>& source,
                                      const QString& split_sentences, bool preserve_formatting, int timeout_seconds)
{
    qint64 char_count = 0;
    for (const QString& text : texts) {
        // One blank text fails the whole batch before anything is sent. Texts are checked ahead of
        // the key, so blank input is reported as such even when no key is set.
        if (text.trimmed().isEmpty()) {
            return failed("Text is empty");
        }
        char_count += code_point_count(text);
    }
    // An empty list passes the loop above untouched, so it needs its own check; the call to
    // first() on the reply further down depends on it.
    if (texts.isEmpty()) {
        return failed("Text is empty");
    }
    if (key.isEmpty()) {
        return failed("API key not configured");
    }
    // HttpHeaders serves here as an ordered list of pairs. The field "text" is repeated once per
    // string, and DeepL answers in the same order, which is how translations are matched to their
    // texts.
    HttpHeaders form;
    for (const QString& text : texts) {
        form.emplace_back("text", text);
    }
    form.emplace_back("target_lang", target.toUpper());
    form.emplace_back("split_sentences", split_sentences);
    form.emplace_back("preserve_formatting", preserve_formatting ? "1" : "0");
    if (source && !source->isEmpty()) {
        form.emplace_back("source_lang", source->toUpper());
    }
    log_debug(LogMessage("发送翻译请求: {char_count} 字符 -> {target_lang}",
                         {{"char_count", char_count}, {"target_lang", target}}),
              kDeeplTag);
    const HttpResponse response = post_to_service(
        endpoint, {{"Content-Type", "application/x-www-form-urlencoded"}, {"Authorization", "DeepL-Auth-Key " + key}},
        form_url_encode(form).toUtf8(), timeout_seconds);
    if (response.outcome == HttpOutcome::HttpError) {
        const QString message = deepl_status_message(response.status_code, response.message);
        log_error(LogMessage("HTTP 错误: {error_msg}", {{"error_msg", message}}), kDeeplTag);
        return failed(message);
    }
    if (response.outcome == HttpOutcome::Timeout) {
        // A cancelled request can end in this branch or the network one, so cancellation is asked
        // about first and logged in its own way. The returned text doesn't depend on it.
        if (request_cancelled())
            log_transport_error(kDeeplTag, kDeeplTag, {});
        else
            log_error(LogMessage("请求超时（{seconds} 秒）", {{"seconds", timeout_seconds}}), kDeeplTag);
        return failed(timeout_failure_text(timeout_seconds));
    }
    if (response.outcome == HttpOutcome::NetworkError) {
        if (request_cancelled())
            log_transport_error(kDeeplTag, kDeeplTag, {});
        else
            log_error(LogMessage("网络错误: {reason}", {{"reason", response.message}}), kDeeplTag);
        return failed(network_failure_text(response));
    }
    const auto reply = parse_json_reply(response.body);
    if (!reply) {
        log_error(LogMessage("JSON 解析失败: {e}", {{"e", QStringLiteral("invalid JSON")}}), kDeeplTag);
        return failed("Failed to parse API response");
    }
    // A missing or wrongly typed member at any step yields an empty array. As texts isn't empty
    // here, the size check below also catches replies of the wrong shape.
    const QJsonArray translations = reply->toObject().value("translations").toArray();
    // Callers pair results with texts by index, so two translations for three texts must fail as a
    // whole instead of shifting.
    if (translations.size() != texts.size()) {
        return failed("Invalid API response format");
    }
    DeepLBatchReply ok;
    ok.ok = true;
    for (const QJsonValue& element : translations) {
        ok.translations << element.toObject().value("text").toString();
    }
    // The language detected for the first text stands for the whole batch. The array has a first
    // element because its size equals that of texts.
    ok.detected_source_language = translations.first().toObject().value("detected_source_language").toString();
    // The translated text is never logged, only the direction.
    log_info(LogMessage("翻译成功: {detected_lang} -> {target_lang}",
                        {{"detected_lang", ok.detected_source_language}, {"target_lang", target}}),
             kDeeplTag);
    return ok;
}

BatchTranslationResult DeepLProvider::translate_batch(const QList<QString>& texts, const TranslationRequest& request)
{
    const PreparedRequest p = prepare(request, use_pro_);
    const DeepLBatchReply reply =
        deepl_translate_texts(api_key_, p.endpoint, texts, p.target, p.source, p.split_sentences,
                              request.preserve_formatting, request.timeout_seconds);
    if (!reply.ok) {
        const QString message = reply.error.isEmpty() ? QStringLiteral("Translation failed") : reply.error;
        return BatchTranslationResult::failure(deepl_error_kind(message), message);
    }
    // A detected language that can't be normalized is passed on as an empty string and doesn't
    // fail the translation.
    return BatchTranslationResult::succeeded(
        reply.translations, normalize_language_code(reply.detected_source_language).value_or(QString()));
}

TranslationResult DeepLProvider::translate(const TranslationRequest& request)
{
    // A successful batch of one holds exactly one text, so first() has an element. The error kind
    // can be dereferenced because translate_batch gives one with each failure.
    const BatchTranslationResult batch = translate_batch({request.text}, request);
    if (!batch.success) {
        return TranslationResult::failure(*batch.error_kind, batch.error);
    }
    return TranslationResult::succeeded(batch.texts.first(), batch.detected_lang);
}

ProviderMetadata deepl_metadata()
{
    ProviderMetadata m;
    m.id = "deepl";
    m.display_name = "DeepL API";
    m.fields = {{ProviderFieldKind::Text,
                 "deepl_api_key",
                 "DeepL API Key",
                 "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx:fx",
                 true,
                 {},
                 false}};
    // The ids carry the prefix deepl_, while the constructor reads the bare names api_key and
    // use_pro.
    m.option_fields = {{ProviderFieldKind::Toggle,
                        "deepl_use_pro",
                        "Use DeepL Pro API",
                        {},
                        false,
                        "Enable if you have a paid DeepL subscription",
                        false}};
    m.rate_fields = make_rate_fields("deepl", {4, 0});
    // prepare() reads split_sentences from the request's options map, but preserve_formatting
    // reaches DeepL through the request's own field.
    m.supported_options = {"split_sentences", "preserve_formatting"};
    m.description = "DeepL free tier: 500,000 chars/month. Get API key at";
    m.link_text = "deepl.com/pro-api";
    m.link_url = "https://www.deepl.com/pro-api";
    return m;
}

} // namespace velqa
