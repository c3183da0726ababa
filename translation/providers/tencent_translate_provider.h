/*
 * Declares a provider that signs a request, sends it and sorts the answer into a translation or a
 * typed failure. Signing takes its timestamp as an argument and the reply readers take finished
 * values, so their inputs stay visible in the signatures. The free functions cover the request
 * body, error codes and language codes in both directions.
 */
#pragma once
// Tencent Cloud machine translation (TextTranslate, 2018-03-21, ap-guangzhou), one text per
// request, signed with TC3-HMAC-SHA256. The monthly quota guard lives in TranslationService.
// Threads: one instance per thread.

#include "http/http_client.h"
#include "translation/translation_provider.h"

#include <QJsonValue>

namespace velqa {

class TencentTranslateProvider : public TranslationProvider {
  public:
    explicit TencentTranslateProvider(const ProviderConfig& config);
    QString id() const override { return QStringLiteral("tencent"); }
    QString display_name() const override { return QStringLiteral("Tencent"); }
    // Both halves of the key pair are needed, so one empty field counts as not configured.
    bool is_configured() const override { return !secret_id_.isEmpty() && !secret_key_.isEmpty(); }
    TranslationResult translate(const TranslationRequest& request) override;
    // The 1 keeps a batch to a single text.
    BatchLimits batch_limits() const override { return {1, 0}; }

    HttpHeaders tc3_headers(const QByteArray& body, qint64 timestamp) const;
    TranslationResult response_result(const HttpResponse& response, int timeout_seconds) const;
    TranslationResult error_result(const HttpResponse& response) const;
    TranslationResult reply_result(const QJsonValue& reply) const;

  private:
    QString secret_id_;
    QString secret_key_;
};

ProviderMetadata tencent_translate_metadata();
QByteArray tencent_request_body(const TranslationRequest& request);
TranslationErrorKind tencent_error_kind(const QString& code);
QString tencent_language_code(const QString& code);
QString tencent_reply_language(const QString& code);
QString tencent_host();

} // namespace velqa
