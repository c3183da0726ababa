// One settings map per translation provider for the translation engine, the providers' monthly
// quota switch and limit, and the per-month usage counters.
#include "settings/translation_provider_map.h"

#include "settings/enumerated_settings.h"
#include "settings/tool_settings_manager.h"

#include <QLocale>

#include <functional>
#include <utility>
#include <vector>

namespace velqa {

namespace {

const QString kVolcengine = QStringLiteral("volcengine");
const QString kTencent = QStringLiteral("tencent");

QString canonical_provider(const QString& provider)
{
    return provider.trimmed().toLower();
}

using FieldGetter = std::function<QVariant(const ToolSettingsManager&)>;
using FieldRows = std::vector<std::pair<QString, FieldGetter>>;

template <typename Getter> std::pair<QString, FieldGetter> field(const char* name, Getter getter)
{
    return {QString::fromLatin1(name), [getter](const ToolSettingsManager& s) { return QVariant((s.*getter)()); }};
}

// The fields of the named providers, one getter each.
const std::vector<std::pair<QString, FieldRows>>& provider_fields()
{
    using M = ToolSettingsManager;
    static const std::vector<std::pair<QString, FieldRows>> rows = {
        {QStringLiteral("deepl"), {field("api_key", &M::deepl_api_key), field("use_pro", &M::deepl_use_pro)}},
        {QStringLiteral("amazon"),
         {field("region", &M::amazon_translate_region), field("access_key_id", &M::amazon_translate_access_key_id),
          field("secret_access_key", &M::amazon_translate_secret_access_key),
          field("session_token", &M::amazon_translate_session_token)}},
        {QStringLiteral("google"), {field("api_key", &M::google_translate_api_key)}},
        {QStringLiteral("azure"),
         {field("api_key", &M::azure_translate_api_key), field("region", &M::azure_translate_region),
          field("endpoint", &M::azure_translate_endpoint)}},
        {QStringLiteral("baidu"),
         {field("appid", &M::baidu_translate_appid), field("secret_key", &M::baidu_translate_secret_key),
          field("machine", &M::baidu_translate_machine)}},
        {kVolcengine,
         {field("access_key_id", &M::volcengine_translate_access_key),
          field("secret_access_key", &M::volcengine_translate_secret_key)}},
        {kTencent,
         {field("secret_id", &M::tencent_translate_secret_id), field("secret_key", &M::tencent_translate_secret_key)}},
        {QStringLiteral("youdao"),
         {field("app_key", &M::youdao_translate_app_key), field("app_secret", &M::youdao_translate_app_secret)}},
        {QStringLiteral("deepseek"),
         {field("api_key", &M::deepseek_api_key), field("model", &M::deepseek_model),
          field("base_url", &M::deepseek_base_url)}},
    };
    return rows;
}

// Base-10 signed 64-bit after compatibility normalisation (full-width digits become ASCII);
// blanks around the number are allowed, anything else, or overflow, gives 0.
qint64 parse_quota(const QString& text)
{
    bool ok = false;
    const qint64 number = text.normalized(QString::NormalizationForm_KC).trimmed().toLongLong(&ok, 10);
    return ok ? number : 0;
}

} // namespace

QString translation_provider_key_prefix(const QString& provider)
{
    static const QStringList web_services = {QStringLiteral("amazon"),
                                             QStringLiteral("google"),
                                             QStringLiteral("azure"),
                                             QStringLiteral("baidu"),
                                             kVolcengine,
                                             kTencent,
                                             QStringLiteral("youdao")};
    if (provider == QLatin1String("deepl") || provider == QLatin1String("deepseek") ||
        custom_llm_provider_ids.contains(provider))
        return provider;
    if (web_services.contains(provider))
        return provider + QStringLiteral("_translate");
    return {};
}

QString usage_month_key(const QDate& day)
{
    return QLocale::c().toString(day, QStringLiteral("yyyyMM"));
}

QVariantMap ToolSettingsManager::translation_provider_fields(const QString& provider) const
{
    QVariantMap map;
    for (const auto& [id, fields] : provider_fields()) {
        if (id != provider)
            continue;
        for (const auto& [name, getter] : fields)
            map.insert(name, getter(*this));
        return map;
    }
    if (!custom_llm_provider_ids.contains(provider))
        return map;
    const QString prefix = provider + QLatin1Char('_');
    for (const QString& name : custom_llm_field_names)
        map.insert(name, value(prefix + name).toString());
    map.insert(QStringLiteral("json_mode"), value(prefix + QStringLiteral("json_mode")).toBool());
    return map;
}

QVariantMap ToolSettingsManager::translation_provider_config(const QString& provider) const
{
    const QString id = canonical_provider(provider);
    QVariantMap map = translation_provider_fields(id);
    const QString prefix = translation_provider_key_prefix(id);
    if (!prefix.isEmpty()) {
        map.insert(QStringLiteral("parallel_requests"),
                   value(prefix + QStringLiteral("_parallel_requests")).toString());
        map.insert(QStringLiteral("request_interval_ms"),
                   value(prefix + QStringLiteral("_request_interval_ms")).toString());
    }
    return map;
}

bool ToolSettingsManager::translation_quota_enabled(const QString& provider) const
{
    const QString id = canonical_provider(provider);
    if (id == kVolcengine)
        return volcengine_translate_quota_enabled();
    if (id == kTencent)
        return tencent_translate_quota_enabled();
    return true;
}

qint64 ToolSettingsManager::translation_quota_limit(const QString& provider) const
{
    const QString id = canonical_provider(provider);
    QString text;
    if (id == kVolcengine)
        text = raw_volcengine_translate_quota_limit().toString().trimmed();
    else if (id == kTencent)
        text = raw_tencent_translate_quota_limit().toString().trimmed();
    return text.isEmpty() ? 0 : parse_quota(text);
}

namespace {

QString usage_path(const QString& month, const QString& provider)
{
    return QStringLiteral("translation/usage/") + month + QLatin1Char('/') + provider;
}

} // namespace

qint64 ToolSettingsManager::translation_usage(const QString& provider) const
{
    return read_path(usage_path(usage_month_key(), provider), qint64{0}).toLongLong();
}

void ToolSettingsManager::add_translation_usage(const QString& provider, qint64 amount)
{
    if (amount <= 0)
        return;
    const QString path = usage_path(usage_month_key(), provider);
    store_value(path, read_path(path, qint64{0}).toLongLong() + amount);
}

} // namespace velqa
