// The accessor frame: generic reads and writes by key and by path, and the one place where
// credentials are protected on the way into a store and unprotected on the way out.
#include "settings/tool_settings_manager.h"

#include "core/logger.h"
#include "platform/data_protection.h"
#include "platform/integration.h"
#include "settings/startup_notices.h"
#include "settings/value_coercion.h"

#include <QDir>
#include <QSet>

#include <vector>

namespace velqa {

namespace {

// The marked, versioned text form of a protected value; anything else is plain text.
const QString kProtectedMark = QStringLiteral("velqa-protected:v1:");
const QString kSettingsTag = QStringLiteral("Settings");

// The credential settings: the web translation services' secrets, the chat endpoints' keys
// and the upload targets (whose text carries secret access keys).
const QSet<QString>& protected_paths()
{
    static const QSet<QString> paths = [] {
        const char* const keys[] = {
            "deepl_api_key",
            "amazon_translate_secret_access_key",
            "amazon_translate_session_token",
            "google_translate_api_key",
            "azure_translate_api_key",
            "baidu_translate_secret_key",
            "volcengine_translate_secret_key",
            "tencent_translate_secret_key",
            "youdao_translate_app_secret",
            "deepseek_api_key",
            "custom_llm_api_key",
            "custom_llm_2_api_key",
            "custom_llm_3_api_key",
            "upload_targets",
        };
        QSet<QString> set;
        for (const char* key : keys)
            set.insert(settings_storage_path(QString::fromLatin1(key)));
        return set;
    }();
    return paths;
}

bool is_protected_text(const QVariant& stored)
{
    return stored.typeId() == QMetaType::QString && stored.toString().startsWith(kProtectedMark);
}

bool is_invalid_or_null(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

// The key name of a credential path, for log lines that must never carry the value.
QString key_of_path(const QString& path)
{
    for (const SettingsKeyInfo& row : settings_key_table())
        if (row.storage_path == path)
            return row.key;
    return path;
}

// Logged at once when the logger runs, else queued for it (a setting read during start-up).
void log_settings_warning(const LogMessage& message)
{
    if (logger().is_initialised())
        log_warning(message, kSettingsTag);
    else
        queue_startup_notice(30, message);
}

// What the conversion of the stored value gives for the kind of the default.
QVariant as_kind_of(const QVariant& stored, const QVariant& default_value)
{
    switch (default_value.typeId()) {
    case QMetaType::Bool:
        return QVariant(stored.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QVariant(stored.toLongLong());
    case QMetaType::Double:
        return QVariant(stored.toDouble());
    default:
        return QVariant(stored.toString());
    }
}

// A hand-edited value as the log shows it: its text, cut short.
QString stored_text(const QVariant& stored)
{
    constexpr qsizetype kShown = 40;
    const QString text =
        stored.metaType().id() == QMetaType::QStringList ? stored.toStringList().join(", ") : stored.toString();
    return text.size() > kShown ? text.left(kShown) + QStringLiteral("…") : text;
}

} // namespace

bool ToolSettingsManager::is_protected_path(const QString& path)
{
    return protected_paths().contains(path);
}

void ToolSettingsManager::set_data_protection(std::shared_ptr<platform::DataProtection> protection)
{
    protection_ = std::move(protection);
}

platform::DataProtection* ToolSettingsManager::protection() const
{
    if (!protection_)
        protection_ = platform::integration().data_protection();
    return protection_.get();
}

const ToolSettingsManager::KeyRef& ToolSettingsManager::key_ref(SettingKeyId id)
{
    // Never freed: an accessor may still run while other statics are destroyed at exit.
    static const std::vector<KeyRef>& refs = *[] {
        auto* made = new std::vector<KeyRef>;
        made->reserve(settings_key_table().size());
        for (const SettingsKeyInfo& row : settings_key_table())
            made->push_back({row.key, row.storage_path, is_protected_path(row.storage_path)});
        return made;
    }();
    return refs[static_cast<std::size_t>(id)];
}

QString ToolSettingsManager::text_at(SettingKeyId id) const
{
    return raw(key_ref(id)).toString();
}

bool ToolSettingsManager::switch_at(SettingKeyId id) const
{
    return raw(key_ref(id)).toBool();
}

int ToolSettingsManager::integer_at(SettingKeyId id) const
{
    // Every integer row's range lies within int, so the conversion cannot wrap.
    return checked_number(id, raw(key_ref(id)), default_at(id)).toInt();
}

double ToolSettingsManager::real_at(SettingKeyId id) const
{
    return checked_number(id, raw(key_ref(id)), default_at(id)).toDouble();
}

QVariant ToolSettingsManager::checked_number(SettingKeyId id, const QVariant& stored, const QVariant& fallback) const
{
    const std::optional<KeyRange> range = key_range(id);
    if (!range)
        return stored;
    const bool integer =
        setting_key_rows()[static_cast<std::size_t>(id)].default_value.type == KeyDefault::Type::integer;
    const RangedReading reading = read_in_range(stored, integer, *range);
    const QVariant value = reading.value.value_or(fallback);
    report_replaced(key_ref(id).path, stored, *range, reading.outcome, value);
    return value;
}

void ToolSettingsManager::report_replaced(const QString& path, const QVariant& stored, const KeyRange& range,
                                          RangedReading::Outcome outcome, const QVariant& used) const
{
    if (outcome == RangedReading::Outcome::kept)
        return;
    const QString text = stored_text(stored);
    const auto reported = reported_out_of_range_.constFind(path);
    if (reported != reported_out_of_range_.constEnd() && *reported == text)
        return;
    reported_out_of_range_.insert(path, text);
    switch (outcome) {
    case RangedReading::Outcome::not_a_number:
        log_settings_warning(
            {"设置 {key} 的值 {value} 不是数字，改用 {used}", {{"key", path}, {"value", text}, {"used", used}}});
        return;
    case RangedReading::Outcome::clamped:
        log_settings_warning(
            {"设置 {key} 的值 {value} 不在 {minimum} 到 {maximum} 之间，改用最近的界限 {used}",
             {{"key", path}, {"value", text}, {"minimum", range.minimum}, {"maximum", range.maximum}, {"used", used}}});
        return;
    case RangedReading::Outcome::outside:
        log_settings_warning({"设置 {key} 的值 {value} 不在 {minimum} 到 {maximum} 之间，改用默认值 {default}",
                              {{"key", path},
                               {"value", text},
                               {"minimum", range.minimum},
                               {"maximum", range.maximum},
                               {"default", used}}});
        return;
    case RangedReading::Outcome::kept:
        return;
    }
}

QStringList ToolSettingsManager::text_list_at(SettingKeyId id) const
{
    return raw(key_ref(id)).toStringList();
}

QVariant ToolSettingsManager::default_at(SettingKeyId id) const
{
    return defaults_.value(key_ref(id).key);
}

void ToolSettingsManager::store_trimmed(SettingKeyId id, const QString& value)
{
    store(key_ref(id), value.trimmed());
}

QVariant ToolSettingsManager::generated_value(SettingKeyId id) const
{
    switch (setting_key_rows()[static_cast<std::size_t>(id)].default_value.type) {
    case KeyDefault::Type::boolean:
        return QVariant::fromValue(switch_at(id));
    case KeyDefault::Type::integer:
        return QVariant::fromValue(integer_at(id));
    case KeyDefault::Type::real:
        return QVariant::fromValue(real_at(id));
    case KeyDefault::Type::text_list:
        return QVariant::fromValue(text_list_at(id));
    case KeyDefault::Type::integer_list:
        // The built-in option lists: the registered list itself.
        return default_at(id);
    case KeyDefault::Type::text:
    case KeyDefault::Type::save_folder:
    case KeyDefault::Type::log_folder:
        break;
    }
    return QVariant::fromValue(text_at(id));
}

QVariant ToolSettingsManager::read_path(const QString& path, const QVariant& fallback) const
{
    const QVariant stored = store_for_path(path)->value(path, fallback);
    if (!is_protected_path(path) || !is_protected_text(stored))
        return stored;
    const QByteArray sealed = QByteArray::fromBase64(stored.toString().mid(kProtectedMark.size()).toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    const std::optional<QByteArray> plain = sealed.isEmpty() ? std::nullopt : protection()->unprotect(sealed);
    // A value sealed for another user or machine, or tampered with, reads as no credential.
    return plain ? QVariant(QString::fromUtf8(*plain)) : QVariant(QString());
}

bool ToolSettingsManager::store_value(const QString& path, const QVariant& value)
{
    QSettings* holder = store_for_path(path);
    if (!is_protected_path(path)) {
        holder->setValue(path, value);
        return true;
    }
    const QString text = value.toString();
    if (text.isEmpty()) {
        holder->setValue(path, QString());
        return true;
    }
    const std::optional<QByteArray> sealed = protection()->protect(text.toUtf8());
    if (!sealed) {
        // Never stored in the clear: the previous value stays and the user sees it unchanged.
        const LogMessage refused{"无法加密保存凭据 {key}，未写入", {{"key", key_of_path(path)}}};
        if (logger().is_initialised())
            log_warning(refused, kSettingsTag);
        report_unusable_key_file();
        return false;
    }
    holder->setValue(path, kProtectedMark + QString::fromLatin1(sealed->toBase64()));
    return true;
}

QVariant ToolSettingsManager::raw(const KeyRef& ref) const
{
    const QVariant fallback = defaults_.value(ref.key);
    if (!ref.is_protected)
        return store_for_path(ref.path)->value(ref.path, fallback);
    return read_path(ref.path, fallback);
}

void ToolSettingsManager::store(const KeyRef& ref, const QVariant& value)
{
    store_value(ref.path, value);
}

QString ToolSettingsManager::stored_language(const QString& fallback) const
{
    return read_path(QStringLiteral("app/language"), fallback).toString();
}

QVariant ToolSettingsManager::value(const QString& key, QVariant default_value) const
{
    if (is_invalid_or_null(default_value))
        default_value = defaults_.value(key);
    const std::optional<SettingKeyId> id = setting_key_id(key);
    if (!id || !key_range(*id) || is_invalid_or_null(default_value))
        return read_typed(storage_path(key), default_value);
    const QVariant stored = read_path(storage_path(key), QVariant());
    return as_kind_of(stored.isValid() ? checked_number(*id, stored, default_value) : default_value, default_value);
}

QVariant ToolSettingsManager::read_typed(const QString& path, const QVariant& default_value) const
{
    const QVariant stored = read_path(path, default_value);
    if (is_invalid_or_null(default_value))
        return stored;
    return as_kind_of(stored, default_value);
}

void ToolSettingsManager::set_value(const QString& key, const QVariant& value)
{
    store_value(storage_path(key), value);
}

// Once per run: in the log (queued while the logger is not configured yet, so the start-up
// refusal is not lost) and for MainApp, which tells the user which file to mend.
void ToolSettingsManager::report_unusable_key_file()
{
    if (!unusable_key_file_.isEmpty())
        return;
    const QString file = QDir::toNativeSeparators(protection()->key_file());
    unusable_key_file_ = file.isEmpty() ? QStringLiteral("?") : file;
    const LogMessage message{"凭据密钥文件 {file} 不可用（须为本用户所有、仅本人可读写的 32 字节普通文件），"
                             "凭据无法加密，设置文件中的明文凭据保持原样",
                             {{"file", unusable_key_file_}}};
    log_settings_warning(message);
}

void ToolSettingsManager::protect_stored_credentials()
{
    bool changed = false;
    for (const QString& path : protected_paths()) {
        QSettings* holder = store_for_path(path);
        if (!holder->contains(path))
            continue;
        const QVariant stored = holder->value(path);
        if (is_protected_text(stored) || stored.toString().isEmpty())
            continue;
        changed = store_value(path, stored.toString()) || changed;
    }
    if (changed)
        sync();
}

} // namespace velqa
