#pragma once
// Baidu's AI text translation endpoint: one JSON request per call, signed with MD5 over the
// APPID, the query, a salt and the secret key. Batches travel as one query of lines.
// Threads: one instance per thread.

#include "http/http_client.h"
#include "translation/translation_provider.h"

#include <QJsonObject>
#include <QJsonValue>

namespace velqa {

class BaiduTranslateProvider : public TranslationProvider {
  public:
    explicit BaiduTranslateProvider(const ProviderConfig& config);
    QString id() const override { return QStringLiteral("baidu"); }
    QString display_name() const override { return QStringLiteral("Baidu"); }
    bool is_configured() const override { return !appid_.isEmpty() && !secret_key_.isEmpty(); }
    TranslationResult translate(const TranslationRequest& request) override;
    BatchLimits batch_limits() const override { return {100, 2000}; }
    BatchTranslationResult translate_batch(const QList<QString>& texts, const TranslationRequest& request) override;

    TranslationResult request_translation(const QString& query, const TranslationRequest& request,
                                          QList<QString>* lines);
    QJsonObject request_body(const QString& query, const TranslationRequest& request, int salt) const;
    QString sign(const QString& query, int salt) const;
    TranslationResult error_result(const HttpResponse& response) const;
    TranslationResult reply_result(const QJsonValue& reply, QList<QString>* lines) const;

  private:
    QString appid_;
    QString secret_key_;
    bool machine_translation_ = false;
};

ProviderMetadata baidu_translate_metadata();
TranslationErrorKind baidu_error_kind(const QString& code);
QString baidu_language_code(const QString& code);
QString baidu_reply_language(const QString& code);
std::optional<QStringList> split_batch_lines(const QList<QString>& texts, QList<int>& counts);
std::optional<QStringList> join_batch_lines(const QStringList& lines, const QList<int>& counts);
QString baidu_translate_endpoint();

} // namespace velqa
