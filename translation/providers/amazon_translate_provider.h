#pragma once
// Amazon Translate's TranslateText operation, one text per request, signed with AWS Signature
// Version 4 (the shared core in http/sigv4.h).
// Threads: one instance per thread.

#include "http/http_client.h"
#include "translation/translation_provider.h"

#include <QDateTime>

namespace velqa {

struct SignedRequest {
    QString url;
    HttpHeaders headers;
};

class AmazonTranslateProvider : public TranslationProvider {
  public:
    explicit AmazonTranslateProvider(const ProviderConfig& config);
    QString id() const override { return QStringLiteral("amazon"); }
    QString display_name() const override { return QStringLiteral("Amazon"); }
    bool is_configured() const override;
    TranslationResult translate(const TranslationRequest& request) override;
    BatchLimits batch_limits() const override { return {1, 0}; }

    QString endpoint_host() const;
    SignedRequest sign_request(const QByteArray& body, const QDateTime& time = {}) const;
    QByteArray signing_key(const QString& date) const;
    TranslationResult error_result(const HttpResponse& response) const;

  private:
    QString region_;
    QString access_key_id_;
    QString secret_access_key_;
    QString session_token_;
};

ProviderMetadata amazon_translate_metadata();
TranslationErrorKind amazon_error_kind(const QString& code, int http_status);
QString amazon_language_code(const std::optional<QString>& code);
QByteArray amazon_request_body(const TranslationRequest& request);

} // namespace velqa
