#pragma once
// The DeepL API v2: one form POST to /v2/translate per text or batch, on the Free or the Pro
// host; the key in the Authorization header. Regional variants go in target_lang only.
// Threads: one instance per thread.

#include "translation/translation_provider.h"

#include <optional>

namespace velqa {

class DeepLProvider : public TranslationProvider {
  public:
    explicit DeepLProvider(const ProviderConfig& config);
    QString id() const override { return QStringLiteral("deepl"); }
    QString display_name() const override { return QStringLiteral("DeepL API"); }
    bool is_configured() const override { return !api_key_.isEmpty(); }
    TranslationResult translate(const TranslationRequest& request) override;
    BatchLimits batch_limits() const override { return {50, 5000}; }
    BatchTranslationResult translate_batch(const QList<QString>& texts, const TranslationRequest& request) override;

  private:
    QString api_key_;
    bool use_pro_ = false;
};

struct DeepLBatchReply {
    bool ok = false;
    QList<QString> translations;
    QString detected_source_language;
    QString error;
};

ProviderMetadata deepl_metadata();
QString deepl_language_code(const QString& code);
// The base language of a DeepL code: DeepL takes no regional variant as a source (EN-GB → EN).
QString deepl_source_code(const QString& code);
DeepLBatchReply deepl_translate_texts(const QString& key, const QString& endpoint, const QList<QString>& texts,
                                      const QString& target, const std::optional<QString>& source,
                                      const QString& split_sentences, bool preserve_formatting, int timeout_seconds);
QString deepl_status_message(int status, const QString& reason);
TranslationErrorKind deepl_error_kind(const QString& message);
QString deepl_free_endpoint();
QString deepl_pro_endpoint();

} // namespace velqa
