/*
 * Turns one text or a list of texts into a JSON body, signs it with a chain of HMAC keys, posts it
 * and maps the reply to a result or a typed failure. translate() and translate_batch() both reject
 * blank text and absent keys before any network use, then go through send(). A single reply runs
 * through response_result(), which hands HTTP errors to error_result() and parsed JSON to
 * reply_result(). A batch reply passes the same reply_result() checks first and is then matched to
 * its inputs by count and position.
 */
#include "translation/providers/volcengine_translate_provider.h"

#include "http/sigv4.h"
#include "translation/providers/web_provider_support.h"
#include "translation/reply_functions.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

namespace velqa {

namespace {

const QString kVolcengineTag = QStringLiteral("VolcengineTranslate");
const QString kVolcengineService = QStringLiteral("Volcengine MT");
const QString kVolcengineInvalid = QStringLiteral("Invalid Volcengine MT response");
// Used both in the request URL and in the signed canonical request, which must agree byte for
// byte. The parameters stand in name order, as the canonical form expects.
const QString kQuery = QStringLiteral("Action=TranslateText&Version=2020-06-01");
// Names the signed headers in the same alphabetical order as the canonical_headers lines in
// sign_request(); adding or moving one means changing both.
const QString kVolcengineSignedHeaders = QStringLiteral("content-type;host;x-content-sha256;x-date");

// One blank entry is enough to refuse the whole list: {"a", "  "} gives true, and so does an empty
// list.
bool volcengine_any_blank(const QList<QString>& texts)
{
    return texts.isEmpty() ||
           std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.trimmed().isEmpty(); });
}

// TextList is an array even for a single text, so single and batch requests share one shape and
// one reply format.
QByteArray body_of(const QStringList& texts, const TranslationRequest& request)
{
    return compact_json(QJsonObject{
        {"SourceLanguage", request.source_lang ? volcengine_language_code(*request.source_lang) : QString("")},
        {"TargetLanguage", volcengine_language_code(request.target_lang)},
        {"TextList", QJsonArray::fromStringList(texts)}});
}

QJsonValue metadata_error(const QJsonValue& reply)
{
    return reply.toObject().value("ResponseMetadata").toObject().value("Error");
}

// Codes are compared as text, minus sign included: "-429" gives RateLimited, while a code outside
// the table gives Other.
TranslationErrorKind kind_of_code(const QString& code)
{
    static const QHash<QString, TranslationErrorKind> table = {{"-415", TranslationErrorKind::UnsupportedLanguage},
                                                               {"-429", TranslationErrorKind::RateLimited},
                                                               {"-400", TranslationErrorKind::InvalidRequest},
                                                               {"-500", TranslationErrorKind::ServiceUnavailable}};
    return table.value(code, TranslationErrorKind::Other);
}

} // namespace

// The signature and the URL both take the host from here, so they cannot drift apart. The static
// is built on the first call, which keeps it usable whatever the initialization order of other
// files.
QString volcengine_host()
{
    static const QString host = QStringLiteral("translate.volcengineapi.com");
    return host;
}

VolcengineTranslateProvider::VolcengineTranslateProvider(const ProviderConfig& config)
    : access_key_id_(config_text(config, "access_key_id")), secret_access_key_(config_text(config, "secret_access_key"))
{
    timeout_seconds = 5;
    // The same {4, 0} pair goes to make_rate_fields() in the metadata below; change both together.
    apply_rate_settings({4, 0}, config);
    // Matches the "1990000" shown in the quota limit field of the metadata, a little under the 2M
    // its description mentions.
    monthly_quota = 1990000;
}

// Only "zh-Hans" is renamed; other codes, such as "en", pass through unchanged.
// volcengine_reply_language() reverses the renaming so callers see their own code again.
QString volcengine_language_code(const QString& code)
{
    return code == "zh-Hans" ? QStringLiteral("zh") : code;
}

QString volcengine_reply_language(const QString& code)
{
    return code == "zh" ? QStringLiteral("zh-Hans") : code;
}

QByteArray volcengine_request_body(const TranslationRequest& request)
{
    return body_of({request.text}, request);
}

QByteArray volcengine_batch_body(const QList<QString>& texts, const TranslationRequest& request)
{
    return body_of(texts, request);
}

QString volcengine_request_url()
{
    return "https://" + volcengine_host() + "/?" + kQuery;
}

