#pragma once
// The one interface behind which every translation service sits, the records that travel
// through it and the two throughput settings every provider shares.
// Threads: a provider object is used by one thread at a time; the free functions are pure.

#include "core/code_points.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velqa {

enum class TranslationErrorKind : int32_t {
    NotConfigured = 0,
    Authentication = 1,
    QuotaExceeded = 2,
    RateLimited = 3,
    ServiceUnavailable = 4,
    UnsupportedLanguage = 5,
    InvalidRequest = 6,
    Other = 7,
};

struct TranslationRequest {
    QString text;
    QString target_lang;
    std::optional<QString> source_lang;
    bool preserve_formatting = false;
    int timeout_seconds = 10;
    QMap<QString, QVariant> options;
};

struct TranslationResult {
    bool success = false;
    QString text;
    QString detected_lang;
    std::optional<TranslationErrorKind> error_kind;
    QString error;

    static TranslationResult failure(TranslationErrorKind kind, const QString& message);
    static TranslationResult succeeded(const QString& text, const QString& detected_lang);
};

struct BatchTranslationResult {
    bool success = false;
    QList<QString> texts;
    QString detected_lang;
    std::optional<TranslationErrorKind> error_kind;
    QString error;

    static BatchTranslationResult failure(TranslationErrorKind kind, const QString& message);
    static BatchTranslationResult succeeded(const QList<QString>& texts, const QString& detected_lang);
};

struct BatchLimits {
    int max_entries = 1;
    int max_characters = 0;
};

struct RateDefaults {
    int parallel_requests = 4;
    int request_interval_ms = 0;
};

enum class ProviderFieldKind : int32_t { Text = 0, Model = 1, Toggle = 2 };

struct ProviderField {
    ProviderFieldKind kind = ProviderFieldKind::Text;
    QString key;
    QString label;
    QString placeholder;
    bool secret = false;
    QString description;
    bool advanced = false;
};

struct ProviderMetadata {
    QString id;
    QString display_name;
    bool is_llm = false;
    std::vector<ProviderField> fields;
    std::vector<ProviderField> option_fields;
    std::vector<ProviderField> rate_fields;
    QSet<QString> supported_options;
    QString description;
    QString link_text;
    QString link_url;
};

using ProviderConfig = QMap<QString, QVariant>;

class TranslationProvider {
  public:
    TranslationProvider() = default;
    virtual ~TranslationProvider() = default;
    TranslationProvider(const TranslationProvider&) = delete;
    TranslationProvider& operator=(const TranslationProvider&) = delete;

    virtual QString id() const = 0;
    virtual QString display_name() const = 0;
    virtual bool is_configured() const = 0;
    virtual TranslationResult translate(const TranslationRequest& request) = 0;
    virtual BatchLimits batch_limits() const = 0;
    virtual BatchTranslationResult translate_batch(const QList<QString>& texts, const TranslationRequest& request);
    virtual QString display_label(const QString& name) const;
    virtual QStringList list_models();

    void apply_rate_settings(RateDefaults defaults, const ProviderConfig& config);

    int timeout_seconds = 0;
    int parallel_requests = 4;
    int request_interval_ms = 0;
    qint64 monthly_quota = 0;
};

using ProviderFactory = std::function<std::unique_ptr<TranslationProvider>(const ProviderConfig&)>;

int parse_bounded_int(const QVariant& value, int fallback, int min, int max);
std::vector<ProviderField> make_rate_fields(const QString& key_prefix, RateDefaults defaults);
std::vector<ProviderField> all_fields(const ProviderMetadata& metadata);

// The provider map's value as trimmed text (empty when the key is absent).
QString config_text(const ProviderConfig& config, const QString& key);

} // namespace velqa

Q_DECLARE_METATYPE(velqa::TranslationResult)
