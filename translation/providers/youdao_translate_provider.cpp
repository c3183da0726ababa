/*
 * Posts one text as a signed form and reads the JSON reply. translate() supplies the network call,
 * while translate_with() holds the control flow: it checks the input, makes one attempt() and, for
 * one particular error, a second that measures the text differently for the signature. An attempt
 * builds a form with its own salt and time, sends it through the given transport and returns the
 * result together with the service's raw error code. That code decides on the second try, while
 * parse_reply() turns it into a message and an error kind.
 */
#include "translation/providers/youdao_translate_provider.h"

#include "http/sigv4.h"
#include "translation/providers/web_provider_support.h"
#include "translation/reply_functions.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include <utility>

namespace velqa {

namespace {

const QString kYoudaoTag = QStringLiteral("YoudaoTranslate");
const QString kYoudaoService = QStringLiteral("Youdao Translate");
const QString kYoudaoInvalid = QStringLiteral("Invalid Youdao Translate response");
const QString kFormContentType = QStringLiteral("application/x-www-form-urlencoded; charset=UTF-8");

struct YoudaoError {
    QString message;
    TranslationErrorKind kind;
};

// Gives parse_reply() its message and youdao_error_kind() its kind, so both come from one entry. A
// code outside the table becomes "Youdao error <code>" with kind Other.
const QHash<QString, YoudaoError>& youdao_error_messages()
{
    using K = TranslationErrorKind;
    static const QHash<QString, YoudaoError> table = {
        {"101", {"Missing required parameter", K::InvalidRequest}},
        {"102", {"Unsupported language", K::UnsupportedLanguage}},
        {"103", {"Text is too long (up to 5000 characters per request)", K::InvalidRequest}},
        {"108", {"Invalid application ID", K::Authentication}},
        {"110", {"The application is not bound to the text translation service", K::Authentication}},
        {"111", {"Invalid developer account", K::Authentication}},
        {"112", {"Invalid service requested", K::Authentication}},
        {"113", {"Text is empty", K::InvalidRequest}},
        {"202", {"Signature verification failed, check the application ID and secret", K::Authentication}},
        {"203", {"Request IP is not in the application's allowed IP list", K::Authentication}},
        {"206", {"Invalid timestamp, check the system clock", K::InvalidRequest}},
        {"302", {"Translation query failed", K::ServiceUnavailable}},
        {"303", {"Youdao server error", K::ServiceUnavailable}},
        {"304", {"Youdao session timed out", K::ServiceUnavailable}},
        {"401", {"Youdao account is in arrears, please top up", K::QuotaExceeded}},
        {"411", {"Request rate limited", K::RateLimited}},
        {"412", {"Long requests are too frequent", K::RateLimited}},
    };
    return table;
}

// The text as a list of units: UTF-16 code units, or whole code points (a pair stays together).
QStringList units_of(const QString& text, bool code_points)
{
    QStringList units;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An "a" followed by an emoji outside the basic plane gives two units with code_points and
        // three without, the emoji being cut into its halves. A lone surrogate is one unit in both
        // modes.
        if (code_points && text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            units << text.mid(i, 2);
            ++i;
        } else {
            units << QString(text[i]);
        }
    }
    return units;
}

// Without a pair, both modes of units_of() give the same list, so signing again in the other mode
// would change nothing.
bool has_surrogate_pair(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

} // namespace

QString youdao_endpoint()
{
    static const QString endpoint = QStringLiteral("https://openapi.youdao.com/api");
    return endpoint;
}

YoudaoTranslateProvider::YoudaoTranslateProvider(const ProviderConfig& config)
    : app_key_(config_text(config, "app_key")), app_secret_(config_text(config, "app_secret"))
{
    timeout_seconds = 5;
    // Keep this pair the same as the one passed to make_rate_fields() in the metadata.
    apply_rate_settings({4, 0}, config);
}

TranslationErrorKind youdao_error_kind(const QString& code)
{
    const auto& table = youdao_error_messages();
    const auto found = table.constFind(code);
    return found == table.constEnd() ? TranslationErrorKind::Other : found->kind;
}

// Regional variants collapse to one code, "en-US" and "en-GB" both to "en", so the mapping cannot
// be reversed in full. Codes outside the table are sent unchanged.
QString youdao_language_code(const QString& code)
{
    static const QHash<QString, QString> table = {{"zh-Hans", "zh-CHS"}, {"zh-Hant", "zh-CHT"}, {"en-US", "en"},
                                                  {"en-GB", "en"},       {"pt-BR", "pt"},       {"pt-PT", "pt"}};
    return table.value(code, code);
}

// Compares in lower case, so "zh-CHS" and "zh-chs" both give "zh-Hans"; other codes come back
// lowercased. An empty result means the language is not known.
QString youdao_detected_language(const QString& code)
{
    const QString lower = code.toLower();
    if (lower.isEmpty() || lower == "auto") {
        return {};
    }
    if (lower == "zh-chs") {
        return QStringLiteral("zh-Hans");
    }
    return lower == "zh-cht" ? QStringLiteral("zh-Hant") : lower;
}

// Shortens the text for the signature only. Up to 20 units it is used whole; 25 letters become the
// first 10, then "25", then the last 10. The mode can change the outcome: 19 letters and one emoji
// are 21 UTF-16 units and get shortened, but 20 code points and stay whole.
QString youdao_sign_input(const QString& text, bool code_points)
{
    const QStringList units = units_of(text, code_points);
    const qsizetype n = units.size();
    if (n <= 20) {
        return text;
    }
    return units.mid(0, 10).join(QString()) + QString::number(n) + units.mid(n - 10).join(QString());
}

// Encodes text that may hold half a surrogate pair, which happens when youdao_sign_input() cuts by
// UTF-16 units through an emoji. Each lone half becomes one "?" byte, while complete pairs are
// encoded together as one character.
QByteArray lenient_utf8(const QString& text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += text.mid(i, 2).toUtf8();
            ++i;
        } else if (c.isSurrogate()) {
            out += '?';
        } else {
            out += QString(c).toUtf8();
        }
    }
    return out;
}

