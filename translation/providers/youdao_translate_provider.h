#pragma once
// The Youdao text translation API: a form POST signed with the "v3" scheme (SHA-256 over the app
// id, a shortened text, a salt, the time and the secret), one text per request.
// Threads: one instance per thread.

#include "http/http_client.h"
#include "translation/translation_provider.h"

#include <QJsonValue>

#include <functional>

namespace velqa {

class YoudaoTranslateProvider : public TranslationProvider {
  public:
    using Transport = std::function<HttpResponse(const QByteArray&)>;
    explicit YoudaoTranslateProvider(const ProviderConfig& config);
    QString id() const override { return QStringLiteral("youdao"); }
    QString display_name() const override { return QStringLiteral("Youdao"); }
    bool is_configured() const override { return !app_key_.isEmpty() && !app_secret_.isEmpty(); }
    TranslationResult translate(const TranslationRequest& request) override;
    BatchLimits batch_limits() const override { return {1, 0}; }

    TranslationResult translate_with(const TranslationRequest& request, const Transport& transport) const;
    QString sign(const QString& text, bool code_points, const QString& salt, const QString& curtime) const;

  private:
    struct Attempt {
        TranslationResult result;
        QString error_code;
    };
    Attempt attempt(const TranslationRequest& request, bool code_points, const Transport& transport) const;
    QByteArray build_form(const TranslationRequest& request, bool code_points, const QString& salt,
                          const QString& curtime) const;
    Attempt read_reply(const HttpResponse& response, int timeout_seconds) const;
    TranslationResult parse_reply(const QJsonValue& reply) const;

    QString app_key_;
    QString app_secret_;
};

ProviderMetadata youdao_translate_metadata();
QString youdao_sign_input(const QString& text, bool code_points);
QByteArray lenient_utf8(const QString& text);
TranslationErrorKind youdao_error_kind(const QString& code);
QString youdao_language_code(const QString& code);
QString youdao_detected_language(const QString& code);
QString youdao_endpoint();

} // namespace velqa
