#include "settings/tool_settings_manager.h"

#include "core/environment.h"
#include "core/global_constants.h"
#include "core/logger.h"
#include "platform/base/machine_store.h"
#include "settings/data_location.h"
#include "settings/settings_file_health.h"
#include "settings/startup_notices.h"
#include "settings/value_coercion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <cmath>
#include <mutex>
#include <stdexcept>

// Outside any namespace, as the resource initialiser requires.
static void register_settings_resources()
{
    Q_INIT_RESOURCE(settings_resources);
}

namespace velqa {

namespace {

const QString kDefaultsResource = QStringLiteral(":/settings/defaults.json");
const QString kPartSuffix = QStringLiteral(".part");

void ensure_resources_registered()
{
    static std::once_flag once;
    std::call_once(once, register_settings_resources);
}

// The key path of the machine store below HKEY_CURRENT_USER.
QString machine_store_key_path()
{
    return MACHINE_STORE_KEY.mid(HKCU_PREFIX.size());
}

QVariant typed_tool_default(const QJsonValue& value, const QString& type_name)
{
    if (type_name == QLatin1String("int"))
        return QVariant(value.isDouble() ? static_cast<qint64>(std::trunc(value.toDouble())) : qint64{0});
    if (type_name == QLatin1String("float"))
        return QVariant(value.isDouble() ? value.toDouble() : 0.0);
    return value.toVariant();
}

QString tool_value_path(const QString& tool, const QString& property)
{
    return QStringLiteral("tools/") + tool + QLatin1Char('/') + property;
}

// The file at path goes; false only when it is still there afterwards.
bool remove_if_present(const QString& path)
{
    return !QFileInfo::exists(path) || QFile::remove(path);
}

bool create_empty_file(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

ToolSettingsManager::ToolSettingsManager(QSettings* store, QSettings* machine_store, QObject* parent,
                                         const QString& defaults_file)
    : QObject(parent), store_(store), machine_store_(machine_store ? machine_store : store)
{
    Q_ASSERT(store);
    ensure_resources_registered();
    build_key_defaults();
    build_tools(defaults_file.isEmpty() ? kDefaultsResource : defaults_file);
    // Before anything is written: a rewrite keeps only what was read.
    keep_unread_settings_file(*store_);
    if (machine_store_ != store_)
        keep_unread_settings_file(*machine_store_);
}

ToolSettingsManager::~ToolSettingsManager() = default;

ToolSettingsManager* ToolSettingsManager::instance(QSettings* store)
{
    static std::unique_ptr<QSettings> main_store;
    static std::unique_ptr<QSettings> own_machine_store;
    static const std::unique_ptr<ToolSettingsManager> manager = [store] {
        if (store)
            return std::make_unique<ToolSettingsManager>(store, nullptr);
        main_store = std::make_unique<QSettings>(settings_file_path(data_location()), QSettings::IniFormat);
        // The platform's store lies in the sandbox's folders under a test sandbox.
        own_machine_store = platform::MachineStore().open_key(machine_store_key_path());
        auto created = std::make_unique<ToolSettingsManager>(main_store.get(), own_machine_store.get());
        // Credentials from an older or hand-edited file leave the clear at the first start.
        created->protect_stored_credentials();
        return created;
    }();
    return manager.get();
}

const std::vector<SettingsKeyInfo>& ToolSettingsManager::key_table()
{
    return settings_key_table();
}

const QHash<QString, QString>& ToolSettingsManager::key_path_table()
{
    return settings_key_paths();
}

const QSet<QString>& ToolSettingsManager::machine_store_path_set()
{
    return machine_bound_paths();
}

QString ToolSettingsManager::storage_path(const QString& key)
{
    return settings_storage_path(key);
}

void ToolSettingsManager::assert_owner_thread() const
{
    Q_ASSERT_X(QThread::currentThread() == thread(), "ToolSettingsManager",
               "settings stores are used on the thread that owns the manager");
}

QSettings* ToolSettingsManager::store_for_path(const QString& path) const
{
    assert_owner_thread();
    return machine_bound_paths().contains(path) ? machine_store_ : store_;
}

bool ToolSettingsManager::sync()
{
    assert_owner_thread();
    bool saved = sync_store(*store_);
    if (machine_store_ != store_)
        saved = sync_store(*machine_store_) && saved;
    return saved;
}

bool ToolSettingsManager::sync_store(QSettings& holder)
{
    // A store's error stays once met, even after later writes succeed: once it has failed, a
    // sync is judged by a trial write beside the file.
    const bool failed_before = holder.status() == QSettings::AccessError;
    holder.sync();
    const bool failed = holder.status() == QSettings::AccessError;
    const std::optional<SettingsFileNotice> cause =
        failed ? unsaved_settings_cause(holder, !failed_before) : std::nullopt;
    const QString file = QDir::toNativeSeparators(holder.fileName());
    if (!cause) {
        if (unsaved_files_.remove(file))
            log_settings_file_line(20, {"设置又能保存到 {file} 了", {{"file", file}}});
        return true;
    }
    unsaved_files_.insert(file);
    const QString told = file + QLatin1Char('\n') + QString::number(static_cast<int>(cause->cause));
    if (!told_unsaved_.contains(told)) {
        told_unsaved_.insert(told);
        const QString reason = cause->detail.isEmpty() ? QStringLiteral("?") : cause->detail;
        log_settings_file_line(40, {"设置无法保存到 {file}: {reason}", {{"file", file}, {"reason", reason}}});
        tell_settings_notice(*cause);
    }
    return false;
}

void ToolSettingsManager::switch_store_file(const QString& path)
{
    sync();
    auto next = std::make_unique<QSettings>(path, QSettings::IniFormat);
    keep_unread_settings_file(*next);
    if (machine_store_ == store_)
        machine_store_ = next.get();
    store_ = next.get();
    owned_store_ = std::move(next);
}

QVariant ToolSettingsManager::key_default(const QString& key) const
{
    return defaults_.value(key);
}

QVariant ToolSettingsManager::read_key(const QString& key) const
{
    const QString path = storage_path(key);
    const QVariant default_value = key_default(key);
    QSettings* holder = store_for_path(path);
    if (!holder->contains(path))
        return default_value;
    if (const std::optional<SettingKeyId> id = setting_key_id(key); id && key_range(*id))
        return checked_number(*id, holder->value(path), default_value);
    return coerce_setting_value(holder->value(path), default_value);
}

void ToolSettingsManager::build_key_defaults()
{
    for (const SettingKeyRow& row : setting_key_rows())
        defaults_.insert(QString::fromUtf8(row.key.data(), static_cast<qsizetype>(row.key.size())),
                         key_default_value(row));
}

void ToolSettingsManager::build_tools(const QString& defaults_file)
{
    QFile file(defaults_file);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the verified default registry is missing: " + defaults_file.toStdString());
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();

    for (const QJsonValue& name : root.value(QLatin1String("tool_order")).toArray())
        tool_order_.append(name.toString());

    const QJsonObject tools = root.value(QLatin1String("tools")).toObject();
    const QJsonObject types = root.value(QLatin1String("tool_types")).toObject();
    const QJsonObject ranges = root.value(QLatin1String("tool_ranges")).toObject();
    for (auto tool = ranges.constBegin(); tool != ranges.constEnd(); ++tool) {
        const QJsonObject properties = tool.value().toObject();
        for (auto property = properties.constBegin(); property != properties.constEnd(); ++property) {
            const QJsonArray bounds = property.value().toArray();
            if (bounds.size() == 2)
                tool_ranges_.insert(tool_value_path(tool.key(), property.key()),
                                    KeyRange{bounds[0].toDouble(), bounds[1].toDouble()});
        }
    }
    for (auto tool = tools.constBegin(); tool != tools.constEnd(); ++tool) {
        const QJsonObject properties = tool.value().toObject();
        const QJsonObject property_types = types.value(tool.key()).toObject();
        QVariantMap typed;
        for (auto property = properties.constBegin(); property != properties.constEnd(); ++property)
            typed.insert(property.key(),
                         typed_tool_default(property.value(), property_types.value(property.key()).toString()));
        tool_defaults_.insert(tool.key(), QVariant(typed));
        ToolSettings record{tool.key(), typed, typed};
        load_tool_settings(record);
        tool_settings_.insert(tool.key(), record);
    }
}

void ToolSettingsManager::load_tool_settings(ToolSettings& record) const
{
    for (auto property = record.defaults.constBegin(); property != record.defaults.constEnd(); ++property) {
        const QString path = tool_value_path(record.name, property.key());
        const QVariant stored = store_for_path(path)->value(path, property.value());
        QVariant value = coerce_tool_value(stored, property.value());
        // A number outside its property's range (a hand-edited 2^32 + 1 would wrap to a width
        // of 1) reads as the property's default.
        if (const auto range = tool_ranges_.constFind(path); range != tool_ranges_.constEnd()) {
            const bool integer = property.value().typeId() == QMetaType::LongLong;
            const RangedReading reading = read_in_range(stored, integer, *range);
            if (!reading.value) {
                report_replaced(path, stored, *range, reading.outcome, property.value());
                value = property.value();
            }
        }
        record.values.insert(property.key(), value);
    }
}

void ToolSettingsManager::save_tool_settings(const ToolSettings& record) const
{
    for (auto property = record.values.constBegin(); property != record.values.constEnd(); ++property) {
        const QString path = tool_value_path(record.name, property.key());
        store_for_path(path)->setValue(path, property.value());
    }
}

QString ToolSettingsManager::move_settings_location(bool to_program_folder)
{
    return relocate_settings_file(to_program_folder, program_settings_dir(), move_roaming_base_dir());
}

QString ToolSettingsManager::relocate_settings_file(bool to_program_folder, const QString& program_dir,
                                                    const QString& roaming_base)
{
    const DataLocation target =
        to_program_folder ? DataLocation{clean_dir_path(program_dir), true}
                          : DataLocation{QDir::fromNativeSeparators(roaming_base) + QStringLiteral("/Velqa"), false};
    const QString target_file = settings_file_path(target);
    const QString current_file = store_->fileName();

    if (same_file_path(current_file, target_file)) {
        set_data_location(target);
        return {};
    }
    if (!is_dir_writable(target.dir))
        return QDir::toNativeSeparators(target.dir);
    sync();
    const auto reached = [this](MoveStep step) {
        if (move_step_hook_)
            move_step_hook_(step);
    };
    reached(MoveStep::synced);

    // The copy goes in under another name first, so that an interrupted move never leaves a
    // half-written settings file behind, and the current file goes only once the copy is in place.
    const QString part_file = target_file + kPartSuffix;
    const auto fail_with_target = [&] {
        QFile::remove(part_file);
        return QDir::toNativeSeparators(target_file);
    };
    if (!remove_if_present(part_file))
        return fail_with_target();
    const bool current_exists = QFileInfo::exists(current_file);
    if (!(current_exists ? QFile::copy(current_file, part_file) : create_empty_file(part_file)))
        return fail_with_target();
    reached(MoveStep::copied);
    if (!remove_if_present(target_file) || !QFile::rename(part_file, target_file))
        return fail_with_target();
    reached(MoveStep::replaced);

    if (current_exists && !QFile::remove(current_file) && !to_program_folder) {
        // A program-folder file left behind would win over the roaming one at the next start.
        QFile::remove(target_file);
        return QDir::toNativeSeparators(current_file);
    }
    reached(MoveStep::old_removed);

    switch_store_file(target_file);
    set_data_location(target);
    log_info({"设置文件已移到: {path}", {{"path", QDir::toNativeSeparators(target_file)}}}, QStringLiteral("Settings"));
    return {};
}

bool ToolSettingsManager::read_bool(const QString& key) const
{
    return read_key(key).toBool();
}

void ToolSettingsManager::reconcile_autostart(const QString& application_file_path,
                                              const std::function<AutostartState(bool check_task)>& probe,
                                              const std::function<void(bool enable)>& set_autostart)
{
    const QString autostart_path = storage_path(QStringLiteral("autostart_enabled"));
    if (is_packaged_app() || !store_for_path(autostart_path)->contains(autostart_path))
        return;

    const bool autostart = autostart_enabled();
    const bool admin = run_as_admin();
    const AutostartState state = probe(autostart && admin);
    const std::optional<QString>& entry = state.startup_entry_program;
    const bool entry_is_this_program = entry && same_file_path(*entry, application_file_path);

    if (!autostart) {
        if (entry_is_this_program) {
            set_autostart(false);
            queue_startup_notice(20, {"开机自启已关闭，已删除启动项"});
        }
        return;
    }
    if (admin && state.elevated_task)
        return;
    if (admin) {
        const QString admin_path = storage_path(QStringLiteral("run_as_admin"));
        store_for_path(admin_path)->setValue(admin_path, false);
        queue_startup_notice(20, {"这台电脑上没有管理员启动的计划任务，管理员启动已关闭"});
    }
    const bool entry_is_stale = entry && !entry->isEmpty() && !entry_is_this_program && !QFileInfo::exists(*entry);
    if (!entry || entry_is_stale) {
        set_autostart(true);
        queue_startup_notice(20, {"开机自启已改为启动当前位置的程序"});
    }
}

AutostartState probe_autostart_state(bool check_task,
                                     const std::function<std::optional<QString>()>& query_elevated_task)
{
    AutostartState state;
    state.startup_entry_program = read_startup_entry();
    if (check_task && query_elevated_task)
        state.elevated_task = query_elevated_task();
    return state;
}

std::unique_ptr<QSettings> open_machine_store()
{
    return platform::MachineStore().open_key(machine_store_key_path());
}

} // namespace velqa