// The order of the joined parts is fixed by the signature scheme. salt and curtime must be the
// very strings sent in the form, because the service needs them to compute the same hash.
QString YoudaoTranslateProvider::sign(const QString& text, bool code_points, const QString& salt,
                                      const QString& curtime) const
{
    return sha256_hex(lenient_utf8(app_key_ + youdao_sign_input(text, code_points) + salt + curtime + app_secret_));
}

QByteArray YoudaoTranslateProvider::build_form(const TranslationRequest& request, bool code_points, const QString& salt,
                                               const QString& curtime) const
{
    return form_url_encode({{"q", request.text},
                            {"from", request.source_lang ? youdao_language_code(*request.source_lang) : "auto"},
                            {"to", youdao_language_code(request.target_lang)},
                            {"appKey", app_key_},
                            {"salt", salt},
                            {"sign", sign(request.text, code_points, salt, curtime)},
                            {"signType", "v3"},
                            {"curtime", curtime}})
        .toUtf8();
}

TranslationResult YoudaoTranslateProvider::translate(const TranslationRequest& request)
{
    // Capturing request by reference is fine because translate_with() calls the transport before
    // it returns and does not keep it.
    return translate_with(request, [&request](const QByteArray& body) {
        return post_to_service(youdao_endpoint(), {{"Content-Type", kFormContentType}}, body, request.timeout_seconds);
    });
}

// Calls the transport at most twice, and not at all for blank text or an absent key. Each call
// gets the full timeout, so a repeated request can take about twice as long.
TranslationResult YoudaoTranslateProvider::translate_with(const TranslationRequest& request,
                                                          const Transport& transport) const
{
    if (request.text.trimmed().isEmpty()) {
        return TranslationResult::failure(TranslationErrorKind::InvalidRequest, "Text is empty");
    }
    if (!is_configured()) {
        return TranslationResult::failure(TranslationErrorKind::NotConfigured,
                                          "Youdao App ID/App Secret is not configured");
    }
    Attempt first = attempt(request, false, transport);
    // 202 is a failed signature check, which can come from counting a pair as two units where the
    // service counts one. Only then is code point mode tried. The second result stands even if it
    // fails too, so a wrong secret does not cause an endless loop.
    if (first.error_code == "202" && has_surrogate_pair(request.text)) {
        return attempt(request, true, transport).result;
    }
    return first.result;
}

