#pragma once
// The base of the providers that translate through an OpenAI-style chat-completions endpoint:
// prompts that treat the text as data, a JSON reply, one retry without JSON mode after a 400,
// and the model listing of the settings page.
// Threads: one instance per thread; the process-wide tables are built once and only read.

#include "http/http_client.h"
#include "translation/translation_provider.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>
#include <utility>

namespace velqa {

struct OpenAICompatibleDefaults {
    QString base_url;
    QString model;
    std::optional<double> temperature;
    bool json_mode = true;
    bool api_key_required = true;
    int timeout_seconds = 30;
    QString reasoning_hint;
    QJsonObject extra_body;
    RateDefaults rate_defaults{8, 0};
};

class OpenAICompatibleProvider : public TranslationProvider {
  public:
    OpenAICompatibleProvider(const ProviderConfig& config, const OpenAICompatibleDefaults& defaults);

    bool is_configured() const override;
    TranslationResult translate(const TranslationRequest& request) override;
    BatchLimits batch_limits() const override { return {8, 900}; }
    BatchTranslationResult translate_batch(const QList<QString>& texts, const TranslationRequest& request) override;
    QStringList list_models() override;

    QString chat_completions_url() const;
    HttpHeaders request_headers() const;
    QJsonArray build_messages(const TranslationRequest& request) const;
    QJsonArray build_batch_messages(const QList<QString>& texts, const TranslationRequest& request) const;
    QJsonObject build_request_body(const TranslationRequest& request, bool json_mode_on) const;
    QJsonObject build_body_around(const QJsonArray& messages, bool json_mode_on) const;

    TranslationResult http_error_result(const HttpResponse& response) const;
    TranslationResult parse_chat_reply(const QJsonValue& reply) const;
    BatchTranslationResult parse_batch_reply(const QJsonValue& reply, int count) const;

    QString api_key;
    QString base_url;
    QString model;
    std::optional<double> temperature;
    bool json_mode = true;
    bool api_key_required = true;
    QString reasoning_hint;
    QJsonObject extra_body;
    QString instructions;
    QString config_error;

  private:
    HttpResponse exchange(const QJsonArray& messages, int timeout) const;
    // The reply's content after the shared checks, or the failure to report.
    std::pair<QString, std::optional<TranslationResult>> reply_content(const QJsonValue& reply) const;
    std::optional<TranslationResult> precheck() const;
};

QString normalize_base_url(const QString& url);
QString strip_trailing_slashes(const QString& url);
QString llm_language_name(const QString& code);
QString single_system_prompt(const QString& target_name, const QString& source_phrase, const QString& requirements);
QString batch_system_prompt(int count, const QString& target_name, const QString& source_phrase,
                            const QString& requirements, const QString& context);
TranslationErrorKind classify_llm_error(const QString& type, int status);
std::pair<QString, QString> parse_translation_content(const QString& content);
QString clean_batch_content(const QString& content);

} // namespace velqa
