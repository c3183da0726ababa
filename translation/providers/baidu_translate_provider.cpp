#include "translation/providers/baidu_translate_provider.h"

#include "translation/providers/web_provider_support.h"
#include "translation/reply_functions.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QRandomGenerator>

namespace velqa {

namespace {

const QString kBaiduTag = QStringLiteral("BaiduTranslate");
const QString kBaiduService = QStringLiteral("Baidu Translate");
const QString kBaiduInvalid = QStringLiteral("Invalid Baidu Translate response");
const QString kBaiduNotConfigured = QStringLiteral("Baidu Translate APPID/Secret Key is not configured");

} // namespace

QString baidu_translate_endpoint()
{
    static const QString endpoint = QStringLiteral("https://fanyi-api.baidu.com/ait/api/aiTextTranslate");
    return endpoint;
}

BaiduTranslateProvider::BaiduTranslateProvider(const ProviderConfig& config)
    : appid_(config_text(config, "appid")), secret_key_(config_text(config, "secret_key")),
      machine_translation_(config.value("machine").toBool())
{
    apply_rate_settings({4, 50}, config);
}

QString baidu_language_code(const QString& code)
{
    static const QHash<QString, QString> table = {
        {"zh-Hans", "zh"}, {"zh-Hant", "cht"}, {"ja", "jp"},    {"ko", "kor"}, {"vi", "vie"},
        {"fr", "fra"},     {"es", "spa"},      {"ar", "ara"},   {"uk", "ukr"}, {"en-US", "en"},
        {"en-GB", "en"},   {"pt-BR", "pt"},    {"pt-PT", "pt"},
    };
    return table.value(code, code);
}

QString baidu_reply_language(const QString& code)
{
    static const QHash<QString, QString> table = {
        {"zh", "zh-Hans"}, {"cht", "zh-Hant"}, {"jp", "ja"},  {"kor", "ko"}, {"vie", "vi"},
        {"fra", "fr"},     {"spa", "es"},      {"ara", "ar"}, {"ukr", "uk"},
    };
    return table.value(code, code);
}

TranslationErrorKind baidu_error_kind(const QString& code)
{
    static const QHash<QString, TranslationErrorKind> table = {
        {"52003", TranslationErrorKind::Authentication},     {"54001", TranslationErrorKind::Authentication},
        {"58000", TranslationErrorKind::Authentication},     {"53001", TranslationErrorKind::InvalidRequest},
        {"54000", TranslationErrorKind::InvalidRequest},     {"54003", TranslationErrorKind::RateLimited},
        {"54005", TranslationErrorKind::RateLimited},        {"59004", TranslationErrorKind::RateLimited},
        {"54004", TranslationErrorKind::QuotaExceeded},      {"58001", TranslationErrorKind::UnsupportedLanguage},
        {"52001", TranslationErrorKind::ServiceUnavailable}, {"52002", TranslationErrorKind::ServiceUnavailable},
    };
    return table.value(code, TranslationErrorKind::Other);
}

std::optional<QStringList> split_batch_lines(const QList<QString>& texts, QList<int>& counts)
{
    QStringList lines;
    for (const QString& text : texts) {
        const QStringList parts = text.split('\n');
        for (const QString& part : parts) {
            if (part.trimmed().isEmpty()) {
                return std::nullopt;
            }
        }
        lines << parts;
        counts << static_cast<int>(parts.size());
    }
    return lines;
}

std::optional<QStringList> join_batch_lines(const QStringList& lines, const QList<int>& counts)
{
    qsizetype total = 0;
    for (int c : counts) {
        total += c;
    }
    if (total != lines.size()) {
        return std::nullopt;
    }
    QStringList texts;
    qsizetype next = 0;
    for (int c : counts) {
        texts << lines.mid(next, c).join('\n');
        next += c;
    }
    return texts;
}

QString BaiduTranslateProvider::sign(const QString& query, int salt) const
{
    const QByteArray input = (appid_ + query + QString::number(salt) + secret_key_).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Md5).toHex());
}

QJsonObject BaiduTranslateProvider::request_body(const QString& query, const TranslationRequest& request,
                                                 int salt) const
{
    QJsonObject body{{"appid", appid_},
                     {"from", request.source_lang ? baidu_language_code(*request.source_lang) : QStringLiteral("auto")},
                     {"to", baidu_language_code(request.target_lang)},
                     {"q", query},
                     {"salt", salt},
                     {"sign", sign(query, salt)}};
    if (machine_translation_) {
        body.insert("model_type", "nmt");
    }
    return body;
}

TranslationResult BaiduTranslateProvider::translate(const TranslationRequest& request)
{
    if (request.text.trimmed().isEmpty()) {
        return TranslationResult::failure(TranslationErrorKind::InvalidRequest, "Text is empty");
    }
    if (!is_configured()) {
        return TranslationResult::failure(TranslationErrorKind::NotConfigured, kBaiduNotConfigured);
    }
    return request_translation(request.text, request, nullptr);
}

