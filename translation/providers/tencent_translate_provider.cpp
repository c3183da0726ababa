/*
 * Translates one text per call through Tencent's TextTranslate action, with each request signed by
 * the TC3-HMAC-SHA256 scheme. translate() validates the request, builds the body, has
 * tc3_headers() sign those exact bytes and posts them; response_result() then reads the answer.
 * Service errors arrive as an Error object under "Response", so error_result() hands such bodies
 * back to reply_result(), and tencent_error_kind() classifies them in one place. Language codes
 * are mapped to Tencent's on the way out and partly back on the way in.
 */
#include "translation/providers/tencent_translate_provider.h"

#include "http/sigv4.h"
#include "translation/providers/web_provider_support.h"
#include "translation/reply_functions.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QSet>

namespace velqa {

namespace {

const QString kTencentTag = QStringLiteral("TencentTranslate");
const QString kTencentService = QStringLiteral("Tencent MT");
const QString kTencentInvalid = QStringLiteral("Invalid Tencent MT response");
// Both signed and sent. The two uses must stay identical to the character, or the service computes
// a different signature.
const QString kContentType = QStringLiteral("application/json; charset=utf-8");
// Must name the same headers, in the same order, as canonical_headers in tc3_headers(). The scheme
// wants them in lower case and sorted.
const QString kSignedHeaders = QStringLiteral("content-type;host;x-tc-action");
// Compared with the request's own language code, before tencent_language_code() maps it. Only
// targets are checked against it.
const QSet<QString> tencent_unsupported_targets = {"nl", "pl", "uk"};

} // namespace

QString tencent_host()
{
    static const QString host = QStringLiteral("tmt.tencentcloudapi.com");
    return host;
}

TencentTranslateProvider::TencentTranslateProvider(const ProviderConfig& config)
    : secret_id_(config_text(config, "secret_id")), secret_key_(config_text(config, "secret_key"))
{
    timeout_seconds = 5;
    apply_rate_settings({2, 250}, config);
    monthly_quota = 4990000;
}

QString tencent_language_code(const QString& code)
{
    // Regional variants collapse to one code, so "en-US" and "en-GB" are both sent as "en". A code
    // not listed is sent unchanged.
    static const QHash<QString, QString> table = {{"zh-Hans", "zh"}, {"zh-Hant", "zh-TW"}, {"en-US", "en"},
                                                  {"en-GB", "en"},   {"pt-BR", "pt"},      {"pt-PT", "pt"}};
    return table.value(code, code);
}

QString tencent_reply_language(const QString& code)
{
    // Only the Chinese codes are mapped back. The region lost on the way out can't be recovered: a
    // "pt-BR" source is sent as "pt", and a reply naming "pt" stays "pt".
    static const QHash<QString, QString> table = {{"zh", "zh-Hans"}, {"zh-TW", "zh-Hant"}};
    return table.value(code, code);
}

QByteArray tencent_request_body(const TranslationRequest& request)
{
    // Without a source language the service is asked to detect it, and reply_result() reads what
    // it found from "Source".
    return compact_json(QJsonObject{
        {"SourceText", request.text},
        {"Source", request.source_lang ? tencent_language_code(*request.source_lang) : QStringLiteral("auto")},
        {"Target", tencent_language_code(request.target_lang)},
        {"ProjectId", 0}});
}

// Pure apart from the stored credentials: the time comes in as a parameter, so the same body and
// timestamp give the same signature. The body must be the very bytes that are posted, since its
// hash is part of what is signed.
HttpHeaders TencentTranslateProvider::tc3_headers(const QByteArray& body, qint64 timestamp) const
{
    const QString action = QStringLiteral("TextTranslate");
    // Each header ends with a newline, including the last. Together with the newline from join()
    // this gives the blank line the scheme expects before the list of signed headers. The action
    // is lowered here, while the header sent below keeps its mixed case.
    const QString canonical_headers =
        "content-type:" + kContentType + "\nhost:" + tencent_host() + "\nx-tc-action:" + action.toLower() + "\n";
    // The empty third element is the query string, which a POST leaves blank but which still needs
    // its own line.
    const QString canonical_request =
        QStringList{"POST", "/", "", canonical_headers, kSignedHeaders, sha256_hex(body)}.join('\n');
    // The date must be the UTC day of the same timestamp that goes into X-TC-Timestamp. A local
    // date would differ from it for some hours around midnight, and the derived key would no
    // longer match.
    const QString date = QDateTime::fromSecsSinceEpoch(timestamp, Qt::UTC).toString("yyyy-MM-dd");
    const QString scope = date + "/tmt/tc3_request";
    const QString to_sign =
        QStringList{"TC3-HMAC-SHA256", QString::number(timestamp), scope, sha256_hex(canonical_request.toUtf8())}.join(
            '\n');
    // The secret key enters only this first HMAC and is never sent. The chain runs over the date,
    // then "tmt", then "tc3_request", the same three parts in the same order as in scope, so a
    // change to one needs a change to the other.
    const QByteArray date_key = hmac_sha256(("TC3" + secret_key_).toUtf8(), date.toUtf8());
    const QByteArray signing_key = hmac_sha256(hmac_sha256(date_key, "tmt"), "tc3_request");
    const QString signature = hex_lower(hmac_sha256(signing_key, to_sign.toUtf8()));
    const QString authorization = "TC3-HMAC-SHA256 Credential=" + secret_id_ + "/" + scope +
                                  ", SignedHeaders=" + kSignedHeaders + ", Signature=" + signature;
    return {{"Authorization", authorization}, {"Content-Type", kContentType},
            {"Host", tencent_host()},         {"X-TC-Action", action},
            {"X-TC-Region", "ap-guangzhou"},  {"X-TC-Timestamp", QString::number(timestamp)},
            {"X-TC-Version", "2018-03-21"}};
}

TranslationResult TencentTranslateProvider::translate(const TranslationRequest& request)
{
    if (request.text.trimmed().isEmpty()) {
        return TranslationResult::failure(TranslationErrorKind::InvalidRequest, "Text is empty");
    }
    if (!is_configured()) {
        return TranslationResult::failure(TranslationErrorKind::NotConfigured,
                                          "Tencent SecretId/SecretKey is not configured");
    }
    // Refused locally, which saves a request that is bound to fail and names the language in the
    // message.
    if (tencent_unsupported_targets.contains(request.target_lang)) {
        return TranslationResult::failure(TranslationErrorKind::UnsupportedLanguage,
                                          "Tencent does not support target language " + request.target_lang);
    }
    const QByteArray body = tencent_request_body(request);
    HttpHeaders headers;
    for (const auto& header : tc3_headers(body, QDateTime::currentSecsSinceEpoch())) {
        // Host is needed for the signature but is left to the HTTP client, which derives it from
        // the URL. The URL is built from the same tencent_host(), so the signed value and the sent
        // one agree.
        if (header.first != "Host") {
            headers.push_back(header);
        }
    }
    const HttpResponse response =
        post_to_service("https://" + tencent_host() + "/", headers, body, request.timeout_seconds);
    return response_result(response, request.timeout_seconds);
}

TranslationResult TencentTranslateProvider::response_result(const HttpResponse& response, int timeout_seconds) const
{
    // error_result() is handed over as the callback for HTTP errors, so both a normal reply and an
    // error body can end in reply_result().
    const JsonReply read = read_json_reply(response, timeout_seconds,
                                           {kTencentService, kTencentTag, "Failed to parse Tencent MT response"},
                                           [this](const HttpResponse& r) { return error_result(r); });
    if (!read.value) {
        return read.failure;
    }
    const auto& reply = read.value;
    return reply_result(*reply);
}

TranslationResult TencentTranslateProvider::reply_result(const QJsonValue& reply) const
{
    const QJsonValue response = reply.toObject().value("Response");
    if (!reply.isObject() || !response.isObject()) {
        return TranslationResult::failure(TranslationErrorKind::Other, kTencentInvalid);
    }
    const QJsonObject object = response.toObject();
    // Checked before TargetText because a failed call can come back with a success status and
    // carry its Error object here. If the message is missing, the code takes its place.
    if (const QJsonValue error = object.value("Error"); error.isObject()) {
        const QString code = first_json_text({error.toObject().value("Code")}, QString());
        const QString message = first_json_text({error.toObject().value("Message")}, code);
        return TranslationResult::failure(tencent_error_kind(code), message);
    }
    const QString text = first_json_text({object.value("TargetText")}, QString());
    if (text.isEmpty()) {
        return TranslationResult::failure(TranslationErrorKind::Other, kTencentInvalid);
    }
    return TranslationResult::succeeded(text, tencent_reply_language(first_json_text({object.value("Source")}, {})));
}

TranslationResult TencentTranslateProvider::error_result(const HttpResponse& response) const
{
    if (!response.body.isEmpty()) {
        // An Error object in the body says more than the status does, so it decides the kind when
        // present. Without one, the kind and the message come from the HTTP response itself.
        if (const auto parsed = parse_json_reply(response.body);
            parsed && parsed->isObject() && parsed->toObject().value("Response").toObject().value("Error").isObject()) {
            return reply_result(*parsed);
        }
    }
    const QString message = reason_or_status(response);
    log_final_error(kTencentTag, QStringLiteral("Tencent MT HTTP %1: %2").arg(response.status_code).arg(message));
    return TranslationResult::failure(kind_by_status(response.status_code), message);
}

// Matches on parts of the code because Tencent builds codes as a family and a detail joined by a
// dot: "AuthFailure.SignatureFailure" is caught by its family name. The first matching rule wins,
// so the order of the tests is part of the result.
TranslationErrorKind tencent_error_kind(const QString& code)
{
    const auto contains_any = [&code](std::initializer_list<const char*> parts) {
        return std::any_of(parts.begin(), parts.end(), [&code](const char* part) { return code.contains(part); });
    };
    if (contains_any({"AuthFailure", "UnauthorizedOperation"})) {
        return TranslationErrorKind::Authentication;
    }
    // Codes of the FailedOperation family are compared whole because the family name says little:
    // ServiceIsolate means quota here, while UserNotRegistered below means authentication.
    if (contains_any({"NoFreeAmount"}) || code == "FailedOperation.ServiceIsolate" ||
        code == "FailedOperation.StopUsing") {
        return TranslationErrorKind::QuotaExceeded;
    }
    if (code == "FailedOperation.UserNotRegistered") {
        return TranslationErrorKind::Authentication;
    }
    // contains() is case-sensitive, so "UnSupported" and "Unsupported" each need their own entry.
    if (contains_any({"UnSupportedTargetLanguage", "UnsupportedLanguage", "UnsupportedSourceLanguage"})) {
        return TranslationErrorKind::UnsupportedLanguage;
    }
    if (contains_any({"TextTooLong"})) {
        return TranslationErrorKind::InvalidRequest;
    }
    if (contains_any({"LimitedAccessFrequency", "RequestLimitExceeded", "LimitExceeded"})) {
        return TranslationErrorKind::RateLimited;
    }
    if (contains_any({"InvalidParameter", "MissingParameter"})) {
        return TranslationErrorKind::InvalidRequest;
    }
    if (contains_any({"InternalError"})) {
        return TranslationErrorKind::ServiceUnavailable;
    }
    return TranslationErrorKind::Other;
}

ProviderMetadata tencent_translate_metadata()
{
    ProviderMetadata m;
    m.id = "tencent";
    m.display_name = "Tencent";
    m.fields = {
        {ProviderFieldKind::Text,
         "tencent_translate_secret_id",
         "SecretId",
         "Tencent Cloud API SecretId (Console > Access Management > API Keys)",
         false,
         {},
         false},
        {ProviderFieldKind::Text,
         "tencent_translate_secret_key",
         "SecretKey",
         "Tencent Cloud API SecretKey, paired with the SecretId",
         true,
         {},
         false},
    };
    m.option_fields = {
        {ProviderFieldKind::Toggle,
         "tencent_translate_quota_enabled",
         "Enable monthly quota guard",
         {},
         false,
         "Stop translation once the monthly free quota is reached",
         true},
        {ProviderFieldKind::Text,
         "tencent_translate_quota_limit",
         "Monthly quota (characters)",
         "4990000",
         false,
         {},
         true},
    };
    // Repeats the rate defaults that the constructor passes to apply_rate_settings(), so a change
    // has to be made in both places or the settings page shows values the provider does not use.
    m.rate_fields = make_rate_fields("tencent_translate", {2, 250});
    m.description = "Tencent Cloud TMT: about 5M free characters/month. The API rejects overuse itself; the local "
                    "quota guard (default on) is extra protection.";
    m.link_text = "Tencent Cloud Console";
    m.link_url = "https://console.cloud.tencent.com/cam/capi";
    return m;
}

} // namespace velqa
