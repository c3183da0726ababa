#pragma once
// Google Cloud Translation, basic interface v2: one JSON POST per text or batch, the API key in
// the query string (never logged, never in a message).
// Threads: one instance per thread.

#include "http/http_client.h"
#include "translation/translation_provider.h"

#include <QJsonValue>

namespace velqa {

class GoogleTranslateProvider : public TranslationProvider {
  public:
    explicit GoogleTranslateProvider(const ProviderConfig& config);
    QString id() const override { return QStringLiteral("google"); }
    QString display_name() const override { return QStringLiteral("Google"); }
    bool is_configured() const override { return !api_key_.isEmpty(); }
    TranslationResult translate(const TranslationRequest& request) override;
    BatchLimits batch_limits() const override { return {100, 5000}; }
    BatchTranslationResult translate_batch(const QList<QString>& texts, const TranslationRequest& request) override;

    TranslationResult error_result(const HttpResponse& response) const;

  private:
    HttpResponse send(const QByteArray& body, int timeout_seconds) const;
    QString api_key_;
};

ProviderMetadata google_translate_metadata();
QByteArray google_batch_body(const QList<QString>& texts, const TranslationRequest& request);
TranslationErrorKind google_error_kind(const QString& status, const QString& message, int http_status);
BatchTranslationResult google_batch_result(const QJsonValue& reply, int expected);
QString google_language_code(const QString& code);
// The endpoint; tests and the benchmark read it to route the stand-in.
QString google_translate_endpoint();

} // namespace velqa