// Salt and time are made anew for every attempt, so a second try is a request of its own and not a
// replay of the first.
YoudaoTranslateProvider::Attempt YoudaoTranslateProvider::attempt(const TranslationRequest& request, bool code_points,
                                                                  const Transport& transport) const
{
    const QString salt = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString curtime = QString::number(QDateTime::currentSecsSinceEpoch());
    return read_reply(transport(build_form(request, code_points, salt, curtime)), request.timeout_seconds);
}

YoudaoTranslateProvider::Attempt YoudaoTranslateProvider::read_reply(const HttpResponse& response, int timeout) const
{
    if (response.outcome == HttpOutcome::HttpError) {
        const QString detail = reason_or_status(response);
        log_final_error(kYoudaoTag,
                        QStringLiteral("Youdao Translate HTTP %1: %2").arg(response.status_code).arg(detail));
        // The error code is left empty here and in the other early returns, so HTTP, transport and
        // parse failures never lead to a second attempt.
        return {TranslationResult::failure(kind_by_status(response.status_code), detail), {}};
    }
    if (auto failure = transport_failure(response, timeout, kYoudaoService, kYoudaoTag)) {
        return {*failure, {}};
    }
    const auto reply = parse_json_reply(response.body);
    if (!reply) {
        log_final_error(kYoudaoTag, "Youdao Translate response error: invalid JSON");
        return {TranslationResult::failure(TranslationErrorKind::Other, "Failed to parse Youdao Translate response"),
                {}};
    }
    // Returned next to the result because the failure holds just a kind and a message, and several
    // codes share the Authentication kind with 202.
    const QString code = reply->isObject() ? json_value_text(reply->toObject().value("errorCode")) : QString();
    return {parse_reply(*reply), code};
}

TranslationResult YoudaoTranslateProvider::parse_reply(const QJsonValue& reply) const
{
    if (!reply.isObject()) {
        return TranslationResult::failure(TranslationErrorKind::Other, kYoudaoInvalid);
    }
    const QJsonObject object = reply.toObject();
    const QString code = json_value_text(object.value("errorCode"));
    // Success needs an explicit "0". A reply without a code is a failure too, worded as "Youdao
    // error unknown".
    if (code != "0") {
        const auto& table = youdao_error_messages();
        const auto found = table.constFind(code);
        const QString message =
            found != table.constEnd() ? found->message : "Youdao error " + (code.isEmpty() ? "unknown" : code);
        log_final_error(kYoudaoTag, QStringLiteral("Youdao Translate API error %1: %2").arg(code).arg(message));
        return TranslationResult::failure(youdao_error_kind(code), message);
    }
    QStringList parts;
    for (const QJsonValue& element : object.value("translation").toArray()) {
        parts << json_value_text(element);
    }
    // Joins the parts as lines and trims the whole, so a reply of nothing but blanks is reported
    // as invalid and not as an empty translation.
    const QString text = parts.join('\n').trimmed();
    if (text.isEmpty()) {
        return TranslationResult::failure(TranslationErrorKind::Other, kYoudaoInvalid);
    }
    const QString direction = json_value_text(object.value("l"));
    // The part before the first "2" is the source language: "en2zh-CHS" gives "en", and
    // "zh-CHS2en" gives "zh-CHS", which becomes "zh-Hans".
    return TranslationResult::succeeded(text, youdao_detected_language(direction.section('2', 0, 0)));
}

ProviderMetadata youdao_translate_metadata()
{
    ProviderMetadata m;
    m.id = "youdao";
    m.display_name = "Youdao";
    m.fields = {
        {ProviderFieldKind::Text,
         "youdao_translate_app_key",
         "Youdao App ID",
         "ID of an application bound to Text Translation (Application Management)",
         false,
         {},
         false},
        {ProviderFieldKind::Text,
         "youdao_translate_app_secret",
         "Youdao App Secret",
         "Application secret, paired with the application ID",
         true,
         {},
         false},
    };
    m.rate_fields = make_rate_fields("youdao_translate", {4, 0});
    m.description = "Youdao AI Cloud: new accounts get a trial credit, after that translation is billed by "
                    "character count.";
    m.link_text = "Youdao AI Cloud Console";
    m.link_url = "https://ai.youdao.com/console/";
    return m;
}

} // namespace velqa
