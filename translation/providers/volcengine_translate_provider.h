/*
 * Declares a provider that signs JSON bodies, posts them and reads the replies for one text or a
 * list of texts. Signing takes the date as an argument and the readers take finished responses, so
 * these steps can be run without a network. The private send() is where the current time and the
 * actual transfer come in.
 */
#pragma once
// Volcengine machine translation (TranslateText, 2020-06-01, cn-north-1), single texts and
// batches of up to 16, signed with Volcengine's HMAC-SHA256 scheme.
// Threads: one instance per thread.

#include "http/http_client.h"
#include "translation/translation_provider.h"

#include <QJsonValue>

namespace velqa {

class VolcengineTranslateProvider : public TranslationProvider {
  public:
    explicit VolcengineTranslateProvider(const ProviderConfig& config);
    QString id() const override { return QStringLiteral("volcengine"); }
    QString display_name() const override { return QStringLiteral("Volcengine"); }
    bool is_configured() const override { return !access_key_id_.isEmpty() && !secret_access_key_.isEmpty(); }
    TranslationResult translate(const TranslationRequest& request) override;
    // translate_batch() does not check these numbers itself, so a caller has to split longer lists
    // before calling it.
    BatchLimits batch_limits() const override { return {16, 4500}; }
    BatchTranslationResult translate_batch(const QList<QString>& texts, const TranslationRequest& request) override;

    // Expects x_date as "yyyyMMddTHHmmssZ" in UTC, since its first eight characters become the
    // signed day.
    HttpHeaders sign_request(const QByteArray& body, const QString& x_date) const;
    TranslationResult response_result(const HttpResponse& response, int timeout_seconds) const;
    TranslationResult error_result(const HttpResponse& response) const;
    TranslationResult reply_result(const QJsonValue& reply) const;
    BatchTranslationResult batch_reply_result(const QJsonValue& reply, int count) const;

  private:
    HttpResponse send(const QByteArray& body, int timeout_seconds) const;
    QString access_key_id_;
    QString secret_access_key_;
};

ProviderMetadata volcengine_translate_metadata();
QByteArray volcengine_request_body(const TranslationRequest& request);
QByteArray volcengine_batch_body(const QList<QString>& texts, const TranslationRequest& request);
QString volcengine_request_url();
QString volcengine_language_code(const QString& code);
QString volcengine_reply_language(const QString& code);
QString volcengine_host();

} // namespace velqa