BatchTranslationResult BaiduTranslateProvider::translate_batch(const QList<QString>& texts,
                                                               const TranslationRequest& request)
{
    if (texts.isEmpty()) {
        return BatchTranslationResult::failure(TranslationErrorKind::InvalidRequest, "Text is empty");
    }
    if (!is_configured()) {
        return BatchTranslationResult::failure(TranslationErrorKind::NotConfigured, kBaiduNotConfigured);
    }
    QList<int> counts;
    const auto lines = split_batch_lines(texts, counts);
    if (!lines) {
        return BatchTranslationResult::failure(TranslationErrorKind::InvalidRequest, "Text has an empty line");
    }
    QList<QString> translated;
    const TranslationResult result = request_translation(lines->join('\n'), request, &translated);
    if (!result.success) {
        return to_batch_failure(result);
    }
    const auto joined = join_batch_lines(translated, counts);
    if (!joined) {
        return BatchTranslationResult::failure(TranslationErrorKind::Other, kBaiduInvalid);
    }
    return BatchTranslationResult::succeeded(*joined, result.detected_lang);
}

TranslationResult BaiduTranslateProvider::request_translation(const QString& query, const TranslationRequest& request,
                                                              QList<QString>* lines)
{
    const int salt = static_cast<int>(QRandomGenerator::global()->bounded(100000, 1000000));
    const HttpResponse response =
        post_to_service(baidu_translate_endpoint(), {{"Content-Type", "application/json"}},
                        compact_json(request_body(query, request, salt)), request.timeout_seconds);
    const JsonReply read = read_json_reply(response, request.timeout_seconds,
                                           {kBaiduService, kBaiduTag, "Failed to parse Baidu Translate response"},
                                           [this](const HttpResponse& r) { return error_result(r); });
    if (!read.value) {
        return read.failure;
    }
    const auto& reply = read.value;
    return reply_result(*reply, lines);
}

TranslationResult BaiduTranslateProvider::error_result(const HttpResponse& response) const
{
    if (!response.body.isEmpty()) {
        if (const auto parsed = parse_json_reply(response.body);
            parsed && parsed->isObject() && json_value_truthy(parsed->toObject().value("error_code"))) {
            return reply_result(*parsed, nullptr);
        }
    }
    const QString message = reason_or_status(response);
    log_final_error(kBaiduTag, QStringLiteral("Baidu Translate HTTP %1: %2").arg(response.status_code).arg(message));
    return TranslationResult::failure(kind_by_status(response.status_code), message);
}

TranslationResult BaiduTranslateProvider::reply_result(const QJsonValue& reply, QList<QString>* lines) const
{
    if (!reply.isObject()) {
        return TranslationResult::failure(TranslationErrorKind::Other, kBaiduInvalid);
    }
    const QJsonObject object = reply.toObject();
    const QJsonValue code_value = object.value("error_code");
    const QString code = json_value_text(code_value);
    if (json_value_truthy(code_value) && code != "0") {
        const QString message = json_value_truthy(object.value("error_msg"))
                                    ? json_value_text(object.value("error_msg"))
                                    : "error_code=" + first_json_text({code_value}, QString());
        log_final_error(kBaiduTag, QStringLiteral("Baidu Translate API error %1: %2").arg(code).arg(message));
        return TranslationResult::failure(baidu_error_kind(code), message);
    }
    const QJsonArray results = object.value("trans_result").toArray();
    if (results.isEmpty()) {
        return TranslationResult::failure(TranslationErrorKind::Other, kBaiduInvalid);
    }
    QStringList translated;
    for (const QJsonValue& element : results) {
        translated << json_value_text(element.toObject().value("dst"));
    }
    const QString text = translated.join('\n');
    if (text.isEmpty()) {
        return TranslationResult::failure(TranslationErrorKind::Other, kBaiduInvalid);
    }
    if (lines) {
        *lines = translated;
    }
    return TranslationResult::succeeded(text, baidu_reply_language(json_value_text(object.value("from"))));
}

ProviderMetadata baidu_translate_metadata()
{
    ProviderMetadata m;
    m.id = "baidu";
    m.display_name = "Baidu";
    m.fields = {
        {ProviderFieldKind::Text, "baidu_translate_appid", "Baidu APPID", "APPID", false, {}, false},
        {ProviderFieldKind::Text,
         "baidu_translate_secret_key",
         "Baidu Secret Key",
         "Paired with APPID in the Baidu console",
         true,
         {},
         false},
    };
    m.option_fields = {{ProviderFieldKind::Toggle,
                        "baidu_translate_machine",
                        "Use Machine Translation",
                        {},
                        false,
                        "Has a free quota every month; off uses the large model",
                        false}};
    m.rate_fields = make_rate_fields("baidu_translate", {4, 50});
    m.link_text = QString::fromUtf16(u"Baidu Translate Open Platform \u00B7 Developer Info");
    m.link_url = "https://fanyi-api.baidu.com/manage/developer";
    return m;
}

} // namespace velqa
