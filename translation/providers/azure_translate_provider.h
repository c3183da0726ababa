#pragma once
// The Azure text translation API v3.0: a subscription key header, an optional region and a
// user-supplied endpoint (used with the key only over https or to a loopback host).
// Threads: one instance per thread.

#include "http/http_client.h"
#include "translation/translation_provider.h"

namespace velqa {

class AzureTranslateProvider : public TranslationProvider {
  public:
    explicit AzureTranslateProvider(const ProviderConfig& config);
    QString id() const override { return QStringLiteral("azure"); }
    QString display_name() const override { return QStringLiteral("Azure"); }
    bool is_configured() const override { return !api_key_.isEmpty(); }
    TranslationResult translate(const TranslationRequest& request) override;
    BatchLimits batch_limits() const override { return {100, 5000}; }
    BatchTranslationResult translate_batch(const QList<QString>& texts, const TranslationRequest& request) override;

    TranslationResult error_result(const HttpResponse& response) const;
    QString request_url(const TranslationRequest& request) const;

  private:
    HttpResponse send(const QList<QString>& texts, const TranslationRequest& request) const;
    QString api_key_;
    QString region_;
    QString endpoint_;
};

ProviderMetadata azure_translate_metadata();
TranslationErrorKind azure_error_kind(const QString& code, int http_status);
QString azure_language_code(const QString& code);

} // namespace velqa