// Builds the signature in three steps: hash the canonical request, wrap that hash in a string with
// date and scope, then sign the string with a derived key. The body must be the exact bytes that
// are sent afterwards, since their hash is signed.
HttpHeaders VolcengineTranslateProvider::sign_request(const QByteArray& body, const QString& x_date) const
{
    const QString payload_hash = sha256_hex(body);
    // "20240131T120000Z" gives "20240131". The scope and the first key both use it, so the day
    // always agrees with the full X-Date value.
    const QString short_date = x_date.left(8);
    const QString canonical_headers = "content-type:application/json\nhost:" + volcengine_host() +
                                      "\nx-content-sha256:" + payload_hash + "\nx-date:" + x_date + "\n";
    // canonical_headers already ends in a newline and join() adds another, which yields the blank
    // line the canonical form needs before the list of signed header names.
    const QString canonical_request =
        QStringList{"POST", "/", kQuery, canonical_headers, kVolcengineSignedHeaders, payload_hash}.join('\n');
    const QString scope = short_date + "/cn-north-1/translate/request";
    const QString to_sign =
        QStringList{"HMAC-SHA256", x_date, scope, sha256_hex(canonical_request.toUtf8())}.join('\n');
    // Each HMAC result keys the next one, in the order date, region, service, "request". These
    // must be the same parts in the same order as in scope, or the service derives a different
    // key. The secret enters as it is, without a prefix.
    const QByteArray date_key = hmac_sha256(secret_access_key_.toUtf8(), short_date.toUtf8());
    const QByteArray signing_key =
        hmac_sha256(hmac_sha256(hmac_sha256(date_key, "cn-north-1"), "translate"), "request");
    const QString signature = hex_lower(hmac_sha256(signing_key, to_sign.toUtf8()));
    const QString authorization = "HMAC-SHA256 Credential=" + access_key_id_ + "/" + scope +
                                  ", SignedHeaders=" + kVolcengineSignedHeaders + ", Signature=" + signature;
    return {{"Authorization", authorization},
            {"Content-Type", "application/json"},
            {"Host", volcengine_host()},
            {"X-Content-Sha256", payload_hash},
            {"X-Date", x_date}};
}

HttpResponse VolcengineTranslateProvider::send(const QByteArray& body, int timeout) const
{
    // The time is taken in UTC because the text ends in a literal Z. It is read once per request
    // and serves as header value, signed date and source of the scope's day.
    const QString x_date = QDateTime::currentDateTimeUtc().toString("yyyyMMdd'T'HHmmss'Z'");
    HttpHeaders headers;
    for (const auto& header : sign_request(body, x_date)) {
        // Host is signed but left out of the headers passed on. The URL is built from the same
        // volcengine_host(), so the Host belonging to that URL is the one that was signed.
        if (header.first != "Host") {
            headers.push_back(header);
        }
    }
    return post_to_service(volcengine_request_url(), headers, body, timeout);
}

TranslationResult VolcengineTranslateProvider::translate(const TranslationRequest& request)
{
    if (request.text.trimmed().isEmpty()) {
        return TranslationResult::failure(TranslationErrorKind::InvalidRequest, "Text is empty");
    }
    if (!is_configured()) {
        return TranslationResult::failure(TranslationErrorKind::NotConfigured,
                                          "Volcengine AccessKey/SecretKey is not configured");
    }
    // The same timeout limits the transfer and fills the timeout message.
    return response_result(send(volcengine_request_body(request), request.timeout_seconds), request.timeout_seconds);
}

BatchTranslationResult VolcengineTranslateProvider::translate_batch(const QList<QString>& texts,
                                                                    const TranslationRequest& request)
{
    if (volcengine_any_blank(texts)) {
        return BatchTranslationResult::failure(TranslationErrorKind::InvalidRequest, "Text is empty");
    }
    if (!is_configured()) {
        return BatchTranslationResult::failure(TranslationErrorKind::NotConfigured,
                                               "Volcengine AccessKey/SecretKey is not configured");
    }
    const HttpResponse response = send(volcengine_batch_body(texts, request), request.timeout_seconds);
    // A failed transfer or HTTP error takes the single-text path, so both kinds of call report it
    // with the same kind and message.
    if (response.outcome != HttpOutcome::Ok) {
        return to_batch_failure(response_result(response, request.timeout_seconds));
    }
    // Parsed here rather than in response_result(), because the batch needs the list itself and
    // not the joined text that function returns.
    const auto reply = parse_json_reply(response.body);
    if (!reply) {
        return BatchTranslationResult::failure(TranslationErrorKind::Other, "Failed to parse Volcengine MT response");
    }
    return batch_reply_result(*reply, static_cast<int>(texts.size()));
}

// read_json_reply() sets either a value or a failure; the lambda lets it come back to
// error_result() for an HTTP error status.
TranslationResult VolcengineTranslateProvider::response_result(const HttpResponse& response, int timeout) const
{
    const JsonReply read = read_json_reply(
        response, timeout, {kVolcengineService, kVolcengineTag, "Failed to parse Volcengine MT response"},
        [this](const HttpResponse& r) { return error_result(r); });
    if (!read.value) {
        return read.failure;
    }
    const auto& reply = read.value;
    return reply_result(*reply);
}

