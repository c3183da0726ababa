#include "translation/providers/amazon_translate_provider.h"

#include "http/sigv4.h"
#include "translation/language_codes.h"
#include "translation/providers/web_provider_support.h"
#include "translation/reply_functions.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>

namespace velqa {

namespace {

const QString kAmazonTag = QStringLiteral("AmazonTranslate");
const QString kService = QStringLiteral("Amazon Translate");
const QString kTarget = QStringLiteral("AWSShineFrontendService_20170701.TranslateText");

} // namespace

AmazonTranslateProvider::AmazonTranslateProvider(const ProviderConfig& config)
    : region_(config.contains("region") ? config_text(config, "region") : QStringLiteral("us-west-2")),
      access_key_id_(config_text(config, "access_key_id")),
      secret_access_key_(config_text(config, "secret_access_key")), session_token_(config_text(config, "session_token"))
{
    apply_rate_settings({4, 0}, config);
}

bool AmazonTranslateProvider::is_configured() const
{
    return !region_.isEmpty() && !access_key_id_.isEmpty() && !secret_access_key_.isEmpty();
}

QString AmazonTranslateProvider::endpoint_host() const
{
    const QString domain =
        region_.startsWith("cn-") ? QStringLiteral("amazonaws.com.cn") : QStringLiteral("amazonaws.com");
    return "translate." + region_ + "." + domain;
}

QString amazon_language_code(const std::optional<QString>& code)
{
    static const QHash<QString, QString> table = {
        {"zh-Hans", "zh"}, {"zh-Hant", "zh-TW"}, {"en-US", "en"}, {"en-GB", "en"}, {"pt-BR", "pt"}};
    if (!code || code->isEmpty()) {
        return QStringLiteral("auto");
    }
    return table.value(*code, *code);
}

QByteArray amazon_request_body(const TranslationRequest& request)
{
    return compact_json(QJsonObject{{"Text", request.text},
                                    {"SourceLanguageCode", amazon_language_code(request.source_lang)},
                                    {"TargetLanguageCode", amazon_language_code(request.target_lang)}});
}

QByteArray AmazonTranslateProvider::signing_key(const QString& date) const
{
    return sigv4_signing_key(secret_access_key_, {date, region_, "translate"});
}

SignedRequest AmazonTranslateProvider::sign_request(const QByteArray& body, const QDateTime& time) const
{
    const QDateTime t = time.isValid() ? time.toUTC() : QDateTime::currentDateTimeUtc();
    const QString amz_date = t.toString("yyyyMMdd'T'HHmmss'Z'");
    const SigV4Scope scope{t.toString("yyyyMMdd"), region_, "translate"};
    SigV4Request request{"POST", "/", "", {}, sha256_hex(body)};
    request.headers = {{"content-type", "application/x-amz-json-1.1"},
                       {"host", endpoint_host()},
                       {"x-amz-date", amz_date},
                       {"x-amz-target", kTarget}};
    if (!session_token_.isEmpty()) {
        request.headers.emplace("x-amz-security-token", session_token_);
    }
    SignedRequest signed_request;
    signed_request.url = "https://" + endpoint_host() + "/";
    for (const auto& [name, value] : request.headers) {
        signed_request.headers.emplace_back(name, value);
    }
    signed_request.headers.emplace_back(
        "authorization", sigv4_authorization(access_key_id_, secret_access_key_, amz_date, scope, request));
    return signed_request;
}

TranslationResult AmazonTranslateProvider::translate(const TranslationRequest& request)
{
    if (request.text.trimmed().isEmpty()) {
        return TranslationResult::failure(TranslationErrorKind::InvalidRequest, "Text is empty");
    }
    if (request.text.toUtf8().size() > 10000) {
        return TranslationResult::failure(TranslationErrorKind::InvalidRequest,
                                          "Text exceeds Amazon Translate's 10,000-byte limit");
    }
    if (!is_configured()) {
        return TranslationResult::failure(TranslationErrorKind::NotConfigured,
                                          "Amazon Translate credentials are not configured");
    }
    const QByteArray body = amazon_request_body(request);
    const SignedRequest signed_request = sign_request(body);
    HttpHeaders headers;
    for (const auto& header : signed_request.headers) {
        if (header.first != "host") {
            headers.push_back(header);
        }
    }
    const HttpResponse response = post_to_service(signed_request.url, headers, body, request.timeout_seconds);
    const JsonReply read = read_json_reply(response, request.timeout_seconds,
                                           {kService, kAmazonTag, "Failed to parse Amazon Translate response"},
                                           [this](const HttpResponse& r) { return error_result(r); });
    if (!read.value) {
        return read.failure;
    }
    const auto& reply = read.value;
    const QJsonObject object = reply->toObject();
    const QString text = json_value_text(object.value("TranslatedText"));
    if (text.isEmpty()) {
        return TranslationResult::failure(TranslationErrorKind::Other, "Invalid Amazon Translate response");
    }
    return TranslationResult::succeeded(
        text, normalize_language_code(object.value("SourceLanguageCode").toString()).value_or(QString()));
}

TranslationResult AmazonTranslateProvider::error_result(const HttpResponse& response) const
{
    QJsonObject root;
    if (const auto parsed = parse_json_reply(response.body); parsed && parsed->isObject()) {
        root = parsed->toObject();
    }
    QString code = first_json_text({root.value("__type"), root.value("code"), root.value("Code")}, QString());
    code = code.mid(code.lastIndexOf('#') + 1);
    const QString message =
        first_json_text({root.value("message"), root.value("Message"), QJsonValue(response.message)},
                        QStringLiteral("HTTP %1").arg(response.status_code));
    log_final_error(
        kAmazonTag,
        QStringLiteral("Amazon Translate HTTP %1: %2").arg(response.status_code).arg(code.isEmpty() ? message : code));
    return TranslationResult::failure(amazon_error_kind(code, response.status_code), message);
}

TranslationErrorKind amazon_error_kind(const QString& code, int http_status)
{
    static const QSet<QString> auth = {"AccessDeniedException", "InvalidSignatureException",
                                       "UnrecognizedClientException", "IncompleteSignature"};
    static const QSet<QString> throttled = {"TooManyRequestsException", "ThrottlingException"};
    static const QSet<QString> invalid = {"InvalidRequestException", "TextSizeLimitExceededException",
                                          "DetectedLanguageLowConfidenceException"};
    static const QSet<QString> unavailable = {"InternalServerException", "ServiceUnavailableException"};
    if (auth.contains(code) || http_status == 401 || http_status == 403) {
        return TranslationErrorKind::Authentication;
    }
    if (throttled.contains(code) || http_status == 429) {
        return TranslationErrorKind::RateLimited;
    }
    if (code == "UnsupportedLanguagePairException") {
        return TranslationErrorKind::UnsupportedLanguage;
    }
    if (invalid.contains(code) || http_status == 400) {
        return TranslationErrorKind::InvalidRequest;
    }
    if (unavailable.contains(code) || http_status >= 500) {
        return TranslationErrorKind::ServiceUnavailable;
    }
    return TranslationErrorKind::Other;
}

ProviderMetadata amazon_translate_metadata()
{
    ProviderMetadata m;
    m.id = "amazon";
    m.display_name = "Amazon";
    m.fields = {
        {ProviderFieldKind::Text, "amazon_translate_region", QStringLiteral("AWS 区域"), "us-west-2", false, {}, false},
        {ProviderFieldKind::Text, "amazon_translate_access_key_id", "Access Key ID", "AKIA...", false, {}, false},
        {ProviderFieldKind::Text,
         "amazon_translate_secret_access_key",
         "Secret Access Key",
         "Secret Access Key",
         true,
         {},
         false},
        {ProviderFieldKind::Text,
         "amazon_translate_session_token",
         "Session Token",
         QStringLiteral("可选，临时凭据使用"),
         true,
         {},
         false},
    };
    m.rate_fields = make_rate_fields("amazon_translate", {4, 0});
    m.link_text = "console.aws.amazon.com";
    m.link_url = "https://console.aws.amazon.com/iam/home#/security_credentials";
    return m;
}

} // namespace velqa