// Reads a parsed body whatever the HTTP status was: response_result() passes it successful
// replies, error_result() passes it error bodies. The Error object is looked at before the list,
// so a reply holding both counts as a failure.
TranslationResult VolcengineTranslateProvider::reply_result(const QJsonValue& reply) const
{
    if (!reply.isObject()) {
        return TranslationResult::failure(TranslationErrorKind::Other, kVolcengineInvalid);
    }
    if (const QJsonValue error = metadata_error(reply); json_value_truthy(error)) {
        const QString message = first_json_text({error.toObject().value("Message")}, "Volcengine MT API error");
        const QString code = first_json_text({error.toObject().value("Code")}, QString());
        return TranslationResult::failure(kind_of_code(code), message);
    }
    const QJsonArray list = reply.toObject().value("TranslationList").toArray();
    if (list.isEmpty()) {
        return TranslationResult::failure(TranslationErrorKind::Other, kVolcengineInvalid);
    }
    QStringList texts;
    for (const QJsonValue& element : list) {
        // Elements that are not objects are skipped here, whereas batch_reply_result() keeps a
        // slot for them.
        if (element.isObject()) {
            texts << first_json_text({element.toObject().value("Translation")}, QString());
        }
    }
    // Several elements become lines of one text: "Hello" and "World" give "Hello\nWorld".
    const QString text = texts.join('\n');
    if (text.isEmpty()) {
        return TranslationResult::failure(TranslationErrorKind::Other, kVolcengineInvalid);
    }
    // The first element alone supplies the detected language; the list is known to be non-empty by
    // now.
    const QJsonValue first = list.first();
    const QString detected =
        first.isObject() ? first_json_text({first.toObject().value("DetectedSourceLanguage")}, QString()) : QString();
    return TranslationResult::succeeded(text, volcengine_reply_language(detected));
}

BatchTranslationResult VolcengineTranslateProvider::batch_reply_result(const QJsonValue& reply, int count) const
{
    // Run for its checks and the detected language; its joined text is dropped, because a
    // translation may itself contain newlines and could not be split back.
    const TranslationResult single = reply_result(reply);
    if (!single.success) {
        return to_batch_failure(single);
    }
    const QJsonArray list = reply.toObject().value("TranslationList").toArray();
    // Position is the only link between a translation and its source text. If 3 texts went out and
    // 2 elements came back, it would be unclear which one is absent, so the whole batch fails.
    if (list.size() != count) {
        return BatchTranslationResult::failure(TranslationErrorKind::Other, kVolcengineInvalid);
    }
    QList<QString> texts;
    for (const QJsonValue& element : list) {
        // Each element adds exactly one entry, even if it is empty, so later translations stay on
        // their own index.
        texts << first_json_text({element.toObject().value("Translation")}, QString());
    }
    return BatchTranslationResult::succeeded(texts, single.detected_lang);
}

TranslationResult VolcengineTranslateProvider::error_result(const HttpResponse& response) const
{
    if (!response.body.isEmpty()) {
        // The body is used only when it carries an Error object. Without that condition, a body
        // with a translation list would turn an HTTP error status into a success.
        if (const auto parsed = parse_json_reply(response.body);
            parsed && parsed->isObject() && json_value_truthy(metadata_error(*parsed))) {
            return reply_result(*parsed);
        }
    }
    const QString message = reason_or_status(response);
    log_final_error(kVolcengineTag, QStringLiteral("Volcengine MT HTTP %1: %2").arg(response.status_code).arg(message));
    return TranslationResult::failure(kind_by_status(response.status_code), message);
}

ProviderMetadata volcengine_translate_metadata()
{
    ProviderMetadata m;
    m.id = "volcengine";
    m.display_name = "Volcengine";
    m.fields = {
        {ProviderFieldKind::Text,
         "volcengine_translate_access_key",
         "Access Key ID",
         "Volcengine AccessKey AK (Console > Access Control > Key Management)",
         false,
         {},
         false},
        {ProviderFieldKind::Text,
         "volcengine_translate_secret_key",
         "Secret Access Key",
         "Volcengine AccessKey SK, paired with the AK",
         true,
         {},
         false},
    };
    m.option_fields = {
        {ProviderFieldKind::Toggle,
         "volcengine_translate_quota_enabled",
         "Enable monthly quota guard",
         {},
         false,
         "Stop translation once the monthly free quota is reached",
         true},
        {ProviderFieldKind::Text,
         "volcengine_translate_quota_limit",
         "Monthly quota (characters)",
         "1990000",
         false,
         {},
         true},
    };
    m.rate_fields = make_rate_fields("volcengine_translate", {4, 0});
    m.description = "Volcengine machine translation: about 2M free characters/month. Overuse is billed at "
                    "pay-as-you-go rates, so a local quota guard (default on) prevents surprise charges.";
    m.link_text = "Volcengine Console";
    m.link_url = "https://console.volcengine.com/iam/keymanage/";
    return m;
}

} // namespace velqa
